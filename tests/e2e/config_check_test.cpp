// kavro-index --check run as a sysop runs it, on the configuration of a
// FrontDoor system on drive C: (DOS paths, as kavro reads them): the
// problems on standard output, one line each, the exit status, and nothing
// written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_file_writer.h"
#include "harness.h"
#include "mailer.h"

namespace kavro::testing {

using namespace formats;
namespace {

using Lines = std::vector<std::string>;

// Writes the configuration file anew from sys.config on every call, so a test makes its changes to
// sys.config before calling this. The check itself sees only the file.
ProcessResult RunCheck(const MailerSystem& sys) {
    sys.WriteFile(sys.paths.config, ConfigFileText(sys.config));
    return RunProcess(KAVRO_INDEX_BINARY, {"--check", "-C", sys.paths.config}, sys.dir().root(),
                      sys.Environment());
}

// Every line the check prints, split at LF.
Lines Output(const ProcessResult& r) {
    return SplitLf(r.stdoutText);
}

// Lays out a system in which the check finds nothing wrong. Each test adds its own faults to the
// configuration, so whatever the check then reports comes from that test's lines.
class ConfigCheckRun : public ::testing::Test {
  protected:
    ConfigCheckRun() {
        sys.WriteFile("C:\\NODES\\NODELIST.Z01", "list");
        sys.dir().MakeDir(DriveCRel("C:\\OUT"));
        sys.dir().MakeDir(DriveCRel("C:\\MAX\\FILES\\"));
        sys.config.log = "C:\\KAVRO\\KAVRO.LOG";
        sys.config.priv = "NORMAL";
        sys.config.secpriv = "WORTHY";
        sys.config.magic = {{"NODELIST", "C:\\NODES\\NODELIST.Z??"}};
        // The packets folder is given as a host path, the others as DOS paths. C:\MAX\CATS is not
        // made here, while its parent C:\MAX is; the sound case passes with it like that.
        sys.config.extraLines = {"address 2:250/10", "packets " + sys.HostPath("C:\\OUT"),
                                 "catalogues C:\\MAX\\CATS", "filearea 0 C:\\MAX\\FILES NORMAL"};
    }

    MailerSystem sys;
};

TEST_F(ConfigCheckRun, ARightConfigurationPassesAndNothingIsWritten) {
    // Taken before the run, so that an index, areas file or catalogue folder left in C:\MAX by the
    // check would show up as a difference.
    const Lines before = sys.dir().List(DriveCRel("C:\\MAX"));
    const ProcessResult r = RunCheck(sys);
    EXPECT_EQ(r.exitStatus, 0) << r.stdoutText;
    EXPECT_EQ(Output(r), Lines{"kavro-index: " + sys.paths.config + ": no problems found"});
    EXPECT_EQ(r.stderrText, "");
    EXPECT_EQ(sys.dir().List(DriveCRel("C:\\MAX")), before);
    EXPECT_FALSE(sys.Exists("C:\\KAVRO\\KAVRO.LOG"));
}

TEST_F(ConfigCheckRun, EveryProblemIsALineWithItsPlace) {
    // With the barricade keyword off, the one filearea line below gives two problems: a warning
    // for the programs that never read NONE.BAR, and an error for kavro-index, which cannot read
    // it.
    sys.config.barricade = false;
    sys.config.extraLines.push_back("filearea 1 C:\\MAX\\FILES NORMAL C:\\MAX\\NONE.BAR");
    sys.config.extraLines.push_back("onefiel");
    // The folder holds only NODELIST.Z01, so this pattern matches nothing. That counts as a
    // warning, not an error.
    sys.config.magic = {{"NODELIST", "C:\\NODES\\NODEDIFF.A??"}};
    const ProcessResult r = RunCheck(sys);
    EXPECT_EQ(r.exitStatus, 1) << r.stdoutText;
    // Each problem's line, as found in the text the writer made.
    const std::string cfg = sys.paths.config;
    const Lines text = SplitCrLf(ConfigFileText(sys.config));
    // Gives the place as the check prints it, file and line counted from 1: a match at index 4
    // becomes ":5". The first line with the prefix wins, so the prefix must be long enough to tell
    // "filearea 1" from the fixture's "filearea 0".
    auto lineOf = [&](const std::string& start) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i].rfind(start, 0) == 0) return cfg + ":" + std::to_string(i + 1);
        }
        // No such line: the odd place makes the comparison below fail visibly.
        return cfg + ":?";
    };
    // The whole output is compared, so the order of the problems and the closing totals count too.
    EXPECT_EQ(
        Output(r),
        (Lines{
            lineOf("magic") + ": warning: kavro, kavro-srif: magic NODELIST "
                              "C:\\NODES\\NODEDIFF.A?? matches no regular "
                              "file now",
            lineOf("filearea 1") + ": warning: kavro, kavro-srif: barricade file C:\\MAX\\NONE.BAR "
                                   "of area 1 is never read: the "
                                   "barricade keyword is missing",
            lineOf("filearea 1") +
                ": error: kavro-index: cannot read barricade file C:\\MAX\\NONE.BAR: No "
                "such file or directory",
            lineOf("onefiel") +
                ": error: every program: unknown keyword \"onefiel\", passed over by every program "
                "(nearest known: \"onefile\")",
            "kavro-index: " + cfg + ": 2 error(s), 2 warning(s)"}));
}

// The role names whose files are judged: the mailer's user is not asked to
// write the base, and one role at a time.
TEST_F(ConfigCheckRun, EachRoleIsCheckedByItsOwnUser) {
    // C:\NONE is never made, so the file list cannot be written there. Only the indexing role has
    // to write it.
    sys.config.extraLines.push_back("filelist C:\\NONE\\FILES.TXT");
    // Written once here, since the runs below differ only in their options.
    sys.WriteFile(sys.paths.config, ConfigFileText(sys.config));
    const auto check = [&](const std::string& option) {
        return RunProcess(KAVRO_INDEX_BINARY, {option, "-C", sys.paths.config}, sys.dir().root(),
                          sys.Environment());
    };
    const ProcessResult every = check("--check");
    EXPECT_EQ(every.exitStatus, 1) << every.stdoutText;
    EXPECT_NE(every.stdoutText.find(": error: kavro-index: filelist C:\\NONE\\FILES.TXT: the "
                                    "folder C:\\NONE cannot take files: No such file or directory"),
              std::string::npos)
        << every.stdoutText;
    const ProcessResult mailer = check("--check-mailer");
    EXPECT_EQ(mailer.exitStatus, 0) << mailer.stdoutText;
    const ProcessResult indexer = check("--check-indexer");
    EXPECT_EQ(indexer.exitStatus, 1) << indexer.stdoutText;
    // Exit status 1 also stands for errors found, so the empty standard output and the usage text
    // on standard error are what show that the options were refused.
    const ProcessResult both =
        RunProcess(KAVRO_INDEX_BINARY, {"--check", "--check-mailer", "-C", sys.paths.config},
                   sys.dir().root(), sys.Environment());
    EXPECT_EQ(both.exitStatus, 1);
    EXPECT_EQ(both.stdoutText, "");
    EXPECT_NE(both.stderrText.find("usage: kavro-index"), std::string::npos) << both.stderrText;
}

}  // namespace
}  // namespace kavro::testing
