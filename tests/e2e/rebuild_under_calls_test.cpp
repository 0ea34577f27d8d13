// Calls answered while kavro-index replaces the file base again and again,
// alternating two bases that put the same names in other areas, at other
// catalogue records and with other descriptions: every answer, read whole
// (console, response list, reply and log), is the answer of one base.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bbs.h"
#include "binkd_node.h"
#include "config_file_writer.h"
#include "harness.h"
#include "log_lines.h"
#include "mailer.h"
#include "packet_file.h"
#include "platform/file_lock.h"
#include "request_list_writer.h"
#include "srif_writer.h"

namespace kavro::testing {

using namespace formats;
namespace {

using Lines = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

const std::string kIndexBinary = ProgramPath("KAVRO_INDEX_PROGRAM", KAVRO_INDEX_BINARY);

// No run of kavro or kavro-index in this test takes this long.
constexpr std::chrono::seconds kRunBound{30};

// Everything one call leaves: what the console said, the response list (the
// packet's name left out: it counts up), the report in the reply, and the
// log's result lines.
struct Answer {
    int exitStatus = -1;
    std::string console;
    Lines responseFiles;
    Lines report;
    Lines logResults;

    bool operator==(const Answer&) const = default;
};

std::string Show(const Answer& a) {
    std::string text = "exit " + std::to_string(a.exitStatus) + "\n--- console\n" + a.console;
    const auto add = [&text](const char* title, const Lines& lines) {
        text += std::string("--- ") + title + "\n";
        for (const std::string& line : lines) text += line + "\n";
    };
    add("response list", a.responseFiles);
    add("report", a.report);
    add("log", a.logResults);
    return text;
}

// Base A: areas 0 and 2. Base B: areas 0, 1, 2 and 4, holding the names
// of A in other areas and at other records, with other descriptions, and a
// name of its own in an area A does not have.
void LayOutBothBases(const TempDir& d) {
    const auto area = [&d](const std::string& folder, const std::string& filesBbs,
                           const Lines& names) {
        for (const std::string& name : names) d.Write(folder + "/" + name, folder + name);
        d.Write(folder + "/FILES.BBS", filesBbs);
    };
    std::string fillersA;
    std::string fillersB;
    Lines namesA = {"COMMON.ZIP", "AONLY.ZIP", "a-long-name-of-base-a.zip"};
    Lines namesB = {"SHARED.ARJ", "E1.ZIP", "E2.ZIP", "E3.ZIP"};
    for (int i = 0; i < 20; ++i) {
        const std::string name = "F" + std::to_string(10 + i) + ".ZIP";
        namesA.push_back(name);
        namesB.push_back(name);
        fillersA += name + " Filler " + std::to_string(i) + " of base A\r\n";
        fillersB += name + " Filler " + std::to_string(i) + " of base B\r\n";
    }
    area("C/A/Zero",
         "COMMON.ZIP Common, as base A describes it\r\nAONLY.ZIP Only in A\r\n" + fillersA +
             "a-long-name-of-base-a.zip A's long name\r\n",
         namesA);
    area("C/A/Two", "SHARED.ARJ Shared, from A's second area\r\n", {"SHARED.ARJ", "A2.ZIP"});
    area("C/B/Zero", "SHARED.ARJ Shared, as base B has it\r\n" + fillersB, namesB);
    area("C/B/One", "COMMON.ZIP Common in B\r\nBONLY.ZIP Only in B\r\n",
         {"BONLY.ZIP", "COMMON.ZIP", "b-long-name-of-base-b.zip"});
    area("C/B/Two", "A2.ZIP Not A's\r\n", {"A2.ZIP"});
    area("C/B/Four", "FOUR.ZIP Area four of B\r\n", {"FOUR.ZIP"});
}

const Lines kAreasOfA = {"filearea 0 C:\\A\\Zero NORMAL", "filearea 2 C:\\A\\Two NORMAL"};
const Lines kAreasOfB = {"filearea 0 C:\\B\\Zero NORMAL", "filearea 1 C:\\B\\One NORMAL",
                         "filearea 2 C:\\B\\Two NORMAL", "filearea 4 C:\\B\\Four NORMAL"};

const Lines kRequests = {"COMMON.ZIP",
                         "SHARED.ARJ",
                         "?ONLY.ZIP",
                         "F1*",
                         "A2.ZIP",
                         "FOUR.ZIP",
                         "A-LONG-NAME-OF-BASE-A.ZIP",
                         "B-LONG-NAME-OF-BASE-B.ZIP"};

class RebuildUnderCalls : public ::testing::Test {
  protected:
    void SetUp() override {
        LayOutBothBases(sys.dir());
        sys.dir().MakeDir("C/Max/Cat");
        sys.config.index = "C:\\MAX\\MAXFILES.IDX";
        sys.config.areas = "C:\\MAX\\AREA.DAT";
        sys.config.longnames = "C:\\MAX\\LONGNAME.LST";
        sys.config.priv = "NORMAL";
        sys.config.describe = true;
        // kavro reads the first configuration; the second differs only in
        // the lines kavro passes over.
        configs[0] = sys.paths.config;
        configs[1] = "C:\\KAVRO\\BASE-B.CFG";
        for (int b = 1; b >= 0; --b) {
            sys.config.extraLines = {"catalogues C:\\Max\\Cat", "address 2:250/10"};
            for (const std::string& line : b == 0 ? kAreasOfA : kAreasOfB)
                sys.config.extraLines.push_back(line);
            sys.WriteFile(configs[b], ConfigFileText(sys.config));
        }
        // One whole run lays out the mailer's files.
        ASSERT_TRUE(Build(0));
        ASSERT_EQ(sys.Run(JoinLines(kRequests)).exitStatus, 0);
    }

