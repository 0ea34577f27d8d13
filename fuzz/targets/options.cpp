// The option scanner and the command line: the input is split into argument
// words at line feeds and NUL bytes (so a word may hold blanks, as an
// operator name does), and handed over as the mailer would.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "getopt/getopt.h"
#include "support.h"
#include "targets.h"

namespace kavro::fuzz::options {

namespace {

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words{"KAVRO"};
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\0') {
            words.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return words;
}

// argv as main gets it: writable words, a null behind the last.
std::vector<char*> Argv(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return argv;
}

// Every call of the scanner moves on by at least one option letter or one
// word, so a scan ends within that many calls; a value it hands out lies
// inside one of the words.
void ScanAll(int argc, char** argv, const char* optstring, std::size_t letters) {
    ResetOptionScanner();
    std::size_t calls = 0;
    for (;;) {
        const std::int16_t opt = getopt(argc, argv, optstring);
        if (opt == -1) break;
        if (++calls > letters + static_cast<std::size_t>(argc) + 1) Fail("the scan does not end");
        // Past 32767 words the 16-bit index may wrap; the scan then ends.
        if (argc <= INT16_MAX && (optind < 0 || optind > argc)) {
            Fail("optind left the argument words");
        }
        if (optarg != nullptr) {
            bool inside = false;
            for (int i = 0; i < argc && !inside; ++i) {
                const std::size_t len = std::strlen(argv[i]);
                inside = optarg >= argv[i] && optarg <= argv[i] + len;
            }
            if (!inside) Fail("optarg points outside the argument words");
        }
    }
}

}  // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words = Words(AsText(data, size));
    std::vector<char*> argv = Argv(words);
    const int argc = static_cast<int>(words.size());

    // The program's own option letters.
    ScanAll(argc, argv.data(), "A:a:B:b:C:c:F:f:L:l:O:o:R:r:T:t:X:x:", size);
    // Any option string, taken from the first word: the scanner is general.
    if (argc > 1) {
        const std::string optstring = words[1];
        ScanAll(argc, argv.data(), optstring.c_str(), size);
    }

    // The command line as the run reads it.
    TestConfig run;
    ResetOptionScanner();
    ParseCommandLine(argc, argv.data(), run.get());
    return 0;
}

}  // namespace kavro::fuzz::options
