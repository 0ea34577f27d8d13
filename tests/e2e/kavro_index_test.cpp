// kavro-index as a sysop runs it: a file base built from plain directories
// with FILES.BBS descriptions, served through kavro and, as binkd calls it,
// through kavro-srif; rebuilt while kavro runs; and a failed build that
// leaves the previous base standing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bbs.h"
#include "bbs_file_writers.h"
#include "config_file_writer.h"
#include "formats/base_stamp.h"
#include "harness.h"
#include "mailer.h"
#include "packet_file.h"
#include "platform/file_lock.h"
#include "request_list_writer.h"

extern char** environ;

namespace kavro::testing {

using namespace formats;
namespace {

using Lines = std::vector<std::string>;

const std::string kIndexBinary = ProgramPath("KAVRO_INDEX_PROGRAM", KAVRO_INDEX_BINARY);

// Four areas in mixed-case folders, numbered with gaps, on drive C:.
void LayOutDirectories(const MailerSystem& sys) {
    const TempDir& d = sys.dir();
    d.Write("C/Files/Misc/misc1.zip", std::string(3000, 'm'));
    d.Write("C/Files/Misc/Notes.txt", "notes");
    d.Write("C/Files/Misc/A Long Name.tar.gz", "long");
    d.MakeDir("C/Files/Misc/Old");
    d.Write("C/Files/Misc/files.bbs",
            "-- Miscellany --\r\n"
            "MISC1.ZIP   Odds and ends\r\n"
            "            gathered over the years\r\n"
            "notes.txt   Notes\r\n");
    d.Write("C/Files/Util/UTIL1.ZIP", std::string(5000, 'u'));
    d.Write("C/Files/Util/util2.arj", std::string(5000, 'v'));
    d.Write("C/Files/Util/FILES.BBS", "UTIL1.ZIP Utility one\nUTIL2.ARJ Utility two\n| for DOS\n");
    d.Write("C/Files/Members/MEMBER.ZIP", std::string(2000, 'x'));
    d.Write("C/Files/Members/FILES.BBS", "MEMBER.ZIP For members\r\n");
    d.Write("C/Bbs/Members.bar", BarricadeFileText({{"OPENSESAME", "extra"}, {"!Ann", "extra"}}));
    d.Write("C/Files/Sysop/SYSOP.ZIP", std::string(1000, 's'));
    d.MakeDir("C/Max/Cat");
}

void ConfigureAreas(MailerSystem& sys) {
    sys.config.index = "C:\\MAX\\MAXFILES.IDX";
    sys.config.areas = "C:\\MAX\\AREA.DAT";
    sys.config.priv = "NORMAL";
    sys.config.secpriv = "NORMAL";
    sys.config.describe = true;
    sys.config.barricade = true;
    sys.config.extraLines = {
        "catalogues C:\\Max\\Cat",
        "filearea 0 C:\\Files\\Misc DISGRACE",
        "filearea 1 C:\\Files\\Util\\ NORMAL",
        "filearea 5 C:\\Files\\Members EXTRA C:\\Bbs\\Members.bar",
        "filearea 9 C:\\Files\\Sysop 10",
    };
}

ProcessResult RunIndexer(const MailerSystem& sys, const Lines& more = {}) {
    sys.WriteFile(sys.paths.config, ConfigFileText(sys.config));
    Lines args = more;
    args.insert(args.end(), {"-C", sys.paths.config});
    return RunProcess(kIndexBinary, args, sys.dir().root(), sys.Environment());
}

Lines ResultLines(const MailerResult& r) {
    Lines out;
    for (const std::string& m : r.LogMessages()) {
        if (m.find(" - ") != std::string::npos) out.push_back(m);
    }
    return out;
}

Lines ReportLines(const MailerSystem& sys, const MailerResult& r) {
    for (const std::string& name : r.workFiles) {
        if (name.size() < 4 || name.substr(name.size() - 4) != ".PKT") continue;
        Packet packet;
        std::string error;
        if (!ReadPacketFile(sys.HostPath(sys.paths.workDir + "\\" + name), packet, error)) {
            ADD_FAILURE() << error;
            return {};
        }
        return packet.message.textLines;
    }
    ADD_FAILURE() << "no reply packet";
    return {};
}

// The number of the configuration line that starts with text.
std::string LineOf(const MailerSystem& sys, const std::string& text) {
    const Lines lines = SplitCrLf(ConfigFileText(sys.config));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(text, 0) == 0) return std::to_string(i + 1);
    }
    return "none";
}

// A call on its own: the log and the packets of earlier calls removed first.
MailerResult Call(MailerSystem& sys, const Lines& requests) {
    namespace fs = std::filesystem;
    fs::remove(sys.HostPath(sys.paths.log));
    fs::remove_all(sys.HostPath(sys.paths.workDir));
    return sys.Run(JoinLines(requests));
}

// The folder of the build in place, below the catalogues folder; its name is
// the build's stamp.
std::string BuildFolder(const MailerSystem& sys, const std::string& catalogues = "C/Max/Cat") {
    const Lines builds = sys.dir().List(catalogues);
    EXPECT_EQ(builds.size(), 1u) << ::testing::PrintToString(builds);
    return builds.empty() ? "" : builds.front();
}

BaseStamp StampOf(const std::string& buildFolder) {
    return BaseStampOfText(buildFolder).value_or(0);
}

