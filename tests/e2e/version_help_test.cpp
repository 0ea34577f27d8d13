// "--version" and "--help" alone on the command line of each of the four
// programs: the answer on standard output, exit status 0, nothing written
// anywhere else. With anything beside them, each program's own option
// handling takes the command line as it always did.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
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
// line, told on standard error, naming what was wrong before the usage.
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
        {"kavro-srif",
         KavroSrifBinary(),
         {"--version", "x.srif"},
         1,
         "kavro-srif: unknown option --version\nUsage: kavro-srif"},
        {"kavro-srif",
         KavroSrifBinary(),
         {"--help", "-C", "k.cfg"},
         1,
         "kavro-srif: unknown option --help\nUsage: kavro-srif"},
        {"kavro-srif",
         KavroSrifBinary(),
         {"-C", "k.cfg"},
         1,
         "kavro-srif: no SRIF file named\nUsage: kavro-srif"},
        {"kavro-srif",
         KavroSrifBinary(),
         {"-Ck.cfg", "-X", "x.srif"},
         1,
         "kavro-srif: unknown option -X\nUsage: kavro-srif"},
        {"kavro-index",
         index,
         {"--version", "-C", "k.cfg"},
         1,
         "kavro-index: unknown option --version\nusage: kavro-index"},
        {"kavro-index",
         index,
         {"-C", "k.cfg", "-C"},
         1,
         "kavro-index: option -C needs a value\nusage: kavro-index"},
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

std::string SourceFile(const std::string& name) {
    std::ifstream in(std::string(KAVRO_SOURCE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using ValueWords = std::map<char, std::string>;

// Adds letter and value word; a letter met with two words fails.
void Note(ValueWords& words, char letter, const std::string& word, const std::string& where) {
    const auto [at, added] = words.emplace(letter, word);
    EXPECT_TRUE(added || at->second == word)
        << where << ": -" << letter << " is \"" << at->second << "\" and \"" << word << "\"";
}

// The value words of --help: its usage lines, and its option lines.
void HelpWords(const std::string& help, ValueWords& usage, ValueWords& options) {
    static const std::regex optionLine(R"(^  -([A-Z]) ([a-z][a-z-]*) )");
    static const std::regex usageWord(R"(-([A-Z]) ([a-z][a-z-]*)\b)");
    std::istringstream lines(help);
    bool inUsage = false;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        inUsage = line.rfind("Usage:", 0) == 0 || (inUsage && line.rfind("   ", 0) == 0);
        if (std::regex_search(line, m, optionLine)) {
            Note(options, m[1].str()[0], m[2], "--help's option lines");
        } else if (inUsage) {
            for (std::sregex_iterator w(line.begin(), line.end(), usageWord), end; w != end; ++w)
                Note(usage, (*w)[1].str()[0], (*w)[2], "--help's usage");
        }
    }
}

// The value words of a manual page: ".BI \-X " word"" and ".RB [ \-X" with
// ".IR word ]" on the next line.
ValueWords PageWords(const std::string& page) {
    static const std::regex bold(R"(^\.BI \\-([A-Z]) " ([a-z][a-z-]*)\"$)");
    static const std::regex bracket(R"(^\.RB \[ \\-([A-Z])$)");
    static const std::regex italic(R"(^\.IR ([a-z][a-z-]*) \]$)");
    ValueWords words;
    std::istringstream lines(page);
    char pending = 0;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (pending != 0 && std::regex_match(line, m, italic)) Note(words, pending, m[1], "page");
        pending = 0;
        if (std::regex_match(line, m, bold)) Note(words, m[1].str()[0], m[2], "page");
        if (std::regex_match(line, m, bracket)) pending = m[1].str()[0];
    }
    return words;
}

// What --help, the manual page and the README say of the options agrees:
// one value word per letter, and -L told as the programs keep it (it wins
// over the configuration file's log line).
TEST(VersionHelpTest, HelpPageAndReadmeTellTheOptionsAlike) {
    const std::string readme = SourceFile("README.md");
    EXPECT_NE(readme.find("| `-L` | the log file (wins over the configuration file's `log`) |"),
              std::string::npos);
    for (const Program& program : Programs()) {
        if (program.name != "kavro" && program.name != "kavro-srif") continue;
        SCOPED_TRACE(program.name);
        TempDir dir;
        const std::string help = RunProcess(program.path, {"--help"}, dir.root(), {}).stdoutText;
        ValueWords usage, options;
        HelpWords(help, usage, options);
        EXPECT_FALSE(options.empty()) << help;
        EXPECT_EQ(usage, options) << help;
        const std::string page = SourceFile("docs/" + program.name + ".1");
        EXPECT_EQ(PageWords(page), options);
        EXPECT_NE(help.find("  -L log "), std::string::npos) << help;
        EXPECT_NE(help.find(" the log file; wins over the configuration file's log line\n"),
                  std::string::npos)
            << help;
        EXPECT_NE(page.find(".BI \\-L \" log\"\nThe log file; wins over the configuration file's\n"
                            ".B log\nline"),
                  std::string::npos);
    }
}

// And so they do: kavro-srif writes the log of -L, never the configured one.
TEST(VersionHelpTest, TheLogOfTheCommandLineWinsForKavroSrif) {
    TempDir dir;
    dir.Write("kavro.cfg", "log " + dir.Path("configured.log") + "\naddress 2:5020/2\n");
    const ProcessResult r = RunKavroSrifProcess(
        {"-L", dir.Path("given.log"), "-C", dir.Path("kavro.cfg"), dir.Path("none.srf")},
        dir.root());
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_TRUE(dir.Exists("given.log"));
    EXPECT_FALSE(dir.Exists("configured.log"));
}

}  // namespace
}  // namespace kavro::testing
