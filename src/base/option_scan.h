// The command line of the programs beside kavro (kavro-srif, kavro-index,
// kavro-stats):
// options from a table, one scan for all of them. kavro's own options
// follow the mailer's rules and have a scanner of their own (src/getopt).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kavro {

// One option: either a whole word taken alone ("--check") or a letter that
// takes a value, in the same word or the next ("-Cpath", "-C path"), the
// letter in either case.
struct CommandOption {
    std::string_view word{};  // a whole word; empty for a letter option
    char letter = 0;          // a letter option's letter, upper case
    bool once = false;        // given twice is a fault; otherwise the last counts
    bool ends = false;        // the scan stops here, the rest unread (help)
    bool takesValue = false;  // a word option whose value is the next word ("--days 7")
};

struct CommandRules {
    std::string_view starts = "-";  // characters that start a letter option
    std::size_t operands = 0;       // most words that are not options
};

struct CommandScan {
    // By the option's place in the table: a letter option's value, "" for
    // a word option given; absent when not given.
    std::vector<std::optional<std::string>> values;
    std::vector<std::string> operands;  // in order
    std::string fault;                  // when the scan fails: what was wrong, for the sysop
};

// Reads argv[1..argc) against the table. False on an unknown option, a
// letter without its value, an option given twice that may come once, or
// more operands than the rules allow; scan.fault then names the word
// ("unknown option -x", "option -C needs a value", "option -C given twice",
// "unexpected word x").
[[nodiscard]] bool ScanCommandLine(int argc, char** argv, std::span<const CommandOption> options,
                                   const CommandRules& rules, CommandScan& scan);

}  // namespace kavro