bool Contains(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class KavroIndex : public ::testing::Test {
  protected:
    void SetUp() override {
        LayOutDirectories(sys);
        ConfigureAreas(sys);
        const ProcessResult built = RunIndexer(sys);
        ASSERT_EQ(built.exitStatus, 0) << built.stderrText;
        indexerErr = built.stderrText;
    }
    MailerSystem sys;
    std::string indexerErr;
};

TEST_F(KavroIndex, ReportsWhatItSkippedAndSums) {
    EXPECT_NE(
        indexerErr.find("kavro-index: not indexed: 1 name in " + sys.dir().Path("C/Files/Misc") +
                        "/: longer than 12 characters and holds a blank or control character: "
                        "A Long Name.tar.gz\n"),
        std::string::npos)
        << indexerErr;
    // FILES.BBS is no file of its area, and says so.
    for (const auto& [folder, bbs] :
         {std::pair{"C/Files/Misc", "files.bbs"}, std::pair{"C/Files/Util", "FILES.BBS"},
          std::pair{"C/Files/Members", "FILES.BBS"}}) {
        EXPECT_NE(indexerErr.find("kavro-index: not indexed: 1 name in " + sys.dir().Path(folder) +
                                  "/: the area's descriptions (FILES.BBS): " + bbs + "\n"),
                  std::string::npos)
            << indexerErr;
    }
    EXPECT_NE(indexerErr.find("kavro-index: 4 areas, 6 files indexed, 4 names skipped, "),
              std::string::npos)
        << indexerErr;
    // The catalogues go to the build's folder in the configured one, never
    // into the areas.
    const std::string build = "C/Max/Cat/" + BuildFolder(sys);
    EXPECT_EQ(sys.dir().List(build), (Lines{"00000", "00001", "00005", "00009", "BASE.LCK"}));
    EXPECT_EQ(sys.dir().List(build + "/00001"), (Lines{"FILES.DAT", "FILES.DMP"}));
    EXPECT_EQ(sys.dir().List("C/Files/Util"), (Lines{"FILES.BBS", "UTIL1.ZIP", "util2.arj"}));
}

// From cron: "-q" says nothing unless something fails; by default the names
// left out come one line per folder and reason; "-v" lists every one.
TEST_F(KavroIndex, NamesLeftOutAreSummedUpAndQuietSaysOnlyErrors) {
    for (int i = 1; i <= 4; ++i)
        sys.dir().Write("C/Files/Misc/Long Name " + std::to_string(i) + ".txt", "l");
    const std::string misc = sys.dir().Path("C/Files/Misc");
    ProcessResult r = RunIndexer(sys);
    ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
    const Lines told = SplitLf(r.stderrText);
    // The misc folder's long names, then each area's FILES.BBS, then the sums.
    ASSERT_EQ(told.size(), 5u) << r.stderrText;
    EXPECT_EQ(told[0], "kavro-index: not indexed: 5 names in " + misc +
                           "/: longer than 12 characters and holds a blank or control character: "
                           "A Long Name.tar.gz, Long Name 1.txt, Long Name 2.txt and 2 more");
    EXPECT_EQ(told[4].rfind("kavro-index: 4 areas, 6 files indexed, 8 names skipped, ", 0), 0u);

    r = RunIndexer(sys, {"-v"});
    ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
    EXPECT_EQ(SplitLf(r.stderrText).size(), 9u) << r.stderrText;
    EXPECT_NE(r.stderrText.find("kavro-index: not indexed: " + misc +
                                "/Long Name 4.txt: longer than 12 characters and holds a "
                                "blank or control character\n"),
              std::string::npos)
        << r.stderrText;

    r = RunIndexer(sys, {"-q"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.stderrText, "");
    EXPECT_EQ(r.stdoutText, "");

    // An error still comes, and what became of the base.
    sys.config.extraLines.push_back("filearea 3 C:\\Files\\Gone NORMAL");
    r = RunIndexer(sys, {"-q"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.stderrText.find("kavro-index: nothing written; the previous file base stands\n"),
              std::string::npos)
        << r.stderrText;
    EXPECT_EQ(r.stderrText.find("not indexed"), std::string::npos) << r.stderrText;
}

TEST_F(KavroIndex, IndexIsSortedUpperCaseAndPointsIntoEachAreasCatalogue) {
    const std::string build = BuildFolder(sys);
    const std::string index = sys.dir().Read("C/MAX/MAXFILES.IDX");
    EXPECT_EQ(index, IndexFileBytes({{"MEMBER.ZIP", 5, 0},
                                     {"MISC1.ZIP", 0, 0},
                                     {"NOTES.TXT", 0, 1},
                                     {"SYSOP.ZIP", 9, 0},
                                     {"UTIL1.ZIP", 1, 0},
                                     {"UTIL2.ARJ", 1, 1}}) +
                         IndexStampTail(StampOf(build)));
    const std::string areas = sys.dir().Read("C/MAX/AREA.DAT");
    ASSERT_EQ(areas.size(), 10u * kAreaRecordBytes);  // areas 0 to 9, the gaps vacant
    EXPECT_EQ(areas.substr(kAreaRecordBytes, kAreaRecordBytes),
              AreaRecordBytes(
                  {"C:\\Files\\Util\\", "", "C:\\Max\\Cat\\" + build + "\\00001\\FILES.BBS", 2}));
    // The first record also names the build and its lock file.
    AreaRecord first{};
    areas.copy(reinterpret_cast<char*>(first.data()), first.size());
    const std::optional<AreasStamp> stamp = AreasStampOf(first);
    ASSERT_TRUE(stamp.has_value());
    EXPECT_EQ(stamp->stamp, StampOf(build));
    EXPECT_EQ(stamp->lockPath, "C:\\Max\\Cat\\" + build + "\\BASE.LCK");
}

TEST_F(KavroIndex, ServesNamesWildcardsAndDescriptions) {
    const MailerResult r = sys.Run(JoinLines({"MISC1.ZIP", "UTIL?.*", "notes.txt"}));
    ASSERT_EQ(r.exitStatus, 0) << r.console;
    EXPECT_EQ(r.ResponseLines().size(), 5u) << r.responseList;
    EXPECT_EQ(ResultLines(r),
              (Lines{"C:\\FILES\\UTIL\\UTIL1.ZIP - Okay.", "C:\\FILES\\UTIL\\UTIL2.ARJ - Okay.",
                     "C:\\FILES\\MISC\\MISC1.ZIP - Okay.", "C:\\FILES\\MISC\\NOTES.TXT - Okay."}));
    const Lines report = ReportLines(sys, r);
    EXPECT_TRUE(Contains(report, "UTIL1.ZIP      Utility one."))
        << ::testing::PrintToString(report);
    EXPECT_TRUE(Contains(report, "UTIL2.ARJ      Utility two for DOS."));
    EXPECT_TRUE(Contains(report, "MISC1.ZIP      Odds and ends gathered over the years."));
    EXPECT_TRUE(Contains(report, "NOTES.TXT      Notes."));
}

TEST_F(KavroIndex, PrivilegesAndBarricadesAsConfigured) {
    MailerResult r = Call(sys, {"*.ZIP"});
    ASSERT_EQ(r.exitStatus, 0) << r.console;
    EXPECT_EQ(ResultLines(r),
              (Lines{"SYSOP.ZIP - Privelage.", "MEMBER.ZIP - Privelage.",
                     "C:\\FILES\\UTIL\\UTIL1.ZIP - Okay.", "C:\\FILES\\MISC\\MISC1.ZIP - Okay."}));

    r = Call(sys, {"MEMBER.ZIP !opensesame"});
    ASSERT_EQ(r.exitStatus, 0) << r.console;
    EXPECT_EQ(ResultLines(r), (Lines{"C:\\FILES\\MEMBERS\\MEMBER.ZIP - Okay."}));
    EXPECT_TRUE(Contains(ReportLines(sys, r), "MEMBER.ZIP     For members."));

    sys.call.kind = "S";
    sys.call.sysopName = "ann";
    r = Call(sys, {"MEMBER.ZIP", "SYSOP.ZIP"});
    ASSERT_EQ(r.exitStatus, 0) << r.console;
    EXPECT_EQ(ResultLines(r),
              (Lines{"SYSOP.ZIP - Privelage.", "C:\\FILES\\MEMBERS\\MEMBER.ZIP - Okay."}));

    sys.config.secpriv = "SYSOP";
    r = Call(sys, {"SYSOP.ZIP"});
    ASSERT_EQ(r.exitStatus, 0) << r.console;
    EXPECT_EQ(ResultLines(r), (Lines{"C:\\FILES\\SYSOP\\SYSOP.ZIP - Okay."}));
}

TEST_F(KavroIndex, SkippedNamesAndFilesBbsAreNeverOffered) {
    const MailerResult r = sys.Run(JoinLines({"*"}));
    ASSERT_EQ(r.exitStatus, 0) << r.console;
    for (const std::string& line : r.ResponseLines()) {
        EXPECT_EQ(line.find("FILES.BBS"), std::string::npos) << line;
        EXPECT_EQ(line.find("LONG"), std::string::npos) << line;
        EXPECT_EQ(line.find("OLD"), std::string::npos) << line;
    }
}

// An index from before a rebuild may name an area number the configuration
// no longer has: its record grants nothing, even to the highest level.
TEST_F(KavroIndex, VacantAreaNumbersGrantNothing) {
    sys.WriteFile("C:\\MAX\\MAXFILES.IDX",
                  IndexFileBytes({{"SYSOP.ZIP", 3, 0}, {"UTIL1.ZIP", 7, 0}}));
    sys.config.priv = "SYSOP";
    MailerResult r = Call(sys, {"SYSOP.ZIP", "UTIL1.ZIP"});
    ASSERT_EQ(r.exitStatus, 0) << r.console;
    EXPECT_EQ(ResultLines(r), (Lines{"UTIL1.ZIP - Privelage.", "SYSOP.ZIP - Privelage."}));

    sys.config.priv = "32767";
    r = Call(sys, {"SYSOP.ZIP"});
    ASSERT_EQ(r.exitStatus, 0) << r.console;
    ASSERT_EQ(ResultLines(r).size(), 1u);
    EXPECT_NE(ResultLines(r)[0].find(" - Missing."), std::string::npos) << ResultLines(r)[0];
    EXPECT_EQ(r.ResponseLines().size(), 1u) << r.responseList;  // the packet only
}

// The table of configurations kavro-index refuses: exit 1, one clear line
// naming the configuration file and line, and the old base left standing.
TEST_F(KavroIndex, BadConfigurationsLeaveThePreviousBase) {
    const std::string cfg = sys.paths.config;
    const std::string before = sys.dir().Read("C/MAX/MAXFILES.IDX");
    struct Bad {
        const char* what;
        std::string line;
        std::string message;
    };
    sys.dir().MakeDir("C/Files/Locked");
    sys.dir().MakeDir("C/Files/Locked/FILES.BBS");
    ASSERT_EQ(mkfifo(sys.dir().Path("C/Bbs/Fifo.bar").c_str(), 0600), 0);
    ConfigureAreas(sys);
    const std::string at =
        cfg + ":" + std::to_string(SplitCrLf(ConfigFileText(sys.config)).size() + 1) + ": ";
    const std::string area1 = LineOf(sys, "filearea 1 ");
    const Bad cases[] = {
        {"missing directory", "filearea 3 C:\\Files\\Gone NORMAL",
         at + "cannot read directory C:\\Files\\Gone: No such file or directory"},
        {"unreadable FILES.BBS", "filearea 3 C:\\Files\\Locked NORMAL",
         at + "cannot read " + sys.dir().Path("C/Files/Locked/FILES.BBS") +
             ": not a readable file"},
        {"duplicate area number", "filearea 1 C:\\Files\\Sysop NORMAL",
         at + "area 1 is already defined on line " + area1},
        {"area number beyond 65534", "filearea 65535 C:\\Files\\Sysop NORMAL",
         at + "area number 65535 is beyond 65534"},
        {"unknown privilege word", "filearea 3 C:\\Files\\Sysop Privelage",
         at + "unknown privilege word \"Privelage\""},
        {"missing barricade file", "filearea 3 C:\\Files\\Sysop NORMAL C:\\Bbs\\None.bar",
         at + "cannot read barricade file C:\\Bbs\\None.bar: No such file or directory"},
        // Opened without waiting for a writer, so the run cannot hang.
        {"barricade file that is a FIFO", "filearea 3 C:\\Files\\Sysop NORMAL C:\\Bbs\\Fifo.bar",
         at + "cannot read barricade file C:\\Bbs\\Fifo.bar: not a regular file (a FIFO)"},
        {"level that would wrap to -1", "filearea 3 C:\\Files\\Sysop 65535",
         at + "level 65535 is beyond 32767"},
    };
    for (const Bad& c : cases) {
        ConfigureAreas(sys);
        sys.config.extraLines.push_back(c.line);
        const ProcessResult r = RunIndexer(sys);
        EXPECT_EQ(r.exitStatus, 1) << c.what;
        EXPECT_NE(r.stderrText.find("kavro-index: " + c.message + "\n"), std::string::npos)
            << c.what << "\n"
            << r.stderrText;
        EXPECT_EQ(sys.dir().Read("C/MAX/MAXFILES.IDX"), before) << c.what;
    }
}

// ---- No file the configuration names is indexed ------------------------------

// Area 0's folder holds, each under another spelling than the
// configuration's (another case, a linked folder, a second name, a link),
// every kind of file the configuration names: kavro-index leaves each out
// and says so once, no call can have one, and --check reports each as an
// error on the area's line, but the file list, which a sysop serves through
// magic. DIR.BBS and FILES.BBS are no files of the area either.
TEST_F(KavroIndex, NoConfiguredFileIsIndexedAndTheCheckSaysSo) {
    namespace fs = std::filesystem;
    const TempDir& d = sys.dir();
    const std::string misc = "C/Files/Misc/";
    d.Write(misc + "members.bar", BarricadeFileText({{"OPENSESAME", "extra"}, {"!Ann", "extra"}}));
    d.Write(misc + "pw.lst", "MISC1.ZIP swordfish\n");
    d.Write(misc + "alias.lst", "SECRET C:\\Files\\Sysop\\SYSOP.ZIP\n");
    d.Write(misc + "srif.log", "a log\n");
    d.Write(misc + "Files.txt", "an older file list\r\n");
    d.Write(misc + "DIR.BBS", "Miscellany\r\n");
    fs::create_directory_symlink(d.Path("C/Files/Misc"), d.Path("C/Pub"));
    fs::create_hard_link(d.Path("C/MAX/AREA.DAT"), d.Path(misc + "areas.bak"));
    fs::create_hard_link(d.Path("C/Max/Cat/" + BuildFolder(sys) + "/00001/FILES.DAT"),
                         d.Path(misc + "cat.dat"));
    fs::create_symlink(d.Path("C/MAX/MAXFILES.IDX"), d.Path(misc + "index.lnk"));
    fs::create_symlink(sys.HostPath(sys.paths.config), d.Path(misc + "kavro.cfg"));
    ConfigureAreas(sys);
    sys.config.log = "C:\\PUB\\SRIF.LOG";
    sys.config.extraLines[3] = "filearea 5 C:\\Files\\Members EXTRA C:\\Pub\\MEMBERS.BAR";
    sys.config.extraLines.insert(sys.config.extraLines.end(),
                                 {"passwords C:\\Pub\\PW.LST", "alias c:\\files\\misc\\ALIAS.LST",
                                  "filelist C:\\FILES\\MISC\\FILES.TXT", "address 2:250/10"});
    // The check, run first, foretells what the build leaves out: an error
    // on area 0's line for each configured file, the file list apart.
    sys.WriteFile(sys.paths.config, ConfigFileText(sys.config));
    const ProcessResult checked = RunProcess(kIndexBinary, {"--check", "-C", sys.paths.config},
                                             sys.dir().root(), sys.Environment());
    EXPECT_EQ(checked.exitStatus, 1) << checked.stdoutText;
    const ProcessResult built =
        RunIndexer(sys, {"-v"});  // a line per file, to set beside the check's
    ASSERT_EQ(built.exitStatus, 0) << built.stderrText;

    const std::string named = "named by the configuration's ";
    const std::map<std::string, std::string> leftOut = {
        {"members.bar", "the barricade file of area 5"},
        {"pw.lst", named + "\"passwords\" line"},
        {"alias.lst", named + "\"alias\" line"},
        {"srif.log", named + "\"log\" line"},
        {"areas.bak", named + "\"areas\" line"},
        {"index.lnk", named + "\"index\" line"},
        {"kavro.cfg", "the configuration file"},
        {"cat.dat", "the catalogue of area 1"},
        {"Files.txt",
         named + "\"filelist\" line (served through magic, not as a file of the area)"},
        {"DIR.BBS", "the area's heading for the file list (DIR.BBS)"},
        {"files.bbs", "the area's descriptions (FILES.BBS)"},
    };
    const std::string at = sys.paths.config + ":" + LineOf(sys, "filearea 0 ") +
                           ": error: kavro-index: folder C:\\Files\\Misc of area 0 holds ";
    for (const auto& [name, why] : leftOut) {
        const bool configured = why.find("the area's") == std::string::npos;
        const bool magic = why.find("magic") != std::string::npos;
        const std::string line =
            at + name + ", " + why + ": no file area may hold it (kavro-index leaves it out)\n";
        EXPECT_EQ(checked.stdoutText.find(line) != std::string::npos, configured && !magic)
            << name << "\n"
            << checked.stdoutText;
    }
    EXPECT_EQ(checked.stdoutText.find("Files.txt"), std::string::npos) << checked.stdoutText;
    for (const auto& [name, why] : leftOut) {
        const std::string line =
            "kavro-index: not indexed: " + d.Path(misc + name) + ": " + why + "\n";
        const std::size_t pos = built.stderrText.find(line);
        EXPECT_NE(pos, std::string::npos) << line << built.stderrText;
        EXPECT_EQ(built.stderrText.find(d.Path(misc + name) + ":", pos + line.size()),
                  std::string::npos)
            << "said twice: " << name;
    }
    // None is in the index.
    const std::string index = d.Read("C/MAX/MAXFILES.IDX");
    for (const auto& [name, why] : leftOut) {
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(index.find(upper), std::string::npos) << upper;
    }
    EXPECT_NE(index.find("MISC1.ZIP"), std::string::npos);

    // No caller has one, asked for by name or by a wildcard.
    sys.config.priv = "SYSOP";
    Lines requests = {"*"};
    for (const auto& [name, why] : leftOut) requests.push_back(name);
    const MailerResult r = Call(sys, requests);
    ASSERT_EQ(r.exitStatus, 0) << r.console;
    Lines sent;
    for (const std::string& line : r.ResponseLines()) {
        if (line[0] == '+') sent.push_back(line);
    }
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (Lines{"+C:\\FILES\\MEMBERS\\MEMBER.ZIP", "+C:\\FILES\\MISC\\MISC1.ZIP",
                           "+C:\\FILES\\MISC\\NOTES.TXT", "+C:\\FILES\\SYSOP\\SYSOP.ZIP",
                           "+C:\\FILES\\UTIL\\UTIL1.ZIP", "+C:\\FILES\\UTIL\\UTIL2.ARJ"}))
        << r.responseList;
}

// ---- The same base served to binkd through kavro-srif ---------------------

// What binkd finds after handing one incoming request list to kavro-srif.
struct BinkdCallResult {
    ProcessResult run;
    Lines responseList;  // binkd's lines: "+" files to send, "-" files to send and delete
    Lines results;       // the log's result lines
    Lines report;        // the text of the reply packet
};

// kavro-srif called as binkd calls it from "exec ... *S" on a received
// request list: the caller's list, as it arrived, in binkd's inbound; the
// SRIF (Unix text) in its outbound, naming that list and the response list
// to write beside it; our configuration by its host path, drive C: given
// through the environment. The caller's operator is Ann, whom the members'
// barricade names.
BinkdCallResult CallThroughBinkd(const MailerSystem& sys, const std::string& remoteStatus,
                                 const std::vector<RequestEntry>& requests) {
    namespace fs = std::filesystem;
    const TempDir& d = sys.dir();
    fs::remove_all(d.Path("binkd"));
    fs::remove(sys.HostPath(*sys.config.log));
    d.MakeDir("binkd/inbound");
    d.MakeDir("binkd/outbound");
    sys.WriteFile(sys.paths.config, ConfigFileText(sys.config));
    d.Write("binkd/inbound/00fa0001.req", RequestListText(requests));
    d.Write("binkd/outbound/00fa0001.srf",
            JoinLines({"Sysop Ann", "AKA 2:5020/1@fidonet", "Baud 115200", "Time -1",
                       "RequestList " + d.Path("binkd/inbound/00fa0001.req"),
                       "ResponseList " + d.Path("binkd/outbound/00fa0001.rsp"),
                       "RemoteStatus " + remoteStatus, "SystemStatus LISTED", "CallerID 127.0.0.1",
                       "SessionType OTHER"},
                      LineEnd::Lf));

    BinkdCallResult out;
    out.run = RunKavroSrifProcess(
        {"-C", sys.HostPath(sys.paths.config), d.Path("binkd/outbound/00fa0001.srf")},
        d.Path("binkd"), DriveCEnv(d));
    out.responseList = SplitLf(d.Read("binkd/outbound/00fa0001.rsp"));
    for (const std::string& m :
         LogMessages(JoinLines(SplitLf(sys.ReadFile(*sys.config.log)), LineEnd::CrLf))) {
        if (m.find(" - ") != std::string::npos) out.results.push_back(m);
    }
    if (out.responseList.empty() || out.responseList.back().rfind("-", 0) != 0) {
        ADD_FAILURE() << "no reply packet in the response list";
        return out;
    }
    Packet packet;
    std::string error;
    if (!ReadPacketFile(out.responseList.back().substr(1), packet, error)) {
        ADD_FAILURE() << error;
        return out;
    }
    out.report = packet.message.textLines;
    return out;
}

// The base kavro-index built answers a binkd caller as it answers kavro's:
// names in any case, wildcards, the barricade its password opens (and only
// its password), the area above the unprotected session's level refused and
// admitted to a protected session at secpriv, descriptions from FILES.BBS in
// the reply; binkd is given absolute host paths in the case the files have
// on disk.
TEST_F(KavroIndex, ServesABinkdCallerThroughKavroSrif) {
    sys.config.secpriv = "SYSOP";
    sys.config.log = "C:\\KAVRO\\SRIF.LOG";
    sys.config.extraLines.push_back("address 2:250/10");
    const std::vector<RequestEntry> requests = {
        {"misc1.zip"}, {"UTIL?.*"}, {"MEMBER.ZIP", "opensesame"}, {"SYSOP.ZIP"}};
    const std::string misc1 = "+" + sys.dir().Path("C/Files/Misc/misc1.zip");
    const std::string util1 = "+" + sys.dir().Path("C/Files/Util/UTIL1.ZIP");
    const std::string util2 = "+" + sys.dir().Path("C/Files/Util/util2.arj");
    const std::string member = "+" + sys.dir().Path("C/Files/Members/MEMBER.ZIP");
    const std::string sysop = "+" + sys.dir().Path("C/Files/Sysop/SYSOP.ZIP");

    const BinkdCallResult open = CallThroughBinkd(sys, "UNPROTECTED", requests);
    ASSERT_EQ(open.run.exitStatus, 0) << open.run.stderrText;
    ASSERT_EQ(open.responseList.size(), 5u) << ::testing::PrintToString(open.responseList);
    Lines files(open.responseList.begin(), open.responseList.end() - 1);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (Lines{member, misc1, util1, util2}));
    // The reply packet waits in binkd's outbound, to be sent and deleted.
    EXPECT_EQ(std::filesystem::path(open.responseList.back().substr(1)).parent_path(),
              sys.dir().Path("binkd/outbound"));
    // The log names each file as it stands on disk.
    auto okay = [](const std::string& listed) { return listed.substr(1) + " - Okay."; };
    EXPECT_EQ(open.results, (Lines{"SYSOP.ZIP - Privelage.", okay(member), okay(util1), okay(util2),
                                   okay(misc1)}));
    for (const char* line :
         {"MISC1.ZIP      Odds and ends gathered over the years.", "UTIL1.ZIP      Utility one.",
          "UTIL2.ARJ      Utility two for DOS.", "MEMBER.ZIP     For members."}) {
        EXPECT_TRUE(Contains(open.report, line)) << line << "\n"
                                                 << ::testing::PrintToString(open.report);
    }

    // A wrong password opens nothing, nor does the operator name the caller
    // claims on a session without a password.
    const BinkdCallResult barred = CallThroughBinkd(sys, "UNPROTECTED", {{"MEMBER.ZIP", "wrong"}});
    ASSERT_EQ(barred.run.exitStatus, 0) << barred.run.stderrText;
    EXPECT_EQ(barred.results, (Lines{"MEMBER.ZIP - Privelage."}));
    EXPECT_EQ(barred.responseList.size(), 1u) << ::testing::PrintToString(barred.responseList);

    const BinkdCallResult secure = CallThroughBinkd(sys, "PROTECTED", requests);
    ASSERT_EQ(secure.run.exitStatus, 0) << secure.run.stderrText;
    ASSERT_EQ(secure.responseList.size(), 6u) << ::testing::PrintToString(secure.responseList);
    files.assign(secure.responseList.begin(), secure.responseList.end() - 1);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (Lines{member, misc1, sysop, util1, util2}));
    EXPECT_TRUE(Contains(secure.results, okay(sysop))) << ::testing::PrintToString(secure.results);
}

