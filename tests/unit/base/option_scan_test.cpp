// The command-line scan of the programs beside kavro, by a table of cases
// in the forms kavro-srif's and kavro-index's tables use.
#include "base/option_scan.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace kavro {
namespace {

constexpr std::array<CommandOption, 4> kOptions = {
    CommandOption{.word = "--check"},
    CommandOption{.word = "-h", .ends = true},
    CommandOption{.letter = 'C', .once = true},
    CommandOption{.letter = 'L'},
};

struct Case {
    std::vector<std::string> words;  // after the program's name
    std::string_view starts;
    bool ok;
    std::string seen;  // "check C=value L=value | operands"
};

std::string Scan(const Case& c, bool& ok) {
    std::vector<std::string> words = c.words;
    std::vector<char*> argv = {const_cast<char*>("prog")};
    for (std::string& w : words) argv.push_back(w.data());
    CommandScan scan;
    ok = ScanCommandLine(static_cast<int>(argv.size()), argv.data(), kOptions,
                         CommandRules{.starts = c.starts, .operands = 1}, scan);
    std::string seen;
    if (scan.values[0]) seen += "check ";
    if (scan.values[1]) seen += "help ";
    if (scan.values[2]) seen += "C=" + *scan.values[2] + " ";
    if (scan.values[3]) seen += "L=" + *scan.values[3] + " ";
    seen += "|";
    for (const std::string& o : scan.operands) seen += " " + o;
    return seen;
}

TEST(OptionScan, ReadsTheTable) {
    const std::vector<Case> cases = {
        {{"-Cpath", "-l", "log", "file"}, "-", true, "C=path L=log | file"},
        {{"-c", "path", "--check"}, "-", true, "check C=path |"},
        {{"/Cpath"}, "-/", true, "C=path |"},
        {{"/Cpath"}, "-", true, "| /Cpath"},              // a host path, not an option
        {{"-", "-L", "a", "-Lb"}, "-", true, "L=b | -"},  // the last L counts
        {{"-Ca", "-Cb"}, "-", false, "C=a |"},            // C comes once
        {{"one", "two"}, "-", false, "| one"},            // one operand at most
        {{"-C"}, "-", false, "|"},                        // no value
        {{"-X"}, "-", false, "|"},
        {{"--checks"}, "-", false, "|"},
        {{"-h", "-X", "more"}, "-", true, "help |"},  // the rest unread
        {{"-X", "-h"}, "-", false, "|"},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const std::string seen = Scan(c, ok);
        std::string line;
        for (const std::string& w : c.words) line += w + " ";
        EXPECT_EQ(ok, c.ok) << line;
        EXPECT_EQ(seen, c.seen) << line;
    }
}

// A failed scan names the word that made it fail, for the sysop to read.
TEST(OptionScan, AFailureNamesTheWord) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-x"}, "unknown option -x"},
        {{"-C", "a", "--checks"}, "unknown option --checks"},
        {{"-Ca", "-cb"}, "option -C given twice"},
        {{"-L"}, "option -L needs a value"},
        {{"one", "two"}, "unexpected word two"},
        {{"-Ca"}, ""},
    };
    for (const auto& [words, fault] : cases) {
        std::vector<std::string> text = words;
        std::vector<char*> argv = {const_cast<char*>("prog")};
        for (std::string& w : text) argv.push_back(w.data());
        CommandScan scan;
        const bool ok = ScanCommandLine(static_cast<int>(argv.size()), argv.data(), kOptions,
                                        CommandRules{.starts = "-", .operands = 1}, scan);
        EXPECT_EQ(ok, fault.empty()) << fault;
        EXPECT_EQ(scan.fault, fault);
    }
}

}  // namespace
}  // namespace kavro
