// The real thing: two binkd nodes on loopback. Node A polls node B with a
// file request in its outbound; B hands it to kavro-srif through its exec
// line and sends what the response list names. What arrives in A's inbound
// is read in full. Without binkd the test is skipped, except in CI.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bbs.h"
#include "binkd_node.h"
#include "harness.h"

namespace kavro::testing {

using namespace formats;

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr std::int64_t kFileTime = 740000000;
constexpr auto kSessionBound = std::chrono::seconds(60);

std::string ReadHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The files that arrived in A's two inbounds, by name, with their bytes.
std::map<std::string, std::string> Arrived(const BinkdNode& node) {
    std::map<std::string, std::string> files;
    for (const std::string& dir : {node.Inbound(), node.NonsecureInbound()}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            if (entry.is_regular_file()) {
                files[entry.path().filename().string()] = ReadHostFile(entry.path());
            }
        }
    }
    return files;
}

class BinkdLoopbackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::optional<std::string> found = FindBinkd();
        if (!found) {
            const char* ci = std::getenv("CI");
            if (ci != nullptr && std::string(ci) == "true") {
                FAIL() << "binkd is not installed, and CI must run this test with it";
            }
            GTEST_SKIP() << "binkd is not installed (apt-get install binkd); the loopback test "
                            "of kavro-srif is skipped";
        }
        binkd_ = *found;

        bbs_ = BuildBbs(dir_,
                        {
                            {.dir = "C:\\FILES\\PUBLIC\\",
                             .priv = 2,  // NORMAL
                             .files = {{"HELLO.TXT", 1500, kFileTime, "Hello"},
                                       {"KEEP.TXT", 2100, kFileTime, "Guarded by a file password"},
                                       {"WILD1.ZIP", 3000, kFileTime, "First of two"},
                                       {"WILD2.ZIP", 4100, kFileTime, "Second of two"}}},
                            {.dir = "C:\\FILES\\WORTHY\\",
                             .priv = 3,  // WORTHY: only for protected sessions here
                             .files = {{"SECURE.ZIP", 5200, kFileTime, "Members only"}}},
                            {.dir = "C:\\FILES\\SYSOP\\",
                             .priv = 10,  // SYSOP, opened by its barricade's password
                             .files = {{"TOOLS.ZIP", 6300, kFileTime, "The sysop's toolbox"}},
                             .barricadePath = "C:\\FILES\\SYSOP.BAR",
                             .barricadeText = "OPENSESAME SYSOP\r\n"},
                        });
        dir_.Write("etc/passwords", "KEEP.TXT SeCrEt\n");
        dir_.Write("etc/kavro.cfg",
                   "; kavro-srif on node B\n"
                   "index " +
                       bbs_.indexPath +
                       "\n"
                       "areas " +
                       bbs_.areasPath +
                       "\n"
                       "log " +
                       dir_.Path("etc/kavro.log") +
                       "\n"
                       "describe\nbarricade\npriv NORMAL\nsecpriv WORTHY\n"
                       "address 2:5020/2\n"
                       "passwords " +
                       dir_.Path("etc/passwords") +
                       "\n"
                       "packets " +
                       dir_.Path("pkt") + "\n");
        dir_.MakeDir("pkt");

        a_ = {dir_.Path("A"), "2:5020/1", "Ann Requester", FreeLoopbackPort(), {}};
        b_ = {dir_.Path("B"), "2:5020/2", "Bob Server", FreeLoopbackPort(), {}};
        b_.extraLines.push_back("exec \"" + KavroSrifBinary() + " -C " +
                                dir_.Path("etc/kavro.cfg") + " *S\" *.req");
    }

    // One call: A polls B with these request lines; the password decides
    // whether the session is protected. Returns what arrived at A.
    std::map<std::string, std::string> Call(const Lines& requests, const std::string& password) {
        a_.Write({{b_.address, b_.port, password}});
        b_.Write({{a_.address, a_.port, password}});
        std::string req;
        for (const std::string& line : requests) req += line + "\r\n";
        std::ofstream(a_.Outbound() + "/139c0002.req", std::ios::binary) << req;

        BackgroundProcess server(binkd_, {"-s", b_.ConfigPath()}, b_.root, bbs_.env,
                                 b_.root + "/console.txt");
        EXPECT_TRUE(WaitForListener(b_.port, std::chrono::seconds(10)))
            << ReadHostFile(b_.root + "/console.txt");
        BackgroundProcess client(binkd_, {"-p", "-P", b_.address, a_.ConfigPath()}, a_.root, {},
                                 a_.root + "/console.txt");
        const std::optional<int> polled = client.Wait(kSessionBound);
        client.Stop();
        server.Stop();
        EXPECT_EQ(polled, 0) << "the poll did not end in time or failed:\n"
                             << ReadHostFile(a_.LogPath()) << ReadHostFile(b_.LogPath());
        // binkd marks its errors with "?": a response list it could not use, a
        // file it could not find, a request list gone before its time. Only
        // the session that ran kavro-srif counts; the probe that waited for B
        // to listen is a session of its own, closed without a word.
        const std::string log = ReadHostFile(b_.LogPath());
        const std::size_t executing = log.find("] executing `");
        EXPECT_NE(executing, std::string::npos) << log;
        if (executing != std::string::npos) {
            const std::size_t open = log.rfind('[', executing);
            const std::string session = log.substr(open, executing - open + 1);
            std::istringstream lines(log);
            for (std::string line; std::getline(lines, line);) {
                if (line.find(session) == std::string::npos) continue;
                EXPECT_NE(line.rfind("? ", 0), 0u) << line;
            }
        }
        return Arrived(a_);
    }

    std::string Source(const std::string& rel) const { return dir_.Read(rel); }

    // The one reply packet among the files, shown by kavro-pkt.
    std::string ShowPacket(const std::map<std::string, std::string>& files) const {
        std::string packetName;
        for (const auto& [name, bytes] : files) {
            if (name.rfind("KAVR", 0) == 0 && name.size() == 12 && name.substr(8) == ".PKT") {
                EXPECT_TRUE(packetName.empty()) << "a second packet " << name;
                packetName = name;
            }
        }
        if (packetName.empty()) {
            ADD_FAILURE() << "no reply packet arrived";
            return {};
        }
        const std::string path = a_.Inbound() + "/" + packetName;
        const std::string unprotected = a_.NonsecureInbound() + "/" + packetName;
        const ProcessResult shown =
            RunProcess(ProgramPath("KAVRO_PKT_PROGRAM", KAVRO_PKT_BINARY),
                       {fs::exists(path) ? path : unprotected}, dir_.root(), {});
        EXPECT_EQ(shown.exitStatus, 0) << shown.stderrText;
        return shown.stdoutText;
    }

    std::string binkd_;
    TempDir dir_;
    BbsPaths bbs_;
    BinkdNode a_;
    BinkdNode b_;
};