// ---- Failed commits, scratch files and first runs -------------------------

// Every regular file below a folder, by path, with its bytes.
std::map<std::string, std::string> Snapshot(const MailerSystem& sys, const std::string& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(sys.dir().Path(folder))) {
        if (e.is_regular_file())
            files[e.path().string()] =
                sys.dir().Read(e.path().string().substr(sys.dir().root().size() + 1));
    }
    return files;
}

// An index path taken by a folder: the old files are kept aside before the
// first rename (to put back should one fail), and a folder cannot be, so the
// build stops with nothing replaced; it used to replace the catalogues and
// the areas file under the old index first. (A rename that fails after
// others: FileBase.AFailedRenamePutsBackTheFilesReplacedBeforeIt.)
TEST_F(KavroIndex, AnIndexPathTakenByAFolderReplacesNothing) {
    namespace fs = std::filesystem;
    fs::remove(sys.dir().Path("C/MAX/MAXFILES.IDX"));
    sys.dir().MakeDir("C/MAX/MAXFILES.IDX/inside");
    sys.dir().Write("C/Files/Util/NEW.ZIP", "new");  // the catalogue and the areas change
    sys.dir().Write("C/Files/Util/FILES.BBS", "NEW.ZIP A new file\r\n");
    const auto snapshot = [&] {
        auto files = Snapshot(sys, "C/Max");
        files.merge(Snapshot(sys, "C/MAX"));
        return files;
    };
    const auto before = snapshot();

    const ProcessResult r = RunIndexer(sys);
    EXPECT_EQ(r.exitStatus, 1) << r.stderrText;
    EXPECT_NE(r.stderrText.find("kavro-index: cannot keep the old file to put back on failure: " +
                                sys.dir().Path("C/MAX/MAXFILES.IDX") + ": Is a directory\n"),
              std::string::npos)
        << r.stderrText;
    EXPECT_NE(r.stderrText.find("kavro-index: nothing written; the previous file base stands\n"),
              std::string::npos)
        << r.stderrText;
    EXPECT_EQ(snapshot(), before);
}

