// The wildcard matcher of request patterns against file names: "?" is one
// character, "*" any run of characters up to an anchor character that must
// match a text character. Exact bytes, case-sensitive, whole text only.
#include "request/request.h"

namespace kavro {

namespace {

enum class Outcome {
    Match,
    NoMatch,  // no match from here; a "*" further out may try a later position
    Abort,    // no match from here nor from any later text position
};

// A "*" tries every text position for its anchor, and the pattern behind an
// anchor holds only one-character steps up to its next "*". So once a match
// attempt has run out of text, starting it later cannot help either: Abort
// tells the "*" loops further out to stop. This keeps the search polynomial
// (a pattern of many "*?" against a long name would otherwise try every
// combination of positions) without changing any result.
Outcome Match(const char* text, const char* pattern) {
    while (*pattern != '*') {
        if (*pattern == '\0') return *text == '\0' ? Outcome::Match : Outcome::NoMatch;
        if (*text == '\0') return Outcome::Abort;
        if (*pattern != '?' && *pattern != *text) return Outcome::NoMatch;
        ++text;
        ++pattern;
    }
    const char anchor = pattern[1];
    if (anchor == '\0') return Outcome::Match;  // a trailing "*" takes the rest
    for (; *text != '\0'; ++text) {
        if (*text != anchor && anchor != '?') continue;
        const Outcome rest = Match(text + 1, pattern + 2);
        if (rest != Outcome::NoMatch) return rest;
    }
    return Outcome::Abort;
}

}  // namespace

int patmat(const char* text, const char* pattern) {
    if (text == nullptr || pattern == nullptr) return 0;
    return Match(text, pattern) == Outcome::Match ? 1 : 0;
}

}  // namespace kavro
