// The configuration check: a configuration that uses every keyword and is
// right gives no problem; each trap of a table of bad ones is reported on
// its line with its severity; and the check writes nothing.
#include "indexer/config_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "fault_injection.h"
#include "formats/config_keywords.h"
#include "harness.h"

namespace kavro::indexer {
namespace {

using testing::TempDir;

// A small system whose configuration uses every keyword the programs know.
class CheckedSystem {
  public:
    // Lays out the folders and files that the lines below name, so that an untouched system passes
    // the check without even a warning. Each test builds its own CheckedSystem, spoils one or a
    // few lines, writes the file with WriteConfig and checks that.
    CheckedSystem() {
        // The folders base, log and out have to exist, because the check reports a folder that
        // cannot take files. The outputs in them, such as files.txt, newfiles.txt, kavro.log and
        // the quota file, are left out on purpose: their absence is no problem.
        dir_.MakeDir("base");
        dir_.MakeDir("log");
        dir_.MakeDir("out");
        dir_.MakeDir("files/pub");
        dir_.Write("etc/badfreq.txt", "Nothing found.\r\n");
        dir_.Write("etc/alias.lst", "FILES /srv/files.txt\n");
        dir_.Write("etc/secalias.lst", "FILES /srv/files.txt\n");
        dir_.Write("etc/passwords", "SECRET.ZIP word\n");
        dir_.Write("etc/pub.bar", "word NORMAL\n");
        dir_.Write("nodes/NODELIST.Z01", "list");
        // A base kavro-index has built before.
        dir_.Write("base/maxfiles.idx", "");
        // Empty files are enough here. Were one of these three missing, the check would warn that
        // it is not there yet, as BeforeTheFirstBuildTheBaseIsToCome shows.
        dir_.Write("base/area.dat", "");
        dir_.Write("base/longnames.lst", "");
        lines = {
            "; a sysop's configuration",
            "index $/base/maxfiles.idx",
            "areas $/base/area.dat",
            "catalogues $/base/cat",
            "longnames $/base/longnames.lst",
            "filelist $/base/files.txt",
            "log $/log/kavro.log",
            "badfreq $/etc/badfreq.txt",
            "describe",
            "barricade",
            "priv NORMAL",
            "secpriv WORTHY",
            "wildcards 32",
            "address 2:250/10",
            "alias $/etc/alias.lst",
            "secalias $/etc/secalias.lst",
            "passwords $/etc/passwords",
            "packets $/out",
            "filelimit 10",
            "kbytelimit 2000",
            "timelimit 30",
            "onefile",
            "magic NODELIST $/nodes/NODELIST.Z??",
            "node 2:250/* priv WORTHY filelimit 5 dayfiles 20 daykbytes 10000",
            "quota $/log/quota",
            "filearea 1 $/files/pub NORMAL $/etc/pub.bar",
            "newfiles 14 $/base/newfiles.txt",
            "resultlines 50",
        };
    }

    // "$" in a line stands for the system's folder.
    std::string Expand(std::string line) const {
        // Replaces every "$", so a line with two paths such as filearea works: with the root
        // /tmp/x, "$/files/pub NORMAL $/etc/pub.bar" becomes "/tmp/x/files/pub NORMAL
        // /tmp/x/etc/pub.bar". The search starts again from the front each time, so the root
        // itself must hold no "$".
        for (std::size_t at; (at = line.find('$')) != std::string::npos;)
            line.replace(at, 1, dir_.root());
        return line;
    }

    // Writes the lines as they stand now, so it has to be called again after each change to them.
    // The file goes into the system's root and not into base, which keeps it out of the listing of
    // base that one test compares.
    std::string WriteConfig() const {
        std::string text;
        for (const std::string& line : lines) text += Expand(line) + "\r\n";
        dir_.Write("kavro.cfg", text);
        return dir_.Path("kavro.cfg");
    }

    // The number of the line that starts with a keyword.
    int LineOf(const std::string& keyword) const {
        // The first match wins. The blank after the keyword keeps a longer word from matching, so
        // "onefile" does not find "onefiles", and the start at column 0 keeps "priv" from finding
        // "secpriv". The comparison with the whole line finds keywords without a value, and also
        // lets a caller pick out the second of two passwords lines by its full text.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind(keyword + " ", 0) == 0 || lines[i] == keyword)
                return static_cast<int>(i) + 1;
        }
        // 0 means not found, which no real line can be, as the count starts at 1.
        return 0;
    }