// A killed run leaves its scratch files under its process id, and its
// build's folder without a holder of its lock; the next run removes those of
// every run that has ended, and keeps a live run's.
TEST_F(KavroIndex, ScratchFilesOfAKilledRunAreRemoved) {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
    const std::string live = std::to_string(getpid());
    const std::string killedBuild = "C/Max/Cat/" + BaseStampText(1);
    const std::string liveBuild = "C/Max/Cat/" + BaseStampText(2);
    const Lines left = {"C/MAX/AREA.DAT.new" + dead, "C/MAX/MAXFILES.IDX.new" + dead,
                        "C/MAX/MAXFILES.IDX.old" + dead, killedBuild + "/BASE.LCK",
                        killedBuild + "/00001/FILES.DAT.new" + dead};
    for (const std::string& name : left) sys.dir().Write(name, std::string(1000, 's'));
    sys.dir().Write("C/MAX/AREA.DAT.new" + live, "a run at work");
    sys.dir().Write(liveBuild + "/BASE.LCK", "");
    sys.dir().Write(liveBuild + "/00001/FILES.DAT.new" + live, "a run at work");
    const FileLock liveLock = LockExclusive(sys.dir().Path(liveBuild + "/BASE.LCK"), false);
    ASSERT_TRUE(liveLock);

    const ProcessResult r = RunIndexer(sys);
    ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
    for (const std::string& name : left) EXPECT_FALSE(sys.dir().Exists(name)) << name;
    EXPECT_FALSE(sys.dir().Exists(killedBuild));
    EXPECT_TRUE(sys.dir().Exists("C/MAX/AREA.DAT.new" + live));
    EXPECT_TRUE(sys.dir().Exists(liveBuild + "/00001/FILES.DAT.new" + live));
}

