// kavro-srif run as binkd runs it: a SRIF, the caller's request list, our
// configuration file with the keywords that stand in for FrontDoor's setup;
// every output read in full. Damaged SRIFs end in a clear error with nothing
// written but the log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bbs.h"
#include "harness.h"
#include "list_text_writer.h"
#include "log_lines.h"
#include "mailer.h"
#include "packet_file.h"

namespace kavro::testing {

using namespace formats;

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr std::int64_t kFileTime = 740000000;

// A binkd system: our Maximus file base on drive C:, binkd's inbound and
// outbound, and kavro's configuration with the kavro-srif keywords.
class SrifSystem {
  public:
    SrifSystem() {
        bbs_ = BuildBbs(
            dir_,
            {
                {.dir = "C:\\BBS\\PUBLIC\\",
                 .priv = 2,  // NORMAL
                 .files = {{"SMALL.TXT", 500, kFileTime, "A small text"},
                           {"KEEP.TXT", 700, kFileTime, "Guarded by a password"},
                           {"README.TXT", 300, kFileTime, "Read me"}}},
                {.dir = "C:\\BBS\\ODD DIR\\", .priv = 2, .files = {{"ODD.TXT", 100, kFileTime}}},
                {.dir = "C:\\BBS\\WORTHY\\", .priv = 3, .files = {{"WORTHY.ZIP", 900, kFileTime}}},
            });
        // The disk holds the name in another case than the index.
        fs::rename(dir_.Path("C/BBS/PUBLIC/SMALL.TXT"), dir_.Path("C/BBS/PUBLIC/small.txt"));
        dir_.MakeDir("in");
        dir_.MakeDir("out");
        dir_.MakeDir("work");
        dir_.Write("etc/alias.lst", AliasListText({{"FILES", "C:\\BBS\\PUBLIC\\README.TXT"}}));
        dir_.Write("etc/secure.lst", AliasListText({{"FILES", "C:\\BBS\\PUBLIC\\README.TXT"},
                                                    {"SECRET", "C:\\BBS\\WORTHY\\WORTHY.ZIP"}}));
        dir_.Write("etc/passwords", "; file passwords\nkeep.txt SeCrEt\n");
        configLines = {
            "index " + bbs_.indexPath,
            "areas " + bbs_.areasPath,
            "log " + dir_.Path("etc/Kavro.log"),
            "describe",
            "priv NORMAL",
            "secpriv WORTHY",
            "address 2:250/10",
            "address 1:104/57",
            "alias " + dir_.Path("etc/alias.lst"),
            "secalias " + dir_.Path("etc/secure.lst"),
            "passwords " + dir_.Path("etc/passwords"),
        };
        srif = {
            "Sysop Ann Requester",
            "AKA 2:5020/1@fidonet",
            "Baud 115200",
            "Time -1",
            "RequestList " + dir_.Path("in/8420bf5e.req"),
            "ResponseList " + dir_.Path("out/139c0001.rsp"),
            "RemoteStatus UNPROTECTED",
            "SystemStatus LISTED",
            "CallerID 127.0.0.1",
            "SessionType OTHER",
        };
    }

    const TempDir& dir() const { return dir_; }

    // startWith: a command (and its options) that starts kavro-srif, in
    // place of the member wrapper.
    ProcessResult Run(const Lines& requests, ChildStdio stdio = ChildStdio::Pipes,
                      const Lines& startWith = {}) {
        const Lines& starter = startWith.empty() ? wrapper : startWith;
        std::string cfg;
        for (const std::string& line : configLines) cfg += line + "\r\n";
        dir_.Write("etc/kavro.cfg", cfg);
        std::string req;
        for (const std::string& line : requests) req += line + "\r\n";
        dir_.Write("in/8420bf5e.req", req);
        std::string text;
        for (const std::string& line : srif) text += line + "\n";
        dir_.Write("out/139c0001.srf", text);
        Lines args = options;
        args.insert(args.end(), {"-C", dir_.Path("etc/kavro.cfg"), dir_.Path("out/139c0001.srf")});
        if (starter.empty()) return RunKavroSrifProcess(args, dir_.Path("work"), bbs_.env, stdio);
        Lines words(starter.begin() + 1, starter.end());
        words.push_back(KavroSrifBinary());
        words.insert(words.end(), args.begin(), args.end());
        return RunProcess(starter.front(), words, dir_.Path("work"), bbs_.env, stdio);
    }