TEST_F(BinkdLoopbackTest, AProtectedCallGetsEveryFileItMayHaveByteForByte) {
    const auto files = Call({"HELLO.TXT", "WILD*.ZIP", "SECURE.ZIP", "TOOLS.ZIP !opensesame",
                             "KEEP.TXT !secret", "MISSING.TXT"},
                            "s3cret");
    EXPECT_EQ(files.size(), 7u);  // six files and the reply packet
    EXPECT_EQ(files.at("HELLO.TXT"), Source("C/FILES/PUBLIC/HELLO.TXT"));
    EXPECT_EQ(files.at("WILD1.ZIP"), Source("C/FILES/PUBLIC/WILD1.ZIP"));
    EXPECT_EQ(files.at("WILD2.ZIP"), Source("C/FILES/PUBLIC/WILD2.ZIP"));
    EXPECT_EQ(files.at("SECURE.ZIP"), Source("C/FILES/WORTHY/SECURE.ZIP"));
    EXPECT_EQ(files.at("TOOLS.ZIP"), Source("C/FILES/SYSOP/TOOLS.ZIP"));
    EXPECT_EQ(files.at("KEEP.TXT"), Source("C/FILES/PUBLIC/KEEP.TXT"));

    const std::string shown = ShowPacket(files);
    EXPECT_NE(shown.find("from 2:5020/2 to 2:5020/1"), std::string::npos) << shown;
    EXPECT_NE(shown.find("To:      Ann Requester (5020/1)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("MISSING.TXT    [ No file(s) ]"), std::string::npos) << shown;

    // binkd deletes the packet ("-" line) once the session is over, and
    // kavro-srif left nothing else behind.
    EXPECT_TRUE(dir_.List("pkt").empty());
}

TEST_F(BinkdLoopbackTest, AnUnprotectedCallGetsOnlyWhatItsPrivilegeAndPasswordsAllow) {
    const auto files = Call({"HELLO.TXT", "SECURE.ZIP", "TOOLS.ZIP !wrong", "KEEP.TXT"}, "-");
    std::set<std::string> names;
    for (const auto& [name, bytes] : files) names.insert(name);
    ASSERT_EQ(files.size(), 2u) << ::testing::PrintToString(names);
    EXPECT_EQ(files.at("HELLO.TXT"), Source("C/FILES/PUBLIC/HELLO.TXT"));
    const std::string shown = ShowPacket(files);
    EXPECT_NE(shown.find("from 2:5020/2 to 2:5020/1"), std::string::npos) << shown;
    EXPECT_NE(shown.find("SECURE.ZIP     [ Insufficient security ]"), std::string::npos) << shown;
    EXPECT_NE(shown.find("TOOLS.ZIP      [ Insufficient security ]"), std::string::npos) << shown;
    EXPECT_NE(shown.find("KEEP.TXT       [ Incorrect password ]"), std::string::npos) << shown;
}

// A name too long for the index, served through the alias list kavro-index
// writes for long names: the caller gets the file under its own name.
TEST_F(BinkdLoopbackTest, ALongNameIsServedThroughTheLongNamesList) {
    dir_.Write("C/FILES/LONG/fidonet-policy4.txt", std::string(2500, 'p'));
    dir_.Write("C/FILES/LONG/SHORT.TXT", "short");
    dir_.MakeDir("etc/cat");
    const std::string cfg = dir_.Path("etc/kavro.cfg");
    std::ofstream(cfg, std::ios::app | std::ios::binary)
        << "catalogues " << dir_.Path("etc/cat") << "\n"
        << "filearea 0 C:\\FILES\\LONG NORMAL\n"
        << "longnames " << dir_.Path("etc/longnames.lst") << "\n";
    const ProcessResult indexed =
        RunProcess(KAVRO_INDEX_BINARY, {"-C", cfg}, dir_.root(), bbs_.env);
    ASSERT_EQ(indexed.exitStatus, 0) << indexed.stderrText;

    const auto files = Call({"FIDONET-POLICY4.TXT", "SHORT.TXT"}, "-");
    EXPECT_EQ(files.size(), 3u);  // both files and the reply packet
    EXPECT_EQ(files.at("fidonet-policy4.txt"), Source("C/FILES/LONG/fidonet-policy4.txt"));
    EXPECT_EQ(files.at("SHORT.TXT"), "short");
}

// What a sysop with plain folders sets up: kavro-index writes the file list
// and the long names, and magic names send that list as FILES and the newest
// nodelist as NODELIST. Across a year's turn the newest is not the greatest
// name, so a pick by name sends an old list.
TEST_F(BinkdLoopbackTest, MagicNamesServeTheFileListAndTheNewestNodelist) {
    constexpr std::int64_t kWeek = 7 * 24 * 60 * 60;
    const std::vector<std::pair<std::string, std::int64_t>> nodelists = {
        {"NODELIST.Z51", kFileTime},
        {"NODELIST.Z58", kFileTime + kWeek},
        {"NODELIST.Z02", kFileTime + 2 * kWeek}};
    for (const auto& [name, time] : nodelists) {
        dir_.Write("C/FILES/NODES/" + name, "the nodelist " + name);
        dir_.SetMtime("C/FILES/NODES/" + name, time);
    }
    dir_.Write("C/FILES/NODES/fidonet-policy4.txt", std::string(2500, 'p'));
    dir_.Write("C/FILES/NODES/FILES.BBS", "NODELIST.Z02 The nodelist of day 2\r\n");
    dir_.MakeDir("etc/cat");
    const std::string cfg = dir_.Path("etc/kavro.cfg");
    const std::string list = dir_.Path("etc/files.txt");
    std::ofstream(cfg, std::ios::app | std::ios::binary)
        << "catalogues " << dir_.Path("etc/cat") << "\n"
        << "filearea 0 C:\\FILES\\NODES NORMAL\n"
        << "filelist " << list << "\n"
        << "longnames " << dir_.Path("etc/longnames.lst") << "\n"
        << "magic FILES " << list << "\n"
        << "magic NODELIST C:\\FILES\\NODES\\NODELIST.Z??\n";
    const ProcessResult indexed =
        RunProcess(KAVRO_INDEX_BINARY, {"-C", cfg}, dir_.root(), bbs_.env);
    ASSERT_EQ(indexed.exitStatus, 0) << indexed.stderrText;
    const ProcessResult checked =
        RunProcess(KAVRO_INDEX_BINARY, {"--check", "-C", cfg}, dir_.root(), bbs_.env);
    EXPECT_EQ(checked.exitStatus, 0) << checked.stdoutText;

    const auto files = Call({"FILES", "NODELIST", "FIDONET-POLICY4.TXT"}, "-");
    std::set<std::string> names;
    for (const auto& [name, bytes] : files) names.insert(name);
    // The three files and the reply packet.
    ASSERT_EQ(files.size(), 4u) << ::testing::PrintToString(names);
    EXPECT_EQ(files.at("NODELIST.Z02"), "the nodelist NODELIST.Z02");
    EXPECT_EQ(files.at("fidonet-policy4.txt"), std::string(2500, 'p'));
    // The list kavro-index wrote, whole: three nodelists of 25 bytes and the
    // long-named file, described where FILES.BBS says so.
    const std::string& got = files.at("files.txt");
    EXPECT_EQ(got, Source("etc/files.txt"));
    EXPECT_NE(got.find("fidonet-policy4.txt\r\n"), std::string::npos) << got;
    EXPECT_NE(got.find("The nodelist of day 2\r\n"), std::string::npos) << got;
    EXPECT_TRUE(got.ends_with("\r\n4 files, 2575 bytes, in 1 areas\r\n")) << got;
}

}  // namespace
}  // namespace kavro::testing