// A first run makes the catalogues folder, takes a trailing comment on a
// filearea line for a comment, and does not claim a previous base stands.
TEST(KavroIndexFirstRun, MakesTheCataloguesFolderAndTellsThereIsNoBase) {
    MailerSystem sys;
    LayOutDirectories(sys);
    ConfigureAreas(sys);
    std::filesystem::remove(sys.dir().Path("C/MAX/MAXFILES.IDX"));  // the mailer system's own
    sys.config.extraLines = {"catalogues C:\\Max\\NewCat ; made by kavro-index",
                             "filearea 1 C:\\Files\\Util\\ NORMAL ; no barricade file",
                             "filearea 2 C:\\Files\\Gone NORMAL"};
    ProcessResult r = RunIndexer(sys);
    EXPECT_EQ(r.exitStatus, 1) << r.stderrText;
    EXPECT_NE(r.stderrText.find("kavro-index: nothing written; no previous file base\n"),
              std::string::npos)
        << r.stderrText;
    EXPECT_FALSE(sys.dir().Exists("C/MAX/MAXFILES.IDX"));

    sys.config.extraLines.pop_back();
    r = RunIndexer(sys);
    ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
    const std::string build = BuildFolder(sys, "C/Max/NewCat");
    EXPECT_EQ(sys.dir().List("C/Max/NewCat/" + build + "/00001"),
              (Lines{"FILES.DAT", "FILES.DMP"}));
    EXPECT_EQ(sys.dir().Read("C/MAX/AREA.DAT").substr(kAreaRecordBytes, kAreaRecordBytes),
              AreaRecordBytes({"C:\\Files\\Util\\", "",
                               "C:\\Max\\NewCat\\" + build + "\\00001\\FILES.BBS", 2}));

    // The folder's parent must be there.
    sys.config.extraLines[0] = "catalogues C:\\Nowhere\\Cat";
    r = RunIndexer(sys);
    EXPECT_EQ(r.exitStatus, 1) << r.stderrText;
    EXPECT_NE(r.stderrText.find(": no folder for the catalogues C:\\Nowhere\\Cat\n"),
              std::string::npos)
        << r.stderrText;
    EXPECT_NE(r.stderrText.find("kavro-index: nothing written; the previous file base stands\n"),
              std::string::npos)
        << r.stderrText;
}

// The index and the areas file keep the case the configuration writes, as the
// file list does; kavro and kavro-srif upper-case the paths and find them by
// the case-blind look-up. A file there already under another case is the one
// KAVRO opens: a rebuild replaces that one and makes no twin of it.
TEST_F(KavroIndex, TheBaseFilesKeepTheCaseTheConfigurationWrites) {
    sys.dir().MakeDir("C/base");
    sys.config.index = "C:\\base\\maxfiles.idx";
    sys.config.areas = "C:\\base\\area.dat";
    ProcessResult r = RunIndexer(sys);
    ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
    EXPECT_EQ(sys.dir().List("C/base"), (Lines{"area.dat", "maxfiles.idx"}));

    const MailerResult served = Call(sys, {"UTIL1.ZIP", "MISC1.ZIP"});
    ASSERT_EQ(served.exitStatus, 0) << served.console;
    EXPECT_TRUE(Contains(served.ResponseLines(), "+C:\\FILES\\UTIL\\UTIL1.ZIP"))
        << served.responseList;
    EXPECT_TRUE(Contains(served.ResponseLines(), "+C:\\FILES\\MISC\\MISC1.ZIP"))
        << served.responseList;

    sys.config.log = "C:\\KAVRO\\SRIF.LOG";
    sys.config.extraLines.push_back("address 2:250/10");
    const BinkdCallResult b = CallThroughBinkd(sys, "UNPROTECTED", {{"UTIL1.ZIP"}});
    ASSERT_EQ(b.run.exitStatus, 0) << b.run.stderrText;
    ASSERT_EQ(b.responseList.size(), 2u) << ::testing::PrintToString(b.responseList);
    EXPECT_EQ(b.responseList[0], "+" + sys.dir().Path("C/Files/Util/UTIL1.ZIP"));

    // An areas file in upper case beside the lower-case one is what KAVRO
    // opens (the name spelt exactly so): the rebuild writes that one.
    const std::string built = sys.dir().Read("C/base/area.dat");
    sys.dir().Write("C/base/AREA.DAT", "stale");
    sys.dir().Write("C/base/area.dat", "left alone");
    r = RunIndexer(sys);
    ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
    EXPECT_EQ(sys.dir().List("C/base"), (Lines{"AREA.DAT", "area.dat", "maxfiles.idx"}));
    // The same base but for its build stamp.
    EXPECT_EQ(sys.dir().Read("C/base/AREA.DAT").size(), built.size());
    EXPECT_EQ(sys.dir().Read("C/base/area.dat"), "left alone");
}