    std::string Host(const std::string& rel) const { return dir_.Path(rel); }
    std::string Log() const { return dir_.Read("etc/Kavro.log"); }
    std::string ResponseList() const { return dir_.Read("out/139c0001.rsp"); }
    // The packet files in the outbound.
    Lines Packets() const {
        Lines names;
        for (const std::string& name : dir_.List("out")) {
            if (name.size() > 4 && name.substr(name.size() - 4) == ".PKT") names.push_back(name);
        }
        return names;
    }

    Lines configLines;
    Lines srif;
    Lines options;  // command line words before "-C"
    Lines wrapper;  // a command that starts kavro-srif, as prlimit does

  private:
    TempDir dir_;
    BbsPaths bbs_;
};

TEST(SrifRunTest, AnswersAnUnprotectedCallInBinkdsForm) {
    SrifSystem sys;
    const ProcessResult run = sys.Run({"SMALL.TXT", "KEEP.TXT !secret", "README.TXT !wrong",
                                       "ODD.TXT", "WORTHY.ZIP", "SECRET", "FILES", "NOPE.TXT"});
    ASSERT_EQ(run.exitStatus, 0) << run.stderrText;

    const std::string list = sys.ResponseList();
    EXPECT_EQ(list.find('\r'), std::string::npos);
    const Lines lines = SplitLf(list);
    ASSERT_FALSE(lines.empty());
    Lines files(lines.begin(), lines.end() - 1);
    std::sort(files.begin(), files.end());
    // Absolute, in the case found on disk; the area with a space in its
    // folder's path is never named to binkd; README.TXT, which two requests
    // give, is named once.
    EXPECT_EQ(files, (Lines{"+" + sys.Host("C/BBS/PUBLIC/KEEP.TXT"),
                            "+" + sys.Host("C/BBS/PUBLIC/README.TXT"),
                            "+" + sys.Host("C/BBS/PUBLIC/small.txt")}));
    const Lines packets = sys.Packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(lines.back(), "-" + sys.Host("out/" + packets[0]));
    EXPECT_TRUE(sys.dir().List("work").empty());
    EXPECT_TRUE(sys.dir().Exists("in/8420bf5e.req"));  // binkd deletes it itself
    EXPECT_FALSE(sys.dir().Exists("out/139c0001.rsp.tmp"));

    Packet packet;
    std::string error;
    ASSERT_TRUE(ReadPacketFile(sys.Host("out/" + packets[0]), packet, error)) << error;
    EXPECT_EQ(packet.header.origZone, 2);
    EXPECT_EQ(packet.header.origNet, 250);
    EXPECT_EQ(packet.header.origNode, 10);
    EXPECT_EQ(packet.header.destNet, 5020);
    EXPECT_EQ(packet.header.destNode, 1);
    EXPECT_EQ(packet.message.toName, "Ann Requester");

    const std::string log = sys.Log();
    EXPECT_EQ(log.find('\r'), std::string::npos);
    EXPECT_NE(log.find("KAVRO-SRIF V"), std::string::npos);
    EXPECT_NE(log.find("Requester: 2:5020/1.0"), std::string::npos);
    EXPECT_NE(log.find("Warning: A file the mailer cannot be given is not sent:\n"),
              std::string::npos);
    EXPECT_NE(log.find("  WORTHY.ZIP - Privelage."), std::string::npos) << log;
    EXPECT_NE(log.find("NOPE.TXT - No file(s)."), std::string::npos);
    EXPECT_NE(log.find("SECRET - No file(s)."), std::string::npos);  // only in secalias
    // The log names a file found as it stands on disk.
    EXPECT_NE(log.find(sys.Host("C/BBS/ODD DIR/ODD.TXT") + " - Missing."), std::string::npos);
    EXPECT_NE(log.find(sys.Host("C/BBS/PUBLIC/small.txt") + " - Okay."), std::string::npos);
}

TEST(SrifRunTest, AProtectedSessionTakesSecprivTheSecureAliasesAndStillNeedsFilePasswords) {
    SrifSystem sys;
    sys.srif[6] = "RemoteStatus PROTECTED";
    const ProcessResult run = sys.Run({"WORTHY.ZIP", "SECRET", "KEEP.TXT"});
    ASSERT_EQ(run.exitStatus, 0) << run.stderrText;
    const Lines lines = SplitLf(sys.ResponseList());
    Lines files(lines.begin(), lines.end() - 1);
    // The request and the secure alias SECRET both give WORTHY.ZIP: it is
    // named once.
    EXPECT_EQ(files, (Lines{"+" + sys.Host("C/BBS/WORTHY/WORTHY.ZIP")}));
    EXPECT_NE(sys.Log().find("C:\\BBS\\PUBLIC\\KEEP.TXT - Password."), std::string::npos);
}

TEST(SrifRunTest, OurAddressIsTheFirstInTheCallersZoneAndThePacketGoesToThePacketsFolder) {
    SrifSystem sys;
    sys.srif[1] = "AKA 1:2/3.4";
    sys.configLines.push_back("packets " + sys.Host("pkt"));
    sys.dir().MakeDir("pkt");
    ASSERT_EQ(sys.Run({"SMALL.TXT"}).exitStatus, 0);
    const std::vector<std::string> pkts = sys.dir().List("pkt");
    ASSERT_EQ(pkts.size(), 1u);
    EXPECT_EQ(SplitLf(sys.ResponseList()).back(), "-" + sys.Host("pkt/" + pkts[0]));
    Packet packet;
    std::string error;
    ASSERT_TRUE(ReadPacketFile(sys.Host("pkt/" + pkts[0]), packet, error)) << error;
    EXPECT_EQ(packet.header.origZone, 1);
    EXPECT_EQ(packet.header.origNet, 104);
    EXPECT_EQ(packet.header.origNode, 57);
    EXPECT_EQ(packet.header.destZone, 1);
    EXPECT_EQ(packet.header.destNode, 3);
}

TEST(SrifRunTest, LimitsComeFromTheConfigurationAndTimeCapsTheTimeLimit) {
    SrifSystem sys;
    sys.configLines.push_back("filelimit 1");
    ASSERT_EQ(sys.Run({"SMALL.TXT", "README.TXT"}).exitStatus, 0);
    EXPECT_EQ(SplitLf(sys.ResponseList()).size(), 2u);  // one file and the packet
    EXPECT_NE(sys.Log().find(" - File limit."), std::string::npos);

    // 0 minutes left: the tightest time limit; at 300 bits per second a
    // minute carries one kilobyte, so nothing of 2 kilobytes gets through.
    SrifSystem late;
    late.srif[2] = "Baud 300";
    late.srif[3] = "Time 0";
    late.dir().Write("C/BBS/PUBLIC/README.TXT", std::string(2300, 'r'));
    ASSERT_EQ(late.Run({"README.TXT"}).exitStatus, 0);
    EXPECT_EQ(SplitLf(late.ResponseList()).size(), 1u);
    EXPECT_NE(late.Log().find("README.TXT - Time limit."), std::string::npos);
}

// kavro-srif reads "resultlines" as kavro does: the reply shows that many
// result lines and counts the rest per outcome; the log keeps every file
// sent and counts the other lines likewise.
TEST(SrifRunTest, TheReplyAndTheLogShowResultLinesAndCountTheRest) {
    SrifSystem sys;
    sys.configLines.push_back("filelimit 1");
    sys.configLines.push_back("resultlines 2");
    ASSERT_EQ(sys.Run({"NOPE.TXT", "*.TXT"}).exitStatus, 0);
    const std::string log = sys.Log();
    EXPECT_NE(log.find("NOPE.TXT - No file(s).\n"), std::string::npos) << log;
    EXPECT_NE(log.find(sys.Host("C/BBS/ODD DIR/ODD.TXT") + " - Missing.\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find(" - Okay.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  1 more - Password.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  1 more - File limit.\n"), std::string::npos) << log;
    EXPECT_EQ(log.find(" - Password.\n"), log.find("  1 more - Password.\n") + 8) << log;

    const Lines packets = sys.Packets();
    ASSERT_EQ(packets.size(), 1u);
    Packet packet;
    std::string error;
    ASSERT_TRUE(ReadPacketFile(sys.Host("out/" + packets[0]), packet, error)) << error;
    const Lines& text = packet.message.textLines;
    for (const char* line :
         {"NOPE.TXT       [ No file(s) ].", "ODD.TXT        [ Missing ].",
          "               [ 1 more: Ok ].", "               [ 1 more: Incorrect password ].",
          "               [ 1 more: File limit exceeded ]."}) {
        EXPECT_EQ(std::count(text.begin(), text.end(), line), 1) << line;
    }
}

// binkd fails the whole session on a directory in the response list.
TEST(SrifRunTest, ADirectoryIsNeverListed) {
    SrifSystem sys;
    sys.dir().Write("etc/alias.lst", AliasListText({{"FOLDER", "C:\\BBS\\PUBLIC"},
                                                    {"SLASHED", "C:\\BBS\\PUBLIC\\"}}));
    ASSERT_EQ(sys.Run({"FOLDER", "SLASHED"}).exitStatus, 0);
    const Lines lines = SplitLf(sys.ResponseList());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].front(), '-');
    EXPECT_NE(sys.Log().find("C:\\BBS\\PUBLIC - Missing."), std::string::npos) << sys.Log();
}

// Each file goes out once per call: the second README.TXT (and the alias
// FILES, which names it too) is reported but neither listed nor counted, so
// SMALL.TXT still fits the two files.
TEST(SrifRunTest, AFileIsListedOnceAndCountedOnce) {
    SrifSystem sys;
    sys.configLines.push_back("filelimit 2");
    ASSERT_EQ(sys.Run({"README.TXT", "README.TXT", "FILES", "SMALL.TXT"}).exitStatus, 0);
    const Lines lines = SplitLf(sys.ResponseList());
    ASSERT_EQ(lines.size(), 3u) << sys.ResponseList();
    EXPECT_EQ(lines[0], "+" + sys.Host("C/BBS/PUBLIC/README.TXT"));
    EXPECT_EQ(lines[1], "+" + sys.Host("C/BBS/PUBLIC/small.txt"));
    const std::string log = sys.Log();
    std::size_t okay = 0;
    for (std::size_t at = log.find("README.TXT - Okay."); at != std::string::npos;
         at = log.find("README.TXT - Okay.", at + 1)) {
        ++okay;
    }
    EXPECT_EQ(okay, 3u) << log;
    EXPECT_EQ(log.find("File limit"), std::string::npos) << log;
}

// binkd fails on a file its user cannot read: such a file is Missing. Root
// reads every file, so the run is started without the capabilities that let
// it.
TEST(SrifRunTest, AFileThatCannotBeReadIsMissing) {
    SrifSystem sys;
    ASSERT_EQ(chmod(sys.Host("C/BBS/PUBLIC/README.TXT").c_str(), 0), 0);
    const Lines wrapper =
        geteuid() == 0 ? Lines{"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search"}
                       : Lines{};
    ASSERT_EQ(sys.Run({"README.TXT", "SMALL.TXT"}, ChildStdio::Pipes, wrapper).exitStatus, 0);
    const Lines lines = SplitLf(sys.ResponseList());
    ASSERT_EQ(lines.size(), 2u) << sys.ResponseList();
    EXPECT_EQ(lines[0], "+" + sys.Host("C/BBS/PUBLIC/small.txt"));
    EXPECT_NE(sys.Log().find("README.TXT - Missing."), std::string::npos) << sys.Log();
}

TEST(SrifRunTest, AFailedStageStillLeavesAnEmptyResponseList) {
    SrifSystem sys;
    sys.configLines[0] = "index C:\\MAX\\NOWHERE.IDX";
    const ProcessResult run = sys.Run({"SMALL.TXT"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(sys.dir().Exists("out/139c0001.rsp"));
    EXPECT_EQ(sys.ResponseList(), "");
    EXPECT_TRUE(sys.Packets().empty());
}

// The call's last log line says what it took as a whole, so that the
// statistics need no other line of the call: the files listed for binkd and
// their kilobytes rounded up, the refusals the result lines name, and
// nothing sent by a run that failed.
TEST(SrifRunTest, EachCallEndsItsLogWithOneSummaryLine) {
    struct Case {
        const char* what;
        Lines requests;
        std::string status;  // RemoteStatus
        std::string sysop;   // "" leaves the Sysop line out
        bool breakIndex;
        std::string summary;
    };
    const std::vector<Case> cases = {
        {"three sent, three refused",
         {"SMALL.TXT", "KEEP.TXT !secret", "README.TXT", "ODD.TXT", "WORTHY.ZIP", "NOPE.TXT",
          "FILES"},
         "UNPROTECTED",
         "Sysop Ann Requester",
         false,
         "Summary: 2:5020/1.0 unprotected, 3 files, 2 KB, 3 refused, Ann Requester"},
        {"protected, no name",
         {"WORTHY.ZIP", "KEEP.TXT"},
         "PROTECTED",
         "",
         false,
         "Summary: 2:5020/1.0 protected, 1 files, 1 KB, 1 refused"},
        {"a failed run sends nothing",
         {"SMALL.TXT"},
         "UNPROTECTED",
         "Sysop Ann Requester",
         true,
         "Summary: 2:5020/1.0 unprotected, 0 files, 0 KB, 0 refused, Ann Requester"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SrifSystem sys;
        sys.srif[6] = "RemoteStatus " + c.status;
        if (c.sysop.empty()) {
            sys.srif.erase(sys.srif.begin());
        } else {
            sys.srif[0] = c.sysop;
        }
        if (c.breakIndex) sys.configLines[0] = "index C:\\MAX\\NOWHERE.IDX";
        sys.Run(c.requests);
        const Lines log = SplitLf(sys.Log());
        const auto last = std::find_if(log.rbegin(), log.rend(),
                                       [](const std::string& line) { return !line.empty(); });
        ASSERT_NE(last, log.rend());
        ASSERT_GT(last->size(), 12u);
        EXPECT_EQ(last->substr(12), c.summary) << sys.Log();
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const std::string& line) {
                                    return line.find("Summary: ") != std::string::npos;
                                }),
                  1);
    }
}

TEST(SrifRunTest, AResponseListThatCannotBeWrittenIsAnError) {
    SrifSystem sys;
    sys.srif[5] = "ResponseList " + sys.Host("gone/139c0001.rsp");
    const ProcessResult run = sys.Run({"SMALL.TXT"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.stderrText.find("Error: Unable to open/create response list file:"),
              std::string::npos);
}

// Damaged SRIFs: each ends in one clear error, on the console and in the log,
// with exit status 1 and nothing written but the log.
TEST(SrifRunTest, BadSrifInputsEndInAClearErrorAndWriteNothing) {
    const std::string req = "RequestList IN\n";
    const std::string rsp = "ResponseList OUT\n";
    const struct {
        const char* name;
        std::string text;  // IN and OUT stand for the host paths
        const char* error;
    } cases[] = {
        {"empty", "", "names no AKA"},
        {"no AKA", "Sysop A\n" + req + rsp, "names no AKA"},
        {"no RequestList", "AKA 2:5020/1\n" + rsp, "names no RequestList"},
        {"no ResponseList", "AKA 2:5020/1\n" + req, "names no ResponseList"},
        {"garbage only", "\x01\x02\x03\n@@@@\n\n\xff\xfe\n", "names no AKA"},
        {"NUL byte", "AKA 2:5020/1\n" + req + std::string("Sys\0op\n", 7) + rsp,
         "holds a NUL byte"},
        {"huge line", "AKA 2:5020/1\n" + req + "Sysop " + std::string(100000, 'x') + "\n" + rsp,
         "is too large"},
        {"long line", "AKA 2:5020/1\n" + req + "Sysop " + std::string(5000, 'x') + "\n" + rsp,
         "has a line too long"},
        {"address that does not parse", "AKA 2:5020\n" + req + rsp,
         "has an AKA that is no address"},
        {"zone 0", "AKA 0:5020/1\n" + req + rsp, "has an AKA that is no address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SrifSystem sys;
        std::string text = c.text;
        for (const auto& [key, rel] :
             {std::pair{"IN", "in/8420bf5e.req"}, std::pair{"OUT", "out/139c0001.rsp"}}) {
            const std::size_t at = text.find(std::string(" ") + key + "\n");
            if (at != std::string::npos) text.replace(at + 1, 2 + (key[0] == 'O'), sys.Host(rel));
        }
        sys.dir().Write("in/8420bf5e.req", "SMALL.TXT\r\n");
        sys.dir().Write("out/139c0001.srf", text);
        std::string cfg;
        for (const std::string& line : sys.configLines) cfg += line + "\n";
        sys.dir().Write("etc/kavro.cfg", cfg);
        const Lines etcBefore = sys.dir().List("etc");
        const ProcessResult run =
            RunKavroSrifProcess({"-C", sys.Host("etc/kavro.cfg"), sys.Host("out/139c0001.srf")},
                                sys.Host("work"), DriveCEnv(sys.dir()));
        EXPECT_EQ(run.exitStatus, 1);
        const std::string message = std::string("Error: SRIF file ") + c.error + ":\n";
        EXPECT_NE(run.stderrText.find(message), std::string::npos) << run.stderrText;
        EXPECT_NE(sys.Log().find(message), std::string::npos);
        EXPECT_EQ(sys.dir().List("out"), (Lines{"139c0001.srf"}));
        EXPECT_EQ(sys.dir().List("in"), (Lines{"8420bf5e.req"}));
        EXPECT_TRUE(sys.dir().List("work").empty());
    }
}

TEST(SrifRunTest, AMissingSrifOrAWrongCommandLineIsAnError) {
    SrifSystem sys;
    const ProcessResult missing = RunKavroSrifProcess(
        {"-C", sys.Host("etc/kavro.cfg"), sys.Host("out/none.srf")}, sys.Host("work"));
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.stderrText.find("Error: SRIF file cannot be opened:"), std::string::npos);

    const ProcessResult folder =
        RunKavroSrifProcess({"-C", sys.Host("etc/kavro.cfg"), sys.Host("out")}, sys.Host("work"));
    EXPECT_EQ(folder.exitStatus, 1);
    EXPECT_NE(folder.stderrText.find("Error: SRIF file cannot be opened:"), std::string::npos);

    // What was wrong, then the usage.
    const std::vector<std::pair<Lines, std::string>> wrong = {
        {{}, "no SRIF file named"},
        {{"-C"}, "option -C needs a value"},
        {{"-X", "a.srf"}, "unknown option -X"},
        {{"a.srf", "b.srf"}, "unexpected word b.srf"},
    };
    for (const auto& [args, fault] : wrong) {
        const ProcessResult usage = RunKavroSrifProcess(args, sys.Host("work"));
        EXPECT_EQ(usage.exitStatus, 1);
        EXPECT_EQ(usage.stderrText,
                  "kavro-srif: " + fault + "\nUsage: kavro-srif -C config [-L log] SRIF\n");
    }
    EXPECT_TRUE(sys.dir().List("work").empty());
}

// kavro ignores every kavro-srif keyword: a configuration that holds them all
// gives the same run as one without them.
TEST(SrifRunTest, KavroIgnoresTheSrifKeywords) {
    const auto runKavro = [](const Lines& extra) {
        MailerSystem mailer;
        mailer.SetBbs({{.dir = "C:\\BBS\\PUBLIC\\",
                        .priv = 0,
                        .files = {{"A.TXT", 100, kFileTime, "A"}, {"B.TXT", 5000, kFileTime}}}});
        mailer.config.extraLines = extra;
        return mailer.Run(std::string("A.TXT\r\nB.TXT\r\nC.TXT\r\n"));
    };
    const MailerResult plain = runKavro({});
    const MailerResult srif =
        runKavro({"address 3:3/3", "alias C:\\X.LST", "secalias C:\\Y.LST", "passwords C:\\P.TXT",
                  "filelimit 1", "kbytelimit 1", "timelimit 1", "onefile", "packets C:\\PKT",
                  "address garbage"});
    EXPECT_EQ(srif.exitStatus, plain.exitStatus);
    EXPECT_EQ(srif.console, plain.console);
    EXPECT_EQ(srif.LogMessages(), plain.LogMessages());
    Lines plainLines = plain.ResponseLines();
    Lines srifLines = srif.ResponseLines();
    ASSERT_FALSE(plainLines.empty());
    ASSERT_EQ(srifLines.size(), plainLines.size());
    plainLines.pop_back();  // the packet's name follows the clock
    srifLines.pop_back();
    EXPECT_EQ(srifLines, plainLines);
}

// binkd may start the processor with its standard descriptors closed, or
// with a console nobody reads: the files kavro-srif opens never take their
// place, and a failed console write ends nothing.
TEST(SrifRunTest, ClosedOrDeadConsoleLeavesTheAnswerWhole) {
    for (const ChildStdio stdio : {ChildStdio::AllClosed, ChildStdio::StderrReaderGone}) {
        SCOPED_TRACE(stdio == ChildStdio::AllClosed ? "closed" : "reader gone");
        SrifSystem sys;
        // No configured append text and a missing name: the run has console
        // text to write while its response list and packet are open.
        const ProcessResult run = sys.Run({"README.TXT", "NOPE.TXT"}, stdio);
        EXPECT_EQ(run.exitStatus, 0);
        const Lines packets = sys.Packets();
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(sys.ResponseList(), "+" + sys.Host("C/BBS/PUBLIC/README.TXT") + "\n-" +
                                          sys.Host("out/" + packets[0]) + "\n");
        Packet packet{};
        std::string error;
        ASSERT_TRUE(ReadPacketFile(sys.Host("out/" + packets[0]), packet, error)) << error;
        EXPECT_EQ(packet.raw.find("Error"), std::string::npos);
        EXPECT_EQ(packet.raw.find("Warning"), std::string::npos);
    }
}

// A passwords file that is named but cannot be read whole may hold the
// password of any file: the run sends nothing. A byte-order mark in front of
// the first line is no part of its name.
TEST(SrifRunTest, APasswordsFileNotReadWholeSendsNothing) {
    const struct {
        const char* name;
        std::optional<std::string> text;  // nothing: the path is a folder
        const char* error;
    } cases[] = {
        {"missing", "", "Error: Unable to open passwords file:\n"},
        {"a folder", std::nullopt, "Error: Unable to open passwords file:\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SrifSystem sys;
        sys.configLines.back() = "passwords " + sys.Host("etc/pw");
        if (!c.text) sys.dir().MakeDir("etc/pw");
        const ProcessResult run = sys.Run({"SMALL.TXT", "KEEP.TXT"});
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_TRUE(sys.dir().Exists("out/139c0001.rsp"));
        EXPECT_EQ(sys.ResponseList(), "");
        EXPECT_TRUE(sys.Packets().empty());
        EXPECT_NE(sys.Log().find(c.error), std::string::npos) << sys.Log();
    }

    SrifSystem sys;
    sys.dir().Write("etc/passwords", "\xEF\xBB\xBFkeep.txt SeCrEt\n");
    ASSERT_EQ(sys.Run({"KEEP.TXT"}).exitStatus, 0);
    EXPECT_EQ(SplitLf(sys.ResponseList()).size(), 1u);  // the packet alone
    EXPECT_NE(sys.Log().find("C:\\BBS\\PUBLIC\\KEEP.TXT - Password."), std::string::npos);
}

// An alias names the file the sysop spelt: its folder is never exchanged
// for a case twin (PUB for Pub holds another folder's private file), and a
// name that exists as written is not exchanged for its twin either. A
// spelling with no file of its own is found case-blind in its own folder
// only.
TEST(SrifRunTest, AnAliasIsTheFileTheSysopSpelt) {
    SrifSystem sys;
    sys.dir().Write("x/Pub/readme.txt", "public");
    sys.dir().Write("x/PUB/README.TXT", "private");
    sys.dir().Write("y/notes.txt", "notes");
    sys.dir().Write("y/NOTES.TXT", "other notes");
    sys.dir().Write("z/Pub/ONLY.TXT", "only in upper case");
    sys.dir().Write("z/PUB/other.txt", "private");
    sys.dir().Write("etc/alias.lst", AliasListText({{"PUBREADME", sys.Host("x/Pub/readme.txt")},
                                                    {"NOTES", sys.Host("y/notes.txt")},
                                                    {"ONLY", sys.Host("z/Pub/only.txt")},
                                                    {"OTHER", sys.Host("z/Pub/other.txt")}}));
    ASSERT_EQ(sys.Run({"PUBREADME", "NOTES", "ONLY", "OTHER"}).exitStatus, 0);
    const Lines lines = SplitLf(sys.ResponseList());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Lines(lines.begin(), lines.end() - 1),
              (Lines{"+" + sys.Host("x/Pub/readme.txt"), "+" + sys.Host("y/notes.txt"),
                     "+" + sys.Host("z/Pub/ONLY.TXT")}))
        << sys.Log();
}

// The packet is created in the folder found case-blind; binkd must find it
// under the name the "-" line gives.
TEST(SrifRunTest, ThePacketIsListedAsSpeltOnDisk) {
    SrifSystem sys;
    sys.dir().MakeDir("pkt");
    sys.configLines.push_back("packets " + sys.Host("PKT"));
    ASSERT_EQ(sys.Run({"SMALL.TXT"}).exitStatus, 0);
    const Lines packets = sys.dir().List("pkt");
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(SplitLf(sys.ResponseList()).back(), "-" + sys.Host("pkt/" + packets[0]));
}

// A link or a device at the response list's path: a link's target is never
// written, a device never replaced, by the answer of a run nor by the empty
// list of a failed one.
TEST(SrifRunTest, AResponseListThatIsALinkOrADeviceIsNeverWrittenThrough) {
    enum class Kind { Link, LinkFailedRun, Device };
    for (const Kind kind : {Kind::Link, Kind::LinkFailedRun, Kind::Device}) {
        SCOPED_TRACE(static_cast<int>(kind));
        SrifSystem sys;
        const std::string list = sys.Host("out/139c0001.rsp");
        if (kind == Kind::Device) {
            // A null device of its own in the scratch folder (root only).
            if (mknod(list.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) continue;
        } else {
            sys.dir().Write("etc/target", "keep\n");
            fs::create_symlink(sys.Host("etc/target"), list);
        }
        if (kind == Kind::LinkFailedRun) sys.configLines[0] = "index C:\\MAX\\NOWHERE.IDX";
        const ProcessResult run = sys.Run({"SMALL.TXT"});
        EXPECT_EQ(run.exitStatus, 1);
        if (kind == Kind::Device) {
            EXPECT_TRUE(fs::is_character_file(list));
        } else {
            EXPECT_EQ(sys.dir().Read("etc/target"), "keep\n");
            EXPECT_TRUE(fs::is_symlink(list));
        }
        EXPECT_TRUE(sys.Packets().empty());
        EXPECT_FALSE(sys.dir().Exists("out/139c0001.rsp.tmp"));
        EXPECT_NE(sys.Log().find("Error: The response list is no regular file; it is left alone:"),
                  std::string::npos)
            << sys.Log();
    }
}

// Under a file size limit the response list is the first file to pass it:
// the write fails as on a full disk (the signal no longer ends the run), the
// finished packet goes again and binkd finds an empty list.
TEST(SrifRunTest, AResponseListPastTheFileSizeLimitLeavesNoPacketAndAnEmptyList) {
    struct stat st;
    if (stat("/usr/bin/prlimit", &st) != 0) GTEST_SKIP() << "prlimit is not installed";
    SrifSystem sys;
    const std::string folder = "C:\\BBS\\" + std::string(100, 'L') + "\\" + std::string(100, 'M');
    std::vector<AliasEntry> aliases;
    Lines requests;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "F" + std::to_string(i) + ".TXT";
        aliases.push_back({"F" + std::to_string(i), folder + "\\" + name});
        requests.push_back("F" + std::to_string(i));
        sys.dir().Write("C/BBS/" + std::string(100, 'L') + "/" + std::string(100, 'M') + "/" + name,
                        "x");
    }
    sys.dir().Write("etc/alias.lst", AliasListText(aliases));
    sys.configLines[2] = "log " + sys.Host("etc/big/Kavro.log");  // a log that cannot be made
    // Each "+" line takes more than 200 bytes, each line of the report 20.
    sys.wrapper = {"/usr/bin/prlimit", "--fsize=30000"};
    const ProcessResult run = sys.Run(requests);
    EXPECT_EQ(run.exitStatus, 1) << run.stderrText;
    EXPECT_NE(run.stderrText.find("Error: Unable to write response list file:"), std::string::npos)
        << run.stderrText;
    EXPECT_TRUE(sys.dir().Exists("out/139c0001.rsp"));
    EXPECT_EQ(sys.ResponseList(), "");
    EXPECT_TRUE(sys.Packets().empty());
    EXPECT_FALSE(sys.dir().Exists("out/139c0001.rsp.tmp"));
}

// Under a daemon binkd has no console: with "-L" every error of the run,
// a configuration that cannot be read included, reaches the log.
TEST(SrifRunTest, TheLogOfTheCommandLineHoldsErrorsBeforeTheConfiguration) {
    SrifSystem sys;
    sys.dir().Write("in/8420bf5e.req", "SMALL.TXT\r\n");
    std::string text;
    for (const std::string& line : sys.srif) text += line + "\n";
    sys.dir().Write("out/139c0001.srf", text);
    const ProcessResult run =
        RunKavroSrifProcess({"-L", sys.Host("etc/run.log"), "-C", sys.Host("etc/none.cfg"),
                             sys.Host("out/139c0001.srf")},
                            sys.Host("work"), DriveCEnv(sys.dir()));
    EXPECT_EQ(run.exitStatus, 1);
    const std::string log = sys.dir().Read("etc/run.log");
    EXPECT_NE(log.find("KAVRO-SRIF V"), std::string::npos) << log;
    EXPECT_NE(log.find("Error: Unable to open configuration file:\n"), std::string::npos) << log;
    EXPECT_NE(log.find(sys.Host("etc/none.cfg") + ".\n"), std::string::npos) << log;
    EXPECT_EQ(sys.ResponseList(), "");
}

}  // namespace
}  // namespace kavro::testing
