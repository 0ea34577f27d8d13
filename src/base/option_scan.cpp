/*
 * Walks the words after the program's name once, matching each against the option table and filing
 * its value at the option's own index. Whole words are tried before letters, and a word that is
 * neither becomes an operand if the rules leave room. The first fault ends the scan with its text
 * in scan.fault; what was filed before it stays in scan.
 */
#include "base/option_scan.h"

namespace kavro {

namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool ScanCommandLine(int argc, char** argv, std::span<const CommandOption> options,
                     const CommandRules& rules, CommandScan& scan) {
    // Everything from an earlier scan is cleared, so a CommandScan can be used again.
    scan.values.assign(options.size(), std::nullopt);
    scan.operands.clear();
    scan.fault.clear();
    const auto fail = [&scan](std::string fault) {
        scan.fault = std::move(fault);
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // The table's size stands for "not found"; both loops stop at the first match, so an
        // earlier row wins.
        std::size_t found = options.size();
        for (std::size_t o = 0; o < options.size() && found == options.size(); ++o) {
            if (!options[o].word.empty() && options[o].word == word) found = o;
        }
        // A lone "-" is too short to be an option and counts as an operand.
        const bool letterLike =
            word.size() >= 2 && rules.starts.find(word.front()) != std::string_view::npos;
        for (std::size_t o = 0; o < options.size() && found == options.size() && letterLike; ++o) {
            if (options[o].letter != 0 && options[o].letter == Upper(word[1])) found = o;
        }
        if (found == options.size()) {
            // Anything that looks like an option but matches no row is a fault, never an operand,
            // so a mistyped "--chekc" is reported.
            if (letterLike) return fail("unknown option " + std::string(word));
            if (scan.operands.size() >= rules.operands)
                return fail("unexpected word " + std::string(word));
            scan.operands.emplace_back(word);
            continue;
        }
        const CommandOption& option = options[found];
        std::optional<std::string>& value = scan.values[found];
        const auto named = [&] {
            return option.word.empty() ? std::string{'-', option.letter} : std::string(option.word);
        };
        if (option.once && value) return fail("option " + named() + " given twice");
        if (!option.word.empty() && !option.takesValue) {
            // An empty string marks the word as given, as distinct from an absent value.
            value = "";
        } else if (!option.word.empty()) {
            if (i + 1 >= argc) return fail("option " + named() + " needs a value");
            // The next word is taken whatever it looks like, even "-x", and the step of i keeps it
            // from being scanned again.
            value = std::string(argv[++i]);
        } else if (word.size() > 2) {
            value = std::string(word.substr(2));
        } else if (i + 1 < argc) {
            value = std::string(argv[++i]);
        } else {
            return fail("option " + named() + " needs a value");
        }
        // Words behind this option are not checked at all, but a fault before it has already ended
        // the scan.
        if (option.ends) return true;
    }
    return true;
}

}  // namespace kavro