// ---- The file list and the long names --------------------------------------

constexpr std::int64_t kDay = 1797465600;  // 17 Dec 2026 00:00 UTC

// The file list shows what a caller without a password may have; the long
// names of every area go to their list, each a file of its area that kavro
// and kavro-srif test against the area on every call.
class KavroIndexLists : public ::testing::Test {
  protected:
    void SetUp() override {
        const TempDir& d = sys.dir();
        LayOutDirectories(sys);
        d.Write("C/Files/Misc/fidonet-policy4.txt", "policy");
        d.Write("C/Files/Misc/files.bbs",
                "MISC1.ZIP   Odds and ends\r\n"
                "fidonet-policy4.txt  The FidoNet policy, version 4, as the\r\n"
                "                     International Coordinator published it\r\n");
        d.Write("C/Files/Util/DIR.BBS", "Utilities for DOS\r\n");
        d.Write("C/Files/Members/members-only-archive.zip", "m");
        d.Write("C/Files/Guarded/GUARDED.ZIP", "g");
        d.Write("C/Files/Guarded/guarded-long-name.zip", "g");
        d.Write("C/Bbs/Guarded.bar", BarricadeFileText({{"OPEN", "EXTRA"}, {"!Bob", "TWIT"}}));
        d.Write("C/Files/Opened/opened-long-name.zip", "o");
        d.Write("C/Bbs/Opened.bar", BarricadeFileText({{"OPEN", "EXTRA"}}));
        for (const char* f : {"C/Files/Misc/misc1.zip", "C/Files/Misc/Notes.txt",
                              "C/Files/Misc/fidonet-policy4.txt", "C/Files/Util/UTIL1.ZIP",
                              "C/Files/Util/util2.arj", "C/Files/Util/DIR.BBS",
                              "C/Files/Opened/opened-long-name.zip"}) {
            d.SetMtime(f, kDay + 3600);
        }
        ConfigureAreas(sys);
        sys.config.extraLines.insert(
            sys.config.extraLines.end(),
            {"filearea 6 C:\\Files\\Guarded NORMAL C:\\Bbs\\Guarded.bar",
             "filearea 7 C:\\Files\\Opened LIMITED C:\\Bbs\\Opened.bar",
             "filelist C:\\Max\\Files.txt", "longnames C:\\Max\\LongName.lst"});
        sys.env["TZ"] = "UTC";
        const ProcessResult built = RunIndexer(sys);
        ASSERT_EQ(built.exitStatus, 0) << built.stderrText;
        indexerErr = built.stderrText;
    }
    MailerSystem sys;
    std::string indexerErr;
};

TEST_F(KavroIndexLists, TheFileListShowsTheOpenAreas) {
    // DIR.BBS gives its area's heading and is no file of the area.
    EXPECT_NE(
        indexerErr.find("kavro-index: not indexed: 1 name in " + sys.dir().Path("C/Files/Util") +
                        "/: the area's heading for the file list (DIR.BBS): DIR.BBS\n"),
        std::string::npos)
        << indexerErr;
    EXPECT_NE(indexerErr.find("kavro-index: 6 areas, 7 files indexed, 4 long names listed, 5 "
                              "names skipped, "),
              std::string::npos)
        << indexerErr;
    // Areas closed to some callers have their long names listed too.
    for (const char* name : {"members-only-archive.zip", "guarded-long-name.zip"}) {
        EXPECT_EQ(indexerErr.find(name), std::string::npos) << name << "\n" << indexerErr;
    }
    const std::string list = sys.dir().Read("C/Max/Files.txt");
    EXPECT_EQ(SplitCrLf(list),
              (Lines{
                  "Misc",
                  "----",
                  "fidonet-policy4.txt",
                  "                      6 2026-12-17 The FidoNet policy, version 4, as the",
                  "                                   International Coordinator published it",
                  "MISC1.ZIP          3000 2026-12-17 Odds and ends",
                  "NOTES.TXT             5 2026-12-17",
                  "",
                  "Utilities for DOS",
                  "-----------------",
                  "UTIL1.ZIP          5000 2026-12-17 Utility one",
                  "UTIL2.ARJ          5000 2026-12-17 Utility two for DOS",
                  "",
                  "Opened",
                  "------",
                  "opened-long-name.zip",
                  "                      1 2026-12-17",
                  "",
                  "6 files, 13012 bytes, in 3 areas",
              }));
    EXPECT_EQ(list.find('\n'), list.find("\r\n") + 1);  // CR LF only
}

TEST_F(KavroIndexLists, LongNamesAreFilesOfTheirAreas) {
    // Each after the indexed files of its area in the area's catalogue.
    EXPECT_EQ(sys.dir().Read("C/Max/LongName.lst"),
              "; Names too long for the file index, written by kavro-index: NAME AREA\r\n"
              "; RECORD, the file of that name in that file area, its record in the area's\r\n"
              "; catalogue. Every run replaces this file.\r\n" +
                  LongNamesStampLine(StampOf(BuildFolder(sys))) +
                  "FIDONET-POLICY4.TXT 0 2\r\n"
                  "GUARDED-LONG-NAME.ZIP 6 1\r\n"
                  "MEMBERS-ONLY-ARCHIVE.ZIP 5 1\r\n"
                  "OPENED-LONG-NAME.ZIP 7 0\r\n");

    // kavro reads the list the configuration's "longnames" names, and the
    // reply describes the file as FILES.BBS does.
    const MailerResult r =
        Call(sys, {"fidonet-policy4.txt", "MEMBERS-ONLY-ARCHIVE.ZIP", "guarded-long-name.zip"});
    ASSERT_EQ(r.exitStatus, 0) << r.console;
    EXPECT_EQ(ResultLines(r), (Lines{"C:\\FILES\\GUARDED\\GUARDED-LONG-NAME.ZIP - Okay.",
                                     "MEMBERS-ONLY-ARCHIVE.ZIP - Privelage.",
                                     "C:\\FILES\\MISC\\FIDONET-POLICY4.TXT - Okay."}));
    EXPECT_EQ(r.ResponseLines().size(), 3u) << r.responseList;  // two files and the packet
    const Lines report = ReportLines(sys, r);
    const std::string text = JoinLines(report);
    EXPECT_NE(text.find("The FidoNet policy, version 4, as the International Coordinator"),
              std::string::npos)
        << text;

    // kavro-srif, as binkd calls it, reads the same list.
    sys.config.log = "C:\\KAVRO\\SRIF.LOG";
    sys.config.extraLines.push_back("address 2:250/10");
    const BinkdCallResult b =
        CallThroughBinkd(sys, "UNPROTECTED", {{"FIDONET-POLICY4.TXT"}, {"opened-*"}});
    ASSERT_EQ(b.run.exitStatus, 0) << b.run.stderrText;
    ASSERT_EQ(b.responseList.size(), 3u) << ::testing::PrintToString(b.responseList);
    EXPECT_EQ(b.responseList[0], "+" + sys.dir().Path("C/Files/Opened/opened-long-name.zip"));
    EXPECT_EQ(b.responseList[1], "+" + sys.dir().Path("C/Files/Misc/fidonet-policy4.txt"));
}