    // Builds base b (0 or 1) in the foreground.
    bool Build(int b) {
        std::optional<BackgroundProcess> indexer;
        StartIndexer(indexer, b);
        const std::optional<int> status = indexer->Wait(kRunBound);
        EXPECT_EQ(status, 0) << sys.dir().Read("indexer.out");
        return status == 0;
    }

    // kavro-index builds base b in the background, its output in a file
    // of its own.
    void StartIndexer(std::optional<BackgroundProcess>& indexer, int b) {
        indexer.reset();
        std::filesystem::remove(sys.dir().Path("indexer.out"));
        indexer.emplace(kIndexBinary, Lines{"-C", configs[b]}, sys.dir().root(), sys.Environment(),
                        sys.dir().Path("indexer.out"));
    }

    // One call as the mailer makes it, from worker w's own folder, request
    // list, response list and log.
    Answer Call(int w) const {
        namespace fs = std::filesystem;
        MailerPaths paths = sys.paths;
        const std::string folder = "C:\\FD\\W" + std::to_string(w);
        paths.workDir = folder + "\\WORK";
        paths.requestList = folder + "\\KAVRO.REQ";
        paths.responseList = folder + "\\KAVRO.RSP";
        paths.log = folder + "\\KAVRO.LOG";
        const std::string workHost = sys.HostPath(paths.workDir);
        fs::remove_all(workHost);
        fs::create_directories(workHost);
        fs::remove(sys.HostPath(paths.responseList));
        fs::remove(sys.HostPath(paths.log));
        sys.WriteFile(paths.requestList, JoinLines(kRequests));

        const std::string out = sys.HostPath(folder + "\\CONSOLE.TXT");
        fs::remove(out);
        Answer a;
        {
            BackgroundProcess kavro(KavroBinary(), sys.Arguments(paths), workHost,
                                    sys.Environment(), out);
            a.exitStatus = kavro.Wait(kRunBound).value_or(-2);
        }
        a.console = sys.ReadFile(folder + "\\CONSOLE.TXT");
        for (const std::string& line : SplitCrLf(sys.ReadFile(paths.responseList))) {
            if (!line.empty() && line[0] != '-') a.responseFiles.push_back(line);
        }
        for (const auto& entry : fs::directory_iterator(workHost)) {
            Packet packet;
            std::string error;
            if (ReadPacketFile(entry.path().string(), packet, error)) {
                a.report = packet.message.textLines;
            } else {
                a.report = {"unreadable packet " + entry.path().string() + ": " + error};
            }
        }
        for (const std::string& m : LogMessages(sys.ReadFile(paths.log))) {
            if (m.find(" - ") != std::string::npos) a.logResults.push_back(m);
        }
        return a;
    }

