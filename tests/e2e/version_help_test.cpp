// "--version" and "--help" alone on the command line of each of the four
// programs: the answer on standard output, exit status 0, nothing written
// anywhere else. With anything beside them, each program's own option
// handling takes the command line as it always did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace kavro::testing {
namespace {

using Words = std::vector<std::string>;

struct Program {
    std::string name;
    std::string path;
};

std::vector<Program> Programs() {
    return {{"kavro", KavroBinary()},
            {"kavro-srif", KavroSrifBinary()},
            {"kavro-index", ProgramPath("KAVRO_INDEX_PROGRAM", KAVRO_INDEX_BINARY)},
            {"kavro-pkt", ProgramPath("KAVRO_PKT_PROGRAM", KAVRO_PKT_BINARY)},
            {"kavro-stats", ProgramPath("KAVRO_STATS_PROGRAM", KAVRO_STATS_BINARY)}};
}

TEST(VersionHelpTest, EachProgramAnswersBothWordsOnStandardOutput) {
    for (const Program& program : Programs()) {
        SCOPED_TRACE(program.name);
        TempDir dir;
        const ProcessResult version = RunProcess(program.path, {"--version"}, dir.root(), {});
        EXPECT_EQ(version.exitStatus, 0);
        EXPECT_EQ(version.stdoutText, program.name + " (KAVRO) " KAVRO_VERSION "\n");
        EXPECT_EQ(version.stderrText, "");

        const ProcessResult help = RunProcess(program.path, {"--help"}, dir.root(), {});
        EXPECT_EQ(help.exitStatus, 0);
        // The usage line names the program; the text ends its last line.
        EXPECT_NE(help.stdoutText.find("sage: " + program.name + " "), std::string::npos)
            << help.stdoutText;
        EXPECT_EQ(help.stdoutText.back(), '\n');
        EXPECT_EQ(help.stderrText, "");
        // No log, no response list, no scratch file.
        EXPECT_EQ(dir.List(), Words{});
    }
}

// kavro's own scanner sees every other command line: "--" words are not
// options to it, so without a -C the configuration file is "(null)".
TEST(VersionHelpTest, KavroScansEveryOtherCommandLineAsItAlwaysHas) {
    struct Case {
        Words args;
        std::string configShown;
    };
    const std::vector<Case> cases = {
        {{"--helpx"}, "(null)"},        {{"--versions"}, "(null)"},
        {{"--HELP"}, "(null)"},         {{"--help", "-C", "x"}, "X"},
        {{"--version", "x"}, "(null)"}, {{"-C", "--help"}, "--HELP"},
        {{"/help"}, "(null)"},          {{"-C", "--version"}, "--VERSION"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " ... (" + std::to_string(c.args.size()) + " words)");
        TempDir dir;
        const ProcessResult r = RunKavroProcess(c.args, dir.root(), {{"NO_COLOR", "1"}});
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.stdoutText, "");
        EXPECT_NE(r.stderrText.find("Error: Unable to open configuration file:\n       " +
                                    c.configShown + ".\n"),
                  std::string::npos)
            << r.stderrText;
        EXPECT_EQ(dir.List(), Words{});
    }
}

// The tools' parsers take the words with company as before: a wrong command
// line, told on standard error.
TEST(VersionHelpTest, ToolsRefuseTheWordsWithCompanyAsBefore) {
    struct Case {
        std::string program;
        std::string path;
        Words args;
        int status;
        std::string stderrHolds;
    };
    const std::string index = ProgramPath("KAVRO_INDEX_PROGRAM", KAVRO_INDEX_BINARY);
    const std::string pkt = ProgramPath("KAVRO_PKT_PROGRAM", KAVRO_PKT_BINARY);
    const std::vector<Case> cases = {
        {"kavro-srif", KavroSrifBinary(), {"--version", "x.srif"}, 1, "Usage: kavro-srif"},
        {"kavro-srif", KavroSrifBinary(), {"--help", "-C", "k.cfg"}, 1, "Usage: kavro-srif"},
        {"kavro-index", index, {"--version", "-C", "k.cfg"}, 1, "usage: kavro-index"},
        {"kavro-pkt", pkt, {"--version", "x.pkt"}, 2, "unknown option --version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " " + c.args.front());
        TempDir dir;
        const ProcessResult r = RunProcess(c.path, c.args, dir.root(), {});
        EXPECT_EQ(r.exitStatus, c.status);
        EXPECT_EQ(r.stdoutText, "");
        EXPECT_NE(r.stderrText.find(c.stderrHolds), std::string::npos) << r.stderrText;
    }
}

}  // namespace
}  // namespace kavro::testing