    // Replaces the line of a keyword; an empty replacement removes it.
    void Replace(const std::string& keyword, const std::string& replacement) {
        const int line = LineOf(keyword);
        // A fatal assertion leaves only this function: the test is marked as failed but its body
        // runs on with the lines unchanged.
        ASSERT_NE(line, 0) << keyword;
        if (replacement.empty()) {
            lines.erase(lines.begin() + line - 1);
        } else {
            lines[line - 1] = replacement;
        }
    }

    const TempDir& dir() const { return dir_; }
    // Held with "$" unexpanded, and LineOf compares against that form. Entry i is line i + 1 of
    // the written file. Tests may also append to it directly.
    std::vector<std::string> lines;

  private:
    TempDir dir_;
};

// Joins the problems into text for failure messages, in the same form as the lines of the report:
// place, severity, programs, text. It gives an empty string when there are none.
std::string Shown(const std::vector<ConfigProblem>& problems) {
    std::string text;
    for (const ConfigProblem& p : problems) {
        text += p.where + (p.severity == Severity::Error ? ": error: " : ": warning: ") +
                p.programs + ": " + p.text + "\n";
    }
    return text;
}

TEST(ConfigCheck, ARightConfigurationOfEveryKeywordHasNoProblem) {
    CheckedSystem sys;
    std::set<std::string> used;
    // The first word of each line, or the whole line where no blank follows, as with "describe".
    // The comment line adds a harmless ";", since only the known keywords are looked up in the
    // set.
    for (const std::string& line : sys.lines) used.insert(line.substr(0, line.find(' ')));
    for (const formats::ConfigKeyword& keyword : formats::kConfigKeywords) {
        EXPECT_EQ(used.count(std::string(keyword.name)), 1u) << keyword.name;
    }
    // Covers the other direction: a line with an unknown keyword would not show in the loop above,
    // but it would be a problem here.
    const std::vector<ConfigProblem> problems = CheckConfiguration(sys.WriteConfig());
    EXPECT_TRUE(problems.empty()) << Shown(problems);
}

// One row of the table: a single change to a right system and the problem it must bring. The
// changed line need not be the one reported: with quota removed, the fault is told at the node
// line, which asks for a daily quota. Several rows overwrite onefile merely to gain a place for a
// line of their own.
struct BadCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits only, as GoogleTest requires.
    const char* name;
    std::string keyword;      // the line to replace
    std::string replacement;  // "$" for the system's folder; empty: the line goes
    // Looked up with LineOf after the replacement, so it must fit the new line: "descibe", not
    // "describe". Where two lines share a keyword it is the full text, with "$" unexpanded.
    std::string locatedAt;    // keyword of the line reported; empty: the whole file
    Severity severity;
    std::string says;  // part of the problem's text
};

class BadConfigurations : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadConfigurations, AreReportedOnTheirLine) {
    const BadCase& c = GetParam();
    CheckedSystem sys;
    sys.Replace(c.keyword, c.replacement);
    const std::string path = sys.WriteConfig();
    // Worked out only after Replace, since a removed line shifts the numbers of those below it.
    const std::string where =
        c.locatedAt.empty() ? path : path + ":" + std::to_string(sys.LineOf(c.locatedAt));
    const std::vector<ConfigProblem> problems = CheckConfiguration(path);
    const auto found = std::find_if(problems.begin(), problems.end(), [&](const ConfigProblem& p) {
        // The place and the severity must match exactly, the text only in part. The expected part
        // is expanded first because the messages show real paths, not "$".
        return p.where == where && p.severity == c.severity &&
               p.text.find(sys.Expand(c.says)) != std::string::npos;
    });
    EXPECT_NE(found, problems.end()) << "expected at " << where << ": " << c.says << "\n"
                                     << Shown(problems);
    // Every problem lies on the line that was changed or in the file as a
    // whole: no right line is blamed.
    for (const ConfigProblem& p : problems) {
        EXPECT_TRUE(p.where == path || p.where == where) << Shown(problems);
    }
}