    // The same call as binkd hands it to kavro-srif, from worker w's own
    // folder: the request list, the SRIF, the response list and the packet
    // in out/, the log, and the console.
    Answer SrifCall(int w) const {
        namespace fs = std::filesystem;
        const std::string rel = "srif/W" + std::to_string(w);
        const std::string folder = sys.dir().Path(rel);
        fs::remove_all(folder);
        fs::create_directories(folder + "/out");
        std::string requests;
        for (const std::string& line : kRequests) requests += line + "\r\n";
        sys.dir().Write(rel + "/call.req", requests);
        sys.dir().Write(rel + "/call.srf",
                        srif::SrifText({.sysop = "Remote Sysop",
                                        .akas = {"2:250/1@fidonet"},
                                        .baud = 9600,
                                        .minutes = -1,
                                        .requestList = folder + "/call.req",
                                        .responseList = folder + "/out/call.rsp"}));
        Answer a;
        {
            BackgroundProcess srif(KavroSrifBinary(),
                                   Lines{"-L", folder + "/srif.log", "-C", sys.HostPath(configs[0]),
                                         folder + "/call.srf"},
                                   folder, sys.Environment(), folder + "/console.txt");
            a.exitStatus = srif.Wait(kRunBound).value_or(-2);
        }
        a.console = sys.dir().Read(rel + "/console.txt");
        for (const std::string& line : SplitLf(sys.dir().Read(rel + "/out/call.rsp"))) {
            if (!line.empty() && line[0] != '-') a.responseFiles.push_back(line);
        }
        for (const std::string& name : sys.dir().List(rel + "/out")) {
            if (name.size() < 4 || name.substr(name.size() - 4) != ".PKT") continue;
            Packet packet;
            std::string error;
            a.report = ReadPacketFile(folder + "/out/" + name, packet, error)
                           ? packet.message.textLines
                           : Lines{"unreadable packet " + name + ": " + error};
        }
        // Its log is Unix text.
        std::string log;
        for (const std::string& line : SplitLf(sys.dir().Read(rel + "/srif.log")))
            log += line + "\r\n";
        for (const std::string& m : LogMessages(log)) {
            if (m.find(" - ") != std::string::npos) a.logResults.push_back(m);
        }
        return a;
    }

