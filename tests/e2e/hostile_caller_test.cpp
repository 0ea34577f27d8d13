// The run under conditions a careless caller or a hostile afternoon makes:
// closed standard descriptors, a console whose reader is gone, many runs
// sharing one log, and a clock past 2038. Each starts the real binary as the
// mailer would, under coreutils' timeout, and reads every output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "bbs.h"
#include "config_file_writer.h"
#include "harness.h"
#include "log_lines.h"
#include "mailer.h"
#include "packet_file.h"
#include "request_list_writer.h"
#include "setup_fd_writer.h"

namespace kavro::testing {

using namespace formats;
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kRunLimitSeconds = "60";
constexpr const char* kFileDir = "C:\\MAX\\FILES\\";
constexpr const char* kFile = "C:\\MAX\\FILES\\HERE.ZIP";

// A system with one file to send, a name that is not there, and an append
// file that is missing, so the run has console text to write while its
// response list and packet are open.
struct HostileSystem {
    HostileSystem() {
        sys.setup->badReqPath = "C:\\FD\\NOSUCH.TXT";
        sys.SetBbs({{.dir = kFileDir, .files = {{"HERE.ZIP", 100, 740000000, "Here"}}}});
        sys.WriteFile(sys.paths.setup, SetupFdBytes(*sys.setup));
        sys.WriteFile(sys.paths.config, ConfigFileText(sys.config));
        sys.dir().MakeDir(DriveCRel(sys.paths.workDir));
    }

    // Writes the request list and runs kavro as a caller would.
    ProcessResult Run(const std::string& requests, ChildStdio stdio = ChildStdio::Pipes,
                      const Lines& wrapper = {}) {
        sys.WriteFile(sys.paths.requestList, requests);
        Lines args = {"-k", "5", kRunLimitSeconds};
        args.insert(args.end(), wrapper.begin(), wrapper.end());
        args.push_back(KavroBinary());
        const Lines mailer = sys.Arguments();
        args.insert(args.end(), mailer.begin(), mailer.end());
        return RunProcess("/usr/bin/timeout", args, sys.HostPath(sys.paths.workDir),
                          sys.Environment(), stdio);
    }

    // The one packet the run left in its directory, decoded.
    Packet OnePacket() const {
        Packet packet{};
        std::vector<std::string> names;
        for (const std::string& name : sys.dir().List(DriveCRel(sys.paths.workDir))) {
            if (name.size() == 12 && name.rfind("KAVR", 0) == 0 && name.substr(8) == ".PKT") {
                names.push_back(name);
            }
        }
        EXPECT_EQ(names.size(), 1u);
        if (names.size() != 1) return packet;
        std::string error;
        EXPECT_TRUE(
            ReadPacketFile(sys.HostPath(sys.paths.workDir + "\\" + names[0]), packet, error))
            << error;
        return packet;
    }