// A long name is refused and admitted like the other files of its area, by
// the settings of the call, not those of the build: priv, secpriv, an entry
// of the area's barricade file and the barricade switch, each changed after
// the build, through kavro and kavro-srif.
TEST_F(KavroIndexLists, LongNamesFollowTheirAreaAtCallTime) {
    const std::string guarded = "C:\\FILES\\GUARDED\\";
    const std::string members = "C:\\FILES\\MEMBERS\\";
    const auto okay = [](const std::string& dir, const char* name) {
        return dir + name + " - Okay.";
    };
    const auto refused = [](const char* name) { return std::string(name) + " - Privelage."; };
    struct Step {
        const char* what;
        std::function<void()> change;
        std::string kind;  // U or S
        std::string sysopName;
        Lines requests;
        Lines results;
    };
    const Lines guardedFiles = {"GUARDED.ZIP", "GUARDED-LONG-NAME.ZIP"};
    const Lines memberFiles = {"MEMBER.ZIP", "MEMBERS-ONLY-ARCHIVE.ZIP"};
    const Step steps[] = {
        {"as built",
         [] {},
         "U",
         "Remote Sysop",
         guardedFiles,
         {okay(guarded, "GUARDED-LONG-NAME.ZIP"), okay(guarded, "GUARDED.ZIP")}},
        {"priv lowered",
         [&] { sys.config.priv = "LIMITED"; },
         "U",
         "Remote Sysop",
         guardedFiles,
         {refused("GUARDED-LONG-NAME.ZIP"), refused("GUARDED.ZIP")}},
        {"priv raised again",
         [&] { sys.config.priv = "NORMAL"; },
         "U",
         "Remote Sysop",
         guardedFiles,
         {okay(guarded, "GUARDED-LONG-NAME.ZIP"), okay(guarded, "GUARDED.ZIP")}},
        {"secpriv as built",
         [] {},
         "S",
         "Remote Sysop",
         memberFiles,
         {refused("MEMBERS-ONLY-ARCHIVE.ZIP"), refused("MEMBER.ZIP")}},
        {"secpriv raised",
         [&] { sys.config.secpriv = "EXTRA"; },
         "S",
         "Remote Sysop",
         memberFiles,
         {okay(members, "MEMBERS-ONLY-ARCHIVE.ZIP"), okay(members, "MEMBER.ZIP")}},
        {"secpriv lowered",
         [&] { sys.config.secpriv = "TWIT"; },
         "S",
         "Remote Sysop",
         guardedFiles,
         {refused("GUARDED-LONG-NAME.ZIP"), refused("GUARDED.ZIP")}},
        {"Bob before his entry",
         [&] { sys.config.secpriv = "NORMAL"; },
         "S",
         "Bob",
         memberFiles,
         {refused("MEMBERS-ONLY-ARCHIVE.ZIP"), refused("MEMBER.ZIP")}},
        {"barricade entry for Bob added",
         [&] {
             sys.dir().Write("C/Bbs/Members.bar",
                             BarricadeFileText({{"OPENSESAME", "extra"}, {"!Bob", "extra"}}));
         },
         "S",
         "Bob",
         memberFiles,
         {okay(members, "MEMBERS-ONLY-ARCHIVE.ZIP"), okay(members, "MEMBER.ZIP")}},
        {"barricade entry keeps Bob out",
         [] {},
         "S",
         "Bob",
         guardedFiles,
         {refused("GUARDED-LONG-NAME.ZIP"), refused("GUARDED.ZIP")}},
        {"barricade switched off",
         [&] { sys.config.barricade = false; },
         "S",
         "Bob",
         guardedFiles,
         {okay(guarded, "GUARDED-LONG-NAME.ZIP"), okay(guarded, "GUARDED.ZIP")}},
        {"barricade switched on",
         [&] { sys.config.barricade = true; },
         "S",
         "Bob",
         guardedFiles,
         {refused("GUARDED-LONG-NAME.ZIP"), refused("GUARDED.ZIP")}},
        {"barricade password",
         [] {},
         "U",
         "Remote Sysop",
         {"MEMBER.ZIP !opensesame", "MEMBERS-ONLY-ARCHIVE.ZIP !opensesame"},
         {okay(members, "MEMBERS-ONLY-ARCHIVE.ZIP"), okay(members, "MEMBER.ZIP")}},
    };
    for (const Step& step : steps) {
        step.change();
        sys.call.kind = step.kind;
        sys.call.sysopName = step.sysopName;
        const MailerResult r = Call(sys, step.requests);
        ASSERT_EQ(r.exitStatus, 0) << step.what << "\n" << r.console;
        EXPECT_EQ(ResultLines(r), step.results) << step.what;
    }

    // kavro-srif (its caller's operator is Ann) reads the same settings on
    // every call.
    sys.config.log = "C:\\KAVRO\\SRIF.LOG";
    sys.config.extraLines.push_back("address 2:250/10");
    const std::string memberLong = "+" + sys.dir().Path("C/Files/Members/members-only-archive.zip");
    sys.dir().Write("C/Bbs/Members.bar",
                    BarricadeFileText({{"OPENSESAME", "extra"}, {"!Ann", "extra"}}));
    BinkdCallResult b = CallThroughBinkd(sys, "PROTECTED", {{"MEMBERS-ONLY-ARCHIVE.ZIP"}});
    ASSERT_EQ(b.run.exitStatus, 0) << b.run.stderrText;
    EXPECT_EQ(b.responseList.front(), memberLong) << ::testing::PrintToString(b.responseList);
    sys.dir().Write("C/Bbs/Members.bar", BarricadeFileText({{"OPENSESAME", "extra"}}));
    b = CallThroughBinkd(sys, "PROTECTED", {{"MEMBERS-ONLY-ARCHIVE.ZIP"}});
    ASSERT_EQ(b.run.exitStatus, 0) << b.run.stderrText;
    EXPECT_EQ(b.results, Lines{"MEMBERS-ONLY-ARCHIVE.ZIP - Privelage."});
    EXPECT_EQ(b.responseList.size(), 1u) << ::testing::PrintToString(b.responseList);

    sys.config.priv = "LIMITED";
    b = CallThroughBinkd(sys, "UNPROTECTED", {{"guarded-long-name.zip"}, {"opened-long-name.zip"}});
    ASSERT_EQ(b.run.exitStatus, 0) << b.run.stderrText;
    // kavro-srif's log names the file found as it stands on disk.
    EXPECT_EQ(b.results, (Lines{sys.dir().Path("C/Files/Opened/opened-long-name.zip") + " - Okay.",
                                "GUARDED-LONG-NAME.ZIP - Privelage."}));
}

// ---- Rebuilding while kavro runs ----------------------------------------------

// The host file of a DOS path on drive C:, each component found without
// regard to case, as kavro finds it; "" when there is none.
std::string HostFileNoCase(const MailerSystem& sys, const std::string& dosPath) {
    namespace fs = std::filesystem;
    fs::path at = sys.dir().Path("C");
    std::string rest = dosPath.substr(3);  // after "C:\"
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t end = std::min(rest.find('\\', start), rest.size());
        const std::string part = rest.substr(start, end - start);
        bool found = false;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(at, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.size() == part.size() &&
                std::equal(name.begin(), name.end(), part.begin(), [](char a, char b) {
                    return std::toupper(static_cast<unsigned char>(a)) ==
                           std::toupper(static_cast<unsigned char>(b));
                })) {
                at /= name;
                found = true;
                break;
            }
        }
        if (!found) return "";
        start = end + 1;
    }
    return fs::is_regular_file(at) ? at.string() : "";
}

