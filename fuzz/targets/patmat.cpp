// The name matcher: the input is a pattern, a NUL byte and a text (without
// a NUL the input is matched against itself). The result must equal the
// matching rule written out as plain recursion, wherever that recursion ends
// within its step budget.
#include <string>

#include "support.h"
#include "targets.h"

namespace kavro::fuzz::patmat {

namespace {

// The rule, step by step: "*" with its anchor tries the text positions from
// left to right; "?" takes one character; anything else itself. Counts its
// steps and gives up (nothing) past the budget, as the plain recursion can
// take exponential time.
struct Reference {
    std::size_t steps = 0;
    static constexpr std::size_t kBudget = 200000;

    std::optional<bool> Match(const char* text, const char* pattern) {
        if (++steps > kBudget) return std::nullopt;
        if (*pattern == '\0') return *text == '\0';
        if (*pattern == '*') {
            const char anchor = pattern[1];
            if (anchor == '\0') return true;
            for (const char* t = text; *t != '\0'; ++t) {
                if (*t != anchor && anchor != '?') continue;
                const std::optional<bool> rest = Match(t + 1, pattern + 2);
                if (!rest) return std::nullopt;
                if (*rest) return true;
            }
            return false;
        }
        if (*text == '\0') return false;
        if (*pattern != '?' && *pattern != *text) return false;
        return Match(text + 1, pattern + 1);
    }
};

}  // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = AsText(data, size);
    const std::size_t nul = input.find('\0');
    const std::string pattern(input.substr(0, nul));
    const std::string text(nul == input.npos ? input : input.substr(nul + 1));

    const int got = kavro::patmat(text.c_str(), pattern.c_str());
    if (got != 0 && got != 1) Fail("patmat returned neither 0 nor 1");
    // The recursion's depth follows the pattern; past this it could
    // overflow the stack before the budget stops it.
    constexpr std::size_t kReferenceMaxPattern = 20000;
    if (pattern.size() > kReferenceMaxPattern) return 0;
    Reference reference;
    const std::optional<bool> want = reference.Match(text.c_str(), pattern.c_str());
    if (want && *want != (got == 1)) Fail("patmat differs from the matching rule");
    return 0;
}

}  // namespace kavro::fuzz::patmat
