// The wildcard matcher of request patterns against file names: "?" is one
// character, "*" any run of characters up to an anchor character that must
// match a text character. Exact bytes, case-sensitive, whole text only.
#include "request/request.h"

namespace kavro {

namespace {

bool AnchorFits(char anchor, char c) {
    return anchor == '?' || anchor == c;
}

}  // namespace

// The rule is recursive: a "*" tries each text position for its anchor, left
// to right, and the first position from which the rest of the pattern
// matches wins. Only the latest "*" ever needs to try again, which lets the
// matcher run as one loop, without recursion or memory of its own:
//
// - Once the piece between two stars has matched and the later "*" is
//   reached, that "*" decides the whole match. Had it found no position, a
//   later position of the earlier "*" would hand it a later start, and so
//   only a subset of the positions it has already tried.
// - A piece that runs out of text cannot fit at any later position either,
//   since each of its characters takes one text character.
//
// So the latest "*" moves on when its piece meets a different character, or
// when the pattern ends before the text; everything else ends the match.
// Each "*" tries every text position at most once and each try reads at most
// the piece behind it, so a call takes at most about
// (text length + 1) x (pattern length + 1) steps, whatever the input:
// patterns of many "*A" or "*?" against a long run of "A" stay quadratic.
int patmat(const char* text, const char* pattern) {
    if (text == nullptr || pattern == nullptr) return 0;
    const char* t = text;
    const char* p = pattern;
    const char* anchor = nullptr;   // anchor of the latest "*", none before one
    const char* nextTry = nullptr;  // where that "*" looks for its anchor next

    for (;;) {
        if (*p == '*') {
            if (p[1] == '\0') return 1;  // a trailing "*" takes the rest
            anchor = p + 1;
            nextTry = t;
        } else if (*p == '\0' && *t == '\0') {
            return 1;
        } else if (*p != '\0') {
            if (*t == '\0') return 0;  // out of text: no later position helps
            if (*p == '?' || *p == *t) {
                ++p;
                ++t;
                continue;
            }
        }
        // Here the latest "*" was just reached, or its piece failed: it
        // takes its next position for its anchor.
        if (anchor == nullptr) return 0;
        while (*nextTry != '\0' && !AnchorFits(*anchor, *nextTry)) ++nextTry;
        if (*nextTry == '\0') return 0;
        t = nextTry + 1;
        p = anchor + 1;
        ++nextTry;
    }
}

}  // namespace kavro