constexpr Severity kError = Severity::Error;
constexpr Severity kWarning = Severity::Warning;

INSTANTIATE_TEST_SUITE_P(
    Table, BadConfigurations,
    ::testing::Values(
        BadCase{"MisspeltKeywordNamesTheNearest", "describe", "descibe", "descibe", kError,
                "unknown keyword \"descibe\", passed over by every program (nearest known: "
                "\"describe\")"},
        BadCase{"BarricadeFileWithoutTheSwitch", "barricade", "", "filearea", kWarning,
                "barricade file $/etc/pub.bar of area 1 is never read: the barricade keyword is "
                "missing"},
        BadCase{"NoSecpriv", "secpriv", "", "", kWarning,
                "no secpriv line: a caller with a password gets level 0"},
        BadCase{"SecprivBelowPriv", "secpriv", "secpriv LIMITED", "secpriv", kWarning,
                "secpriv LIMITED is below priv NORMAL"},
        BadCase{"RelativeAliasList", "alias", "alias etc/alias.lst", "alias", kWarning,
                "alias etc/alias.lst is relative"},
        BadCase{"MissingAliasList", "alias", "alias $/etc/none.lst", "alias", kError,
                "alias $/etc/none.lst cannot be read: No such file or directory"},
        BadCase{"PasswordsFileIsAFolder", "passwords", "passwords $/etc", "passwords", kError,
                "passwords $/etc cannot be read: Is a directory"},
        BadCase{"MissingAppendText", "badfreq", "badfreq $/etc/none.txt", "badfreq", kError,
                "badfreq $/etc/none.txt cannot be read"},
        BadCase{"MissingBarricadeFile", "filearea", "filearea 1 $/files/pub NORMAL $/etc/no.bar",
                "filearea", kError,
                "cannot read barricade file $/etc/no.bar: No such file or directory"},
        BadCase{"MagicMatchingNothing", "magic", "magic NODELIST $/nodes/NODEDIFF.A??", "magic",
                kWarning, "magic NODELIST $/nodes/NODEDIFF.A?? matches no regular file now"},
        BadCase{"MagicNamingAFolder", "magic", "magic NODELIST $/nodes", "magic", kWarning,
                "names no regular file now"},
        BadCase{"MagicWildcardInAFolder", "magic", "magic NODELIST $/no?es/NODELIST.Z01", "magic",
                kError, "wildcards stand only in the last component"},
        BadCase{"MagicWithoutPath", "magic", "magic NODELIST", "magic", kError,
                "magic NODELIST needs a path"},
        BadCase{"MissingPacketsFolder", "packets", "packets $/nothere", "packets", kError,
                "packets $/nothere cannot take files: No such file or directory"},
        BadCase{"PacketsFolderIsAFile", "packets", "packets $/etc/passwords", "packets", kError,
                "cannot take files: Not a directory"},
        BadCase{"CataloguesWithoutParent", "catalogues", "catalogues $/none/cat", "catalogues",
                kError, "catalogues $/none/cat: the folder above it $/none cannot take files"},
        BadCase{"LogFolderMissing", "log", "log $/none/kavro.log", "log", kError,
                "log $/none/kavro.log: the folder $/none cannot take files"},
        BadCase{"IndexFolderMissing", "index", "index $/none/maxfiles.idx", "index", kError,
                "cannot take files: No such file or directory"},
        BadCase{"NoAddress", "address", "", "", kError,
                "no address line: kavro-srif answers no call"},
        BadCase{"AddressWithoutNode", "address", "address 2:250", "address", kError,
                "address 2:250 is not zone:net/node[.point]"},
        BadCase{"LimitInWords", "filelimit", "filelimit ten", "filelimit", kError,
                "filelimit ten is not a number of digits only"},
        BadCase{"UnknownPrivilegeName", "priv", "priv NORMALL", "priv", kError,
                "priv NORMALL is no privilege name"},
        BadCase{"KeywordWithoutValue", "wildcards", "wildcards", "wildcards", kError,
                "wildcards needs a value"},
        BadCase{"RelativeFileAreaAsKavroIndexSaysIt", "filearea", "filearea 1 files/pub NORMAL",
                "filearea", kError, "directory files/pub is relative"},
        BadCase{"FileGivenTwice", "onefile", "passwords $/etc/alias.lst",
                "passwords $/etc/alias.lst", kWarning,
                "passwords given again; the first, on line 17, counts"},
        BadCase{"NodeRuleThatDoesNotRead", "node", "node 2:250/* priv NORMALL", "node", kError,
                "node 2:250/*: the rule does not read"},
        BadCase{"DailyQuotaWithoutItsFile", "quota", "", "node", kError,
                "a daily quota needs the quota line"},
        BadCase{"LineTooLongForTheReaders", "onefile", "onefile " + std::string(140, 'x'),
                "onefile", kError, "line longer than 127 characters"},
        BadCase{"PrivBeyondTheField", "priv", "priv 65546", "priv", kError,
                "priv 65546 is beyond 32767, the highest level: the file is refused"},
        BadCase{"SecprivBeyondTheField", "secpriv", "secpriv 40000", "secpriv", kError,
                "secpriv 40000 is beyond 32767"},
        BadCase{"AddressWithZoneZero", "address", "address 0:250/1", "address", kError,
                "address 0:250/1 is not zone:net/node[.point][@domain] with parts up to 65535"},
        BadCase{"PacketsOnADrive", "packets", "packets C:\\OUT", "packets", kError,
                "kavro-srif takes a host path here"},
        // kavro reads the word as the log's name: no comment, no missing value.
        BadCase{"LogWithATrailingNote", "log", "log ;trailing", "log", kWarning,
                "log ;trailing: a word starting with \";\" after the keyword is read as the value"},
        BadCase{"MagicWithATrailingNote", "magic", "magic NODELIST ; the newest", "magic", kWarning,
                "magic NODELIST ;: a word starting with \";\" after the name is read as "
                "the path"},
        BadCase{"MissingAreaFolderWithTheReason", "filearea", "filearea 1 $/files/pbu NORMAL",
                "filearea", kError, "cannot read directory $/files/pbu: No such file or directory"},
        BadCase{"NoIndexLine", "index", "", "", kError,
                "no index line: every call fails (\"Unable to open index file\")"},
        BadCase{"IndexNotBuiltYet", "onefile", "index $/base/none.idx", "index $/base/none.idx",
                kWarning, "index given again"},
        BadCase{"LimitHeldAtTheField", "filelimit", "filelimit 300", "filelimit", kWarning,
                "filelimit 300 is held at 255, the field's largest"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// The report's form: one line per problem, "FILE:LINE: error: ...", then the
// summary; the exit status says whether any is an error. Nothing is made:
// not even the catalogues folder kavro-index would make.
TEST(ConfigCheck, ReportsLineByLineAndWritesNothing) {
    CheckedSystem sys;
    sys.Replace("onefile", "onefiles");
    const std::string path = sys.WriteConfig();
    const std::vector<std::string> before = sys.dir().List("base");

    // The report is written to a stream, so a temporary file catches it to be read back.
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(RunConfigCheck(path, out), 1);
    // The stream has just been written; the C library asks for a repositioning before it may be
    // read, and the reading has to start at the beginning anyway.
    std::rewind(out);
    std::string text;
    // The character is kept in an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
    std::fclose(out);
    EXPECT_EQ(
        text,
        path + ":" + std::to_string(sys.LineOf("onefiles")) +
            ": error: every program: unknown keyword \"onefiles\", passed over by every program "
            "(nearest known: \"onefile\")\n"
            "kavro-index: " +
            path + ": 1 error(s), 0 warning(s)\n");
    EXPECT_EQ(sys.dir().List("base"), before);

    // With the keyword put back the same system has to give status 0, which shows that the 1 above
    // came from the misspelling alone.
    sys.Replace("onefiles", "onefile");
    out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(RunConfigCheck(sys.WriteConfig(), out), 0);
    std::fclose(out);
}

TEST(ConfigCheck, WarningsAloneGiveSuccess) {
    CheckedSystem sys;
    sys.Replace("secpriv", "");
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(RunConfigCheck(sys.WriteConfig(), out), 0);
    std::fclose(out);
}

TEST(ConfigCheck, AConfigurationThatCannotBeOpenedIsTheOneError) {
    TempDir dir;
    const std::vector<ConfigProblem> problems = CheckConfiguration(dir.Path("none.cfg"));
    // Exactly one: a file that was never opened must not also be blamed for lacking its index or
    // address line. The assertion is fatal because the next lines read the first element.
    ASSERT_EQ(problems.size(), 1u) << Shown(problems);
    EXPECT_EQ(problems[0].severity, Severity::Error);
    EXPECT_NE(problems[0].text.find("cannot open the configuration file"), std::string::npos);
}

// A FrontDoor system with a Maximus file base uses kavro alone: neither
// kavro-index's required lines nor kavro-srif's address are errors there.
TEST(ConfigCheck, AFileForKavroAloneAsksNothingOfTheOtherPrograms) {
    TempDir dir;
    // Both files exist and both levels are given, so neither a base still to be built nor a
    // missing secpriv adds a warning to the one expected below.
    dir.Write("max/maxfiles.idx", "");
    dir.Write("max/area.dat", "");
    dir.Write("kavro.cfg", "index " + dir.Path("max/maxfiles.idx") + "\r\nareas " +
                               dir.Path("max/area.dat") + "\r\nlog " + dir.Path("kavro.log") +
                               "\r\npriv NORMAL\r\nsecpriv WORTHY\r\n");
    const std::vector<ConfigProblem> problems = CheckConfiguration(dir.Path("kavro.cfg"));
    ASSERT_EQ(problems.size(), 1u) << Shown(problems);
    // The same text is an error in the NoAddress row, where the configuration uses every keyword.
    // Only the severity changes with what the file is used for.
    EXPECT_EQ(problems[0].severity, Severity::Warning);
    EXPECT_EQ(problems[0].text, "no address line: kavro-srif answers no call");
}

// The levels and the barricade switch come from the file: every program
// refuses one it could not read to its end, and so the check.
TEST(ConfigCheck, AFileNotReadWholeIsAnErrorForEveryProgram) {
    CheckedSystem sys;
    const std::string path = sys.WriteConfig();
    // Set after the file has been written, and cleared straight after the check, before any
    // expectation, so that the fault touches only this one reading.
    InjectFault({"kavro.cfg", 200});
    const std::vector<ConfigProblem> problems = CheckConfiguration(path);
    ClearFault();
    // Searches instead of counting, since lines lost with the unread rest may bring problems of
    // their own. The text is compared only at its start, because the cause follows the colon.
    const auto found = std::find_if(problems.begin(), problems.end(), [&](const ConfigProblem& p) {
        return p.where == path && p.severity == Severity::Error && p.programs == "every program" &&
               p.text.rfind("cannot read the configuration file whole: ", 0) == 0;
    });
    EXPECT_NE(found, problems.end()) << Shown(problems);
}

// The base kavro-index writes, before the first build: its files are not
// there yet, and a magic name for the file list is no fault.
TEST(ConfigCheck, BeforeTheFirstBuildTheBaseIsToCome) {
    CheckedSystem sys;
    for (const char* file : {"base/maxfiles.idx", "base/area.dat", "base/longnames.lst"})
        std::remove(sys.dir().Path(file).c_str());
    // Points at the same path as the filelist line, and that file does not exist. Any other magic
    // name without a file gives a warning, as the table shows.
    sys.lines.push_back("magic FILES $/base/files.txt");
    const std::vector<ConfigProblem> problems = CheckConfiguration(sys.WriteConfig());
    // Three, one for each removed file. A fourth would mean that the magic name had been reported
    // after all.
    ASSERT_EQ(problems.size(), 3u) << Shown(problems);
    for (const ConfigProblem& p : problems) {
        EXPECT_EQ(p.severity, Severity::Warning) << Shown(problems);
        EXPECT_NE(p.text.find("is not there yet"), std::string::npos) << Shown(problems);
    }
}

// Who runs the check: the mailer's user is not asked to write the base,
// the indexing user not to read what only the mailer reads.
TEST(ConfigCheck, EachRoleJudgesItsOwnFiles) {
    CheckedSystem sys;
    // Three faults at once, one in a file that kavro-index writes and two in files it does not
    // read. Each role then has to pick its own out of the same configuration.
    sys.Replace("index", "index $/none/maxfiles.idx");
    sys.Replace("passwords", "passwords $/etc/none");
    sys.Replace("badfreq", "badfreq $/etc/none.txt");
    const std::string path = sys.WriteConfig();
    // Collects who is concerned by the errors under a given role. Warnings are passed over, and
    // several errors for the same programs count once.
    const auto programs = [&](CheckRole role) {
        std::set<std::string> seen;
        for (const ConfigProblem& p : CheckConfiguration(path, role))
            if (p.severity == Severity::Error) seen.insert(p.programs);
        return seen;
    };
    EXPECT_EQ(programs(CheckRole::Mailer),
              (std::set<std::string>{"kavro, kavro-srif", "kavro-srif"}));
    EXPECT_EQ(programs(CheckRole::Indexer), (std::set<std::string>{"kavro-index"}))
        << Shown(CheckConfiguration(path, CheckRole::Indexer));
    // The check for every role gives the two sets above taken together.
    EXPECT_EQ(programs(CheckRole::Every),
              (std::set<std::string>{"kavro, kavro-srif", "kavro-srif", "kavro-index"}));
}

// As the mailer's user, an area folder that cannot be reached is told for
// kavro: its files would be sent as missing.
TEST(ConfigCheck, TheMailersUserMustReachTheAreas) {
    CheckedSystem sys;
    sys.Replace("filearea", "filearea 1 $/files/gone NORMAL $/etc/pub.bar");
    const std::vector<ConfigProblem> problems =
        CheckConfiguration(sys.WriteConfig(), CheckRole::Mailer);
    // A single problem, told for the programs that send the files. Without the mailer's role the
    // same kind of fault is worded as a directory that cannot be read, as in the table's
    // MissingAreaFolderWithTheReason.
    ASSERT_EQ(problems.size(), 1u) << Shown(problems);
    EXPECT_EQ(problems[0].programs, "kavro, kavro-srif");
    EXPECT_EQ(problems[0].text, "directory " + sys.Expand("$/files/gone") +
                                    " cannot be reached: No such file or directory; its files "
                                    "are sent as missing");
}

// A drive's root is a folder kavro-index writes into.
TEST(ConfigCheck, ADrivesRootTakesTheBase) {
    CheckedSystem sys;
    const std::string drive = sys.dir().Path("drive");
    sys.dir().MakeDir("drive");
    // Written under the names the drive paths below use, so that the check finds a base already
    // built and has nothing to warn about.
    sys.dir().Write("drive/MAXFILES.IDX", "");
    sys.dir().Write("drive/AREA.DAT", "");
    // Maps drive Q: to the folder for as long as the check runs. It is unset before the
    // expectation, so later tests in the process do not see the drive.
    setenv("KAVRO_DRIVE_Q", drive.c_str(), 1);
    sys.Replace("index", "index Q:\\MAXFILES.IDX");
    sys.Replace("areas", "areas Q:\\AREA.DAT");
    // The folder above Q:\CAT is the drive's root itself, with no folder name between. CAT does
    // not exist, which is no problem as long as that root can take files.
    sys.Replace("catalogues", "catalogues Q:\\CAT");
    const std::vector<ConfigProblem> problems = CheckConfiguration(sys.WriteConfig());
    unsetenv("KAVRO_DRIVE_Q");
    EXPECT_TRUE(problems.empty()) << Shown(problems);
}

TEST(ConfigCheck, NearestKeyword) {
    // One kind of slip each: two letters swapped, a letter too many in capitals, a wrong letter
    // and a letter left out. The answer comes in lower case whatever the case of the input, and
    // SECPRIVE must give secpriv and not the shorter priv.
    EXPECT_EQ(NearestKeyword("idnex"), "index");
    EXPECT_EQ(NearestKeyword("SECPRIVE"), "secpriv");
    EXPECT_EQ(NearestKeyword("filearia"), "filearea");
    EXPECT_EQ(NearestKeyword("pakets"), "packets");
}

}  // namespace
}  // namespace kavro::indexer