    MailerSystem sys;
    std::string configs[2];
};

TEST_F(RebuildUnderCalls, EveryAnswerComesWholeFromOneBase) {
    // What kavro and kavro-srif answer from each base alone.
    Answer of[2];
    Answer srifOf[2];
    for (int b = 0; b < 2; ++b) {
        ASSERT_TRUE(Build(b));
        of[b] = Call(0);
        ASSERT_EQ(of[b].exitStatus, 0) << Show(of[b]);
        ASSERT_EQ(Call(0), of[b]) << "a second call answers otherwise";
        srifOf[b] = SrifCall(0);
        ASSERT_EQ(srifOf[b].exitStatus, 0) << Show(srifOf[b]);
        ASSERT_EQ(srifOf[b].responseFiles.size(), of[b].responseFiles.size()) << Show(srifOf[b]);
        ASSERT_EQ(SrifCall(0), srifOf[b]) << "a second call answers otherwise";
    }
    ASSERT_NE(srifOf[0].responseFiles, srifOf[1].responseFiles);
    // The two bases answer apart: each file and description of its own.
    ASSERT_NE(of[0].responseFiles, of[1].responseFiles);
    EXPECT_NE(Show(of[0]).find("Common, as base A"), std::string::npos) << Show(of[0]);
    EXPECT_NE(Show(of[1]).find("Common in B"), std::string::npos) << Show(of[1]);
    EXPECT_EQ(of[0].console.find("Warning"), std::string::npos) << Show(of[0]);
    EXPECT_EQ(of[1].console.find("Warning"), std::string::npos) << Show(of[1]);

    constexpr int kWorkers = 3;
    constexpr int kRebuilds = 40;
    constexpr int kCalls = 240;
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    std::atomic<int> calls{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<Answer> torn;
    int fromBase[2] = {0, 0};
    std::vector<std::thread> workers;
    // The last caller is binkd's: kavro-srif.
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            const bool srif = w == kWorkers - 1;
            const Answer* answers = srif ? srifOf : of;
            while (!stop) {
                const Answer a = srif ? SrifCall(w + 1) : Call(w + 1);
                ++calls;
                const std::lock_guard lock(mutex);
                if (a == answers[0]) {
                    ++fromBase[0];
                } else if (a == answers[1]) {
                    ++fromBase[1];
                } else {
                    torn.push_back(a);
                }
            }
        });
    }
    int rebuilds = 0;
    std::optional<BackgroundProcess> indexer;
    StartIndexer(indexer, 0);
    int building = 0;
    bool failed = false;
    // Earlier builds' catalogue folders stay only while a call reads them.
    std::size_t mostBuilds = 0;
    while (rebuilds < kRebuilds || calls < kCalls) {
        if (Clock::now() >= deadline) break;
        if (const std::optional<int> status = indexer->Wait(std::chrono::milliseconds(0))) {
            if (*status != 0) {
                ADD_FAILURE() << sys.dir().Read("indexer.out");
                failed = true;
                break;
            }
            ++rebuilds;
            building = 1 - building;
            StartIndexer(indexer, building);
        }
        mostBuilds = std::max(mostBuilds, sys.dir().List("C/Max/Cat").size());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    for (std::thread& t : workers) t.join();
    indexer->Wait(kRunBound);
    indexer.reset();
    ASSERT_FALSE(failed);
    EXPECT_GE(rebuilds, kRebuilds) << "within the time bound";
    EXPECT_GE(calls, kCalls) << "within the time bound";
    EXPECT_GT(fromBase[0], 0);
    EXPECT_GT(fromBase[1], 0);
    // The build being written, the one in place, and for each caller the
    // build its call reads and the one its last call read, which goes with
    // the next rebuild.
    EXPECT_LE(mostBuilds, 2u * kWorkers + 2u);
    ASSERT_TRUE(Build(0));
    EXPECT_EQ(sys.dir().List("C/Max/Cat").size(), 1u);
    EXPECT_TRUE(torn.empty()) << torn.size() << " of " << calls << " answers torn; the first:\n"
                              << Show(torn.front()) << "\nbase A answers:\n"
                              << Show(of[0]) << "\nbase B answers:\n"
                              << Show(of[1]);
}

// A call holds its build's lock shared: that build's catalogues stay through
// later rebuilds until the call ends, and then go with the next one.
TEST_F(RebuildUnderCalls, ABuildACallReadsOutlivesLaterRebuilds) {
    const Lines first = sys.dir().List("C/Max/Cat");
    ASSERT_EQ(first.size(), 1u);
    const std::string held = "C/Max/Cat/" + first[0];
    std::optional<FileLock> reading = LockShared(sys.dir().Path(held + "/BASE.LCK"));
    ASSERT_TRUE(*reading);
    ASSERT_TRUE(Build(1));
    ASSERT_TRUE(Build(0));
    EXPECT_EQ(sys.dir().List("C/Max/Cat").size(), 2u);
    EXPECT_EQ(sys.dir().List(held + "/00000"), (Lines{"FILES.DAT", "FILES.DMP"}));
    reading.reset();
    ASSERT_TRUE(Build(1));
    EXPECT_EQ(sys.dir().List("C/Max/Cat").size(), 1u);
    EXPECT_FALSE(sys.dir().Exists(held));
}

// Files of two builds that stay so (here an index put back by hand) are
// opened again for about a second, then read as they stand, with a warning.
TEST_F(RebuildUnderCalls, FilesLeftOfTwoBuildsAreReadWithAWarning) {
    const std::string indexOfA = sys.dir().Read("C/MAX/MAXFILES.IDX");
    ASSERT_TRUE(Build(1));
    sys.dir().Write("C/MAX/MAXFILES.IDX", indexOfA);
    const Answer a = Call(0);
    EXPECT_EQ(a.exitStatus, 0) << Show(a);
    EXPECT_NE(a.console.find("Warning: Files of the file base are not of one build:\n"
                             "         C:\\MAX\\MAXFILES.IDX.\n"),
              std::string::npos)
        << a.console;
}

// A build whose lock file cannot be had (here: removed by hand) is read
// all the same once the opening has been tried for about a second, and
// the call says which file it missed.
TEST_F(RebuildUnderCalls, ABuildWithoutItsLockFileIsReadWithAWarning) {
    const Answer whole = Call(0);
    const Lines builds = sys.dir().List("C/Max/Cat");
    ASSERT_EQ(builds.size(), 1u);
    std::filesystem::remove(sys.dir().Path("C/Max/Cat/" + builds[0] + "/BASE.LCK"));
    Answer a = Call(0);
    const std::string warning =
        "Warning: Unable to open file:\n         C:\\Max\\Cat\\" + builds[0] + "\\BASE.LCK.\n";
    const std::size_t at = a.console.find(warning);
    ASSERT_NE(at, std::string::npos) << a.console;
    a.console.erase(at, warning.size());
    EXPECT_EQ(a, whole) << Show(a);
}

}  // namespace
}  // namespace kavro::testing