// kavro-index started in the background, its output in a file; stopped by
// its pid when the test ends early.
class BackgroundIndexer {
  public:
    BackgroundIndexer(const MailerSystem& sys, std::string outPath)
        : sys_(sys), outPath_(std::move(outPath)) {}
    ~BackgroundIndexer() { Stop(); }

    void Start() {
        std::vector<std::string> envText;
        for (const auto& [name, value] : sys_.Environment()) envText.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string cfg = sys_.paths.config;
        const char* argv[] = {kIndexBinary.c_str(), "-C", cfg.c_str(), nullptr};
        pid_ = fork();
        if (pid_ == 0) {
            const int fd = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(126);
            if (chdir(sys_.dir().root().c_str()) != 0) _exit(126);
            execve(argv[0], const_cast<char**>(argv), envp.data());
            _exit(127);
        }
        ASSERT_GT(pid_, 0);
    }

    // The exit status once it has ended, or nothing while it runs.
    std::optional<int> Poll() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    const MailerSystem& sys_;
    std::string outPath_;
    pid_t pid_ = -1;
};

TEST_F(KavroIndex, RebuildingUnderLoadNeverBreaksARun) {
    namespace fs = std::filesystem;
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < 600; ++i) {
        sys.dir().Write("C/Files/Misc/M" + std::to_string(i) + ".ZIP", "m");
    }
    // One whole run lays out the mailer's files; later runs only need the
    // request list.
    ASSERT_EQ(sys.Run(JoinLines({"MISC1.ZIP"})).exitStatus, 0);

    const std::string workHost = sys.HostPath(sys.paths.workDir);
    BackgroundIndexer indexer(sys, sys.dir().Path("indexer.out"));
    indexer.Start();
    int rebuilds = 0;
    int runs = 0;
    int added = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (rebuilds < 10 || runs < 30) {
        ASSERT_LT(Clock::now(), deadline) << "rebuilds " << rebuilds << ", runs " << runs;
        if (const std::optional<int> status = indexer.Poll()) {
            ASSERT_EQ(*status, 0) << sys.dir().Read("indexer.out");
            ++rebuilds;
            // The base changes between rebuilds: a file comes, an older one
            // goes, the descriptions are rewritten.
            sys.dir().Write("C/Files/Util/N" + std::to_string(added) + ".ZIP", "n");
            if (added >= 3)
                fs::remove(sys.dir().Path("C/Files/Util/N" + std::to_string(added - 3) + ".ZIP"));
            ++added;
            sys.dir().Write("C/Files/Util/FILES.BBS",
                            "UTIL1.ZIP Utility one, build " + std::to_string(added) + "\r\n");
            indexer.Start();
        }

        fs::remove(sys.HostPath(sys.paths.responseList));
        for (const auto& entry : fs::directory_iterator(workHost)) fs::remove(entry.path());
        sys.WriteFile(sys.paths.requestList, JoinLines({"N*", "UTIL1.ZIP", "M1?.ZIP"}));
        const ProcessResult r = RunKavroProcess(sys.Arguments(), workHost, sys.Environment());
        ++runs;
        ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
        const Lines rsp = SplitCrLf(sys.ReadFile(sys.paths.responseList));
        ASSERT_FALSE(rsp.empty());
        for (const std::string& line : rsp) {
            if (line[0] != '+') continue;
            EXPECT_NE(HostFileNoCase(sys, line.substr(1)), "")
                << "sent a file that is not there: " << line;
        }
    }
    indexer.Stop();
}

// A write that fails half-way (here: the file size limit) leaves every file
// of the previous base as it was and no new file behind.
TEST_F(KavroIndex, FailedWriteLeavesThePreviousBase) {
    namespace fs = std::filesystem;
    const std::string prlimit = "/usr/bin/prlimit";
    if (!fs::exists(prlimit)) GTEST_SKIP() << "no prlimit";
    const auto snapshot = [&] {
        std::map<std::string, std::string> files;
        for (const char* folder : {"C/MAX", "C/Max/Cat"}) {
            for (const auto& e : fs::recursive_directory_iterator(sys.dir().Path(folder))) {
                if (e.is_regular_file())
                    files[e.path().string()] =
                        sys.dir().Read(e.path().string().substr(sys.dir().root().size() + 1));
            }
        }
        return files;
    };
    const auto before = snapshot();
    for (int i = 0; i < 100; ++i)
        sys.dir().Write("C/Files/Util/X" + std::to_string(i) + ".ZIP", "x");

    const ProcessResult r =
        RunProcess(prlimit, {"--fsize=4000", kIndexBinary, "-C", sys.paths.config},
                   sys.dir().root(), sys.Environment());
    EXPECT_EQ(r.exitStatus, 1) << r.stderrText;
    EXPECT_NE(r.stderrText.find("File too large"), std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.find("kavro-index: nothing written; the previous file base stands\n"),
              std::string::npos)
        << r.stderrText;
    EXPECT_EQ(snapshot(), before);

    const ProcessResult again = RunIndexer(sys);
    EXPECT_EQ(again.exitStatus, 0) << again.stderrText;
    EXPECT_NE(snapshot(), before);
}

}  // namespace
// "newfiles DAYS PATH": the file list of the open areas cut to the files
// changed in the last DAYS days, served to callers through a magic name.
TEST(KavroIndexNewFiles, ListsTheFilesOfTheLastDaysAndIsServedAsAMagicName) {
    MailerSystem sys;
    LayOutDirectories(sys);
    ConfigureAreas(sys);
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    for (const char* f : {"C/Files/Misc/misc1.zip", "C/Files/Misc/Notes.txt",
                          "C/Files/Util/UTIL1.ZIP", "C/Files/Members/MEMBER.ZIP"}) {
        sys.dir().SetMtime(f, now - 40 * 86400);
    }
    sys.dir().SetMtime("C/Files/Util/util2.arj", now - 2 * 86400);
    sys.dir().SetMtime("C/Files/Members/MEMBER.ZIP", now - 86400);  // a closed area's
    sys.config.extraLines.insert(
        sys.config.extraLines.end(),
        {"newfiles 7 C:\\Lists\\NewFiles.txt", "magic NEWFILES C:\\Lists\\NewFiles.txt"});
    sys.dir().MakeDir("C/Lists");
    sys.env["TZ"] = "UTC";
    const ProcessResult built = RunIndexer(sys);
    ASSERT_EQ(built.exitStatus, 0) << built.stderrText;
    const Lines list = SplitCrLf(sys.dir().Read("C/Lists/NewFiles.txt"));
    ASSERT_EQ(list.size(), 5u) << sys.dir().Read("C/Lists/NewFiles.txt");
    EXPECT_EQ(list[0], "Util");
    EXPECT_EQ(list[2].substr(0, 23), "UTIL2.ARJ          5000");
    EXPECT_EQ(list[4], "1 files, 5000 bytes, in 1 areas");

    const MailerResult r = Call(sys, {"NEWFILES"});
    ASSERT_EQ(r.exitStatus, 0) << r.console;
    EXPECT_TRUE(Contains(r.ResponseLines(), "+C:\\LISTS\\NEWFILES.TXT")) << r.responseList;

    // The days are a number from 1 to 3650, the path one from the root.
    for (const char* line : {"newfiles 0 C:\\Max\\N.txt", "newfiles 3651 C:\\Max\\N.txt",
                             "newfiles week C:\\Max\\N.txt", "newfiles 7", "newfiles 7 N.txt"}) {
        MailerSystem bad;
        LayOutDirectories(bad);
        ConfigureAreas(bad);
        bad.config.extraLines.push_back(line);
        const ProcessResult refused = RunIndexer(bad);
        EXPECT_EQ(refused.exitStatus, 1) << line;
        EXPECT_NE(refused.stderrText.find("newfiles"), std::string::npos) << refused.stderrText;
    }
}

}  // namespace kavro::testing