    MailerSystem sys;
};

const std::string kRequests = RequestListText({{"HERE.ZIP"}, {"GONE.ZIP"}});

// With 0, 1 and 2 closed, the files the run opens would take their numbers
// and the console text (the append file's warning) would land in one of them.
TEST(HostileCaller, ClosedStandardDescriptorsKeepTheOutputsClean) {
    HostileSystem h;
    const ProcessResult r = h.Run(kRequests, ChildStdio::AllClosed);
    EXPECT_EQ(r.exitStatus, 0);
    const Lines response = SplitCrLf(h.sys.ReadFile(h.sys.paths.responseList));
    ASSERT_EQ(response.size(), 2u);
    EXPECT_EQ(response[0], std::string("+") + kFile);
    EXPECT_EQ(response[1].rfind("-KAVR", 0), 0u);
    const Packet packet = h.OnePacket();
    EXPECT_EQ(packet.message.toName, "Remote Sysop");
    EXPECT_EQ(packet.raw.find("Warning"), std::string::npos);
    const std::string log = h.sys.ReadFile(h.sys.paths.log);
    EXPECT_NE(log.find("Warning: Unable to open append file:"), std::string::npos);
    EXPECT_EQ(log.find("File request processor"), std::string::npos);  // no banner in the log
}

// A console whose reader is gone fails its writes; the run goes on whole.
TEST(HostileCaller, AConsoleWithoutReaderChangesNothingElse) {
    HostileSystem h;
    const ProcessResult r = h.Run(kRequests, ChildStdio::StderrReaderGone);
    EXPECT_EQ(r.exitStatus, 0) << "ended by a signal when -1";
    EXPECT_EQ(r.stdoutText, "");
    const Lines response = SplitCrLf(h.sys.ReadFile(h.sys.paths.responseList));
    ASSERT_EQ(response.size(), 2u);
    EXPECT_EQ(response[0], std::string("+") + kFile);
    EXPECT_FALSE(h.sys.Exists(h.sys.paths.requestList));
    const Lines log = LogMessages(h.sys.ReadFile(h.sys.paths.log));
    EXPECT_NE(std::find(log.begin(), log.end(), "GONE.ZIP - No file(s)."), log.end());
    EXPECT_EQ(log.back(), "         C:\\FD\\NOSUCH.TXT.");
    h.OnePacket();
}

// Many runs at once against one log (a mailer on several lines): every line
// reaches the log whole, none torn into or through another, and each run's
// lines stand in the order it wrote them.
TEST(HostileCaller, RunsSharingOneLogNeverTearItsLines) {
    constexpr int kRuns = 8;
    constexpr int kRequestsPerRun = 400;
    TempDir shared;
    std::vector<std::unique_ptr<HostileSystem>> systems;
    std::vector<std::string> lists;
    for (int run = 0; run < kRuns; ++run) {
        auto h = std::make_unique<HostileSystem>();
        h->sys.env["KAVRO_DRIVE_L"] = shared.root();
        h->sys.paths.log = "L:\\SHARED.LOG";
        // Every line in the log, so that the runs' lines interleave.
        h->sys.config.extraLines.push_back("resultlines 0");
        h->sys.WriteFile(h->sys.paths.config, ConfigFileText(h->sys.config));
        std::vector<RequestEntry> entries;
        for (int i = 0; i < kRequestsPerRun; ++i) {
            entries.push_back({"N" + std::to_string(run) + "_" + std::to_string(i)});
        }
        lists.push_back(RequestListText(entries));
        systems.push_back(std::move(h));
    }
    std::vector<int> statuses(kRuns, -1);
    std::vector<std::thread> threads;
    for (int run = 0; run < kRuns; ++run) {
        threads.emplace_back(
            [&, run] { statuses[run] = systems[run]->Run(lists[run]).exitStatus; });
    }
    for (std::thread& t : threads) t.join();
    for (int run = 0; run < kRuns; ++run) EXPECT_EQ(statuses[run], 0) << run;

    static const std::regex kResult(
        "  [0-9]{2}:[0-9]{2}:[0-9]{2}  N([0-9]+)_([0-9]+) - No file\\(s\\)\\.");
    static const std::regex kOther(
        "|----------  .*KAVRO V1\\.00\\.0;|  [0-9]{2}:[0-9]{2}:[0-9]{2}  "
        "(Requester: .*|Warning: Unable to open append file:|"
        "         C:\\\\FD\\\\NOSUCH\\.TXT\\.)");
    int results = 0;
    std::vector<int> next(kRuns, 0);
    for (const std::string& line : SplitCrLf(shared.Read("SHARED.LOG"))) {
        std::smatch m;
        if (std::regex_match(line, m, kResult)) {
            ++results;
            const int run = std::stoi(m[1].str());
            ASSERT_LT(run, kRuns) << line;
            EXPECT_EQ(std::stoi(m[2].str()), next[static_cast<std::size_t>(run)]++) << line;
        } else {
            EXPECT_TRUE(std::regex_match(line, kOther)) << "torn line: " << line;
        }
    }
    EXPECT_EQ(results, kRuns * kRequestsPerRun);
}

// Under a file size limit the reply packet of 3000 names passes it: the write
// fails as on a full disk (the signal ended the run, leaving a cut packet),
// so the packet is removed and the files are still listed.
TEST(HostileCaller, APacketPastTheFileSizeLimitIsRemovedNotCut) {
    struct stat st;
    if (stat("/usr/bin/prlimit", &st) != 0) GTEST_SKIP() << "prlimit is not installed";
    HostileSystem h;
    h.sys.config.extraLines.push_back("resultlines 0");  // every line in the reply
    h.sys.WriteFile(h.sys.paths.config, ConfigFileText(h.sys.config));
    std::vector<RequestEntry> requests{{"HERE.ZIP"}};
    for (int i = 0; i < 3000; ++i) requests.push_back({"GONE" + std::to_string(i) + ".ZIP"});
    const ProcessResult r =
        h.Run(RequestListText(requests), ChildStdio::Pipes, {"/usr/bin/prlimit", "--fsize=50000"});
    EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
    EXPECT_NE(r.stderrText.find("Warning: Unable to write reply packet file:\n"), std::string::npos)
        << r.stderrText;
    EXPECT_EQ(SplitCrLf(h.sys.ReadFile(h.sys.paths.responseList)),
              (Lines{"+" + std::string(kFile)}));
    EXPECT_EQ(h.sys.dir().List(DriveCRel(h.sys.paths.workDir)), Lines{"KAVRO.RSP"});
}

// A short request list takes the room of what it holds, not of the longest
// list a call reads: under a limit on the address space that leaves a small
// call its room, the call is answered (the room for the longest list made it
// fail with "Insufficient memory").
TEST(HostileCaller, AShortListIsAnsweredUnderALimitOnTheAddressSpace) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit";
#endif
    struct stat st;
    if (stat("/usr/bin/prlimit", &st) != 0) GTEST_SKIP() << "prlimit is not installed";
    HostileSystem h;
    const ProcessResult r = h.Run(kRequests, ChildStdio::Pipes,
                                  {"/usr/bin/prlimit", "--as=" + std::to_string(12 << 20)});
    ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
    EXPECT_EQ(r.stderrText.find("Insufficient memory"), std::string::npos) << r.stderrText;
    const Lines list = SplitCrLf(h.sys.ReadFile(h.sys.paths.responseList));
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front(), "+" + std::string(kFile));
}

// Past 2038-01-19 03:14:07 UTC the packet's date is still right: the full
// year in the header, two digits in the message's date text.
TEST(HostileCaller, ThePacketIsDatedRightAfter2038) {
    struct stat st;
    if (stat("/usr/bin/faketime", &st) != 0) GTEST_SKIP() << "faketime is not installed";
    HostileSystem h;
    h.sys.env["TZ"] = "UTC";
    // faketime preloads its library ahead of everything; a sanitized kavro
    // would refuse to start behind it. Without sanitizers the option is unread.
    h.sys.env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    const ProcessResult r =
        h.Run(kRequests, ChildStdio::Pipes, {"/usr/bin/faketime", "2038-01-19 03:14:08"});
    ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
    const Packet packet = h.OnePacket();
    EXPECT_EQ(packet.header.year, 2038);
    EXPECT_EQ(packet.header.month, 0);
    EXPECT_EQ(packet.header.day, 19);
    EXPECT_EQ(packet.header.hour, 3);
    EXPECT_EQ(packet.message.dateTime.substr(0, 16), "19 Jan 38  03:14");
}

}  // namespace
}  // namespace kavro::testing
