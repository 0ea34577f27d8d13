/*
 * Matches a lone argument against two words, prints the answer, and lets the stream's state after
 * a flush decide between exit status 0 and 1.
 */
#include "base/version_help.h"

#include <string_view>

#include "base/config.h"

namespace kavro {

std::optional<int> AnswerVersionOrHelp(int argc, const char* const* argv, const char* program,
                                       const char* usage, std::FILE* out) {
    // The null test comes first because a string_view must not be built from a null pointer.
    if (argc != 2 || argv[1] == nullptr) return std::nullopt;
    const std::string_view word = argv[1];
    if (word == "--version") {
        std::fprintf(out, "%s (%s) %s\n", program, kProgramName, kVersion);
    } else if (word == "--help") {
        // Written with fputs, so a percent sign in usage is printed as it stands.
        std::fputs(usage, out);
    } else {
        return std::nullopt;
    }
    // A full disk or a closed standard output is no answer.
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
}

}  // namespace kavro
