// The wildcard matcher: a table drawn from the matching rules, every short
// pattern and text and many random ones checked against the rules written
// out plainly, and inputs far beyond the program's own line lengths.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "case_names.h"
#include "request/request.h"

namespace kavro {
namespace {

struct MatchCase {
    const char* pattern;
    const char* text;
    int expected;
};

class PatmatTable : public ::testing::TestWithParam<MatchCase> {};

TEST_P(PatmatTable, MatchesAsTheRulesSay) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(patmat(c.text, c.pattern), c.expected)
        << "pattern \"" << c.pattern << "\" text \"" << c.text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PatmatTable,
    ::testing::Values(
        // A lone "*" matches everything, the empty text too; the empty
        // pattern only the empty text.
        MatchCase{"*", "", 1}, MatchCase{"*", "NODELIST.ZIP", 1}, MatchCase{"", "", 1},
        MatchCase{"", "A", 0},
        // Plain characters: the whole text, exact bytes, case counts.
        MatchCase{"FILES", "FILES", 1}, MatchCase{"FILES", "FILES.ZIP", 0},
        MatchCase{"FILES.ZIP", "FILES", 0}, MatchCase{"FILES", "files", 0},
        MatchCase{"files", "FILES", 0},
        // "." and "[" are ordinary characters.
        MatchCase{"A.B", "AXB", 0}, MatchCase{"[AB]", "[AB]", 1}, MatchCase{"[AB]", "A", 0},
        // "*.ZIP": any name ending in ".ZIP", nothing else.
        MatchCase{"*.ZIP", "NODELIST.ZIP", 1}, MatchCase{"*.ZIP", ".ZIP", 1},
        MatchCase{"*.ZIP", "NODELIST.ZIPX", 0}, MatchCase{"*.ZIP", "NODELISTZIP", 0},
        MatchCase{"*.ZIP", "A.ZIP.ZIP", 1},
        // "*.*" needs a ".".
        MatchCase{"*.*", "A.B", 1}, MatchCase{"*.*", "A.", 1}, MatchCase{"*.*", ".", 1},
        MatchCase{"*.*", "AB", 0}, MatchCase{"*.*", "", 0},
        // "?" is exactly one character, never the end of the text.
        MatchCase{"?", "A", 1}, MatchCase{"?", "?", 1}, MatchCase{"?", "", 0},
        MatchCase{"?", "AB", 0}, MatchCase{"A?", "A", 0}, MatchCase{"??", "AB", 1},
        // "*?" needs at least one character.
        MatchCase{"*?", "", 0}, MatchCase{"*?", "A", 1}, MatchCase{"*?", "ABC", 1},
        // The anchor behind "*": "A*B" needs the text to end with B.
        MatchCase{"A*B", "AB", 1}, MatchCase{"A*B", "AXYZB", 1}, MatchCase{"A*B", "ABBB", 1},
        MatchCase{"A*B", "ABXB", 1}, MatchCase{"A*B", "ABC", 0}, MatchCase{"A*B", "A", 0},
        // Positions are tried left to right until the rest matches.
        MatchCase{"*B.ZIP", "BB.ZIP", 1}, MatchCase{"*AB", "AAB", 1}, MatchCase{"*A?C", "AXAYC", 1},
        MatchCase{"*A?C", "AXC", 1}, MatchCase{"*A?C", "AC", 0},
        // "**": the second "*" is an anchor that matches only a "*".
        MatchCase{"**", "*", 1}, MatchCase{"**", "AB*", 1}, MatchCase{"**", "AB", 0},
        MatchCase{"**", "*A", 0}, MatchCase{"**", "", 0}, MatchCase{"***", "A*", 1},
        MatchCase{"***", "A*B", 1}, MatchCase{"***", "AB", 0}, MatchCase{"**A", "X*A", 1},
        MatchCase{"**A", "XA", 0},
        // Several "*" in one pattern.
        MatchCase{"*A*B*", "XAYBZ", 1}, MatchCase{"*A*B*", "XBYAZ", 0},
        MatchCase{"N*L*.Z??", "NODELIST.Z01", 1}, MatchCase{"N*L*.Z??", "NODELIST.ZIP1", 0}),
    [](const auto& info) {
        return testing::CaseName(info.param.pattern) + "_on_" + testing::CaseName(info.param.text);
    });

// The matching rules, written as plainly as they are stated: the reference
// that the program's matcher must agree with on every input.
int ReferenceMatch(const char* text, const char* pattern) {
    if (*pattern == '\0') return *text == '\0' ? 1 : 0;
    if (*pattern == '*') {
        if (pattern[1] == '\0') return 1;
        const char c = pattern[1];
        for (const char* t = text; *t != '\0'; ++t) {
            if ((*t == c || c == '?') && ReferenceMatch(t + 1, pattern + 2)) return 1;
        }
        return 0;
    }
    if (*text == '\0') return 0;
    if (*pattern == '?' || *pattern == *text) return ReferenceMatch(text + 1, pattern + 1);
    return 0;
}

// Every string over the alphabet up to the given length.
std::vector<std::string> AllStrings(const std::string& alphabet, std::size_t maxLength) {
    std::vector<std::string> out{""};
    std::vector<std::string> level{""};
    for (std::size_t len = 1; len <= maxLength; ++len) {
        std::vector<std::string> next;
        for (const std::string& s : level) {
            for (char c : alphabet) next.push_back(s + c);
        }
        out.insert(out.end(), next.begin(), next.end());
        level = next;
    }
    return out;
}

TEST(Patmat, AgreesWithTheRulesOnEveryShortPatternAndText) {
    const std::vector<std::string> patterns = AllStrings("AB*?", 6);
    const std::vector<std::string> texts = AllStrings("AB*", 6);
    for (const std::string& p : patterns) {
        for (const std::string& t : texts) {
            ASSERT_EQ(patmat(t.c_str(), p.c_str()), ReferenceMatch(t.c_str(), p.c_str()))
                << "pattern \"" << p << "\" text \"" << t << "\"";
        }
    }
}

// Random patterns over "AB*?." against random texts over "AB*?.", up to
// 12 characters each: stars next to stars, anchors that are themselves "*"
// or "?", and texts that hold the wildcard characters as plain bytes.
TEST(Patmat, AgreesWithTheRulesOnRandomPatternsAndTexts) {
    const std::string alphabet = "AB*?.";
    for (const std::uint32_t seed : {1u, 20240601u, 77777u}) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<std::size_t> length(0, 12);
        std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
        const auto randomText = [&] {
            std::string s(length(rng), ' ');
            for (char& c : s) c = alphabet[letter(rng)];
            return s;
        };
        for (int i = 0; i < 100000; ++i) {
            const std::string p = randomText();
            const std::string t = randomText();
            ASSERT_EQ(patmat(t.c_str(), p.c_str()), ReferenceMatch(t.c_str(), p.c_str()))
                << "seed " << seed << " pattern \"" << p << "\" text \"" << t << "\"";
        }
    }
}

TEST(Patmat, ManyStarsAgainstALongNameStillFinish) {
    // Tried position by position, 24 "*?" against 64 characters would take
    // more combinations than could ever run; the answer is plain.
    std::string pattern;
    for (int i = 0; i < 24; ++i) pattern += "*?";
    const std::string text(64, 'A');
    EXPECT_EQ(patmat(text.c_str(), (pattern + "B").c_str()), 0);
    EXPECT_EQ(patmat(text.c_str(), (pattern + "A").c_str()), 1);
    EXPECT_EQ(patmat((text + "B").c_str(), (pattern + "B").c_str()), 1);

    // A remote pattern of the longest line against an alias name as long.
    std::string stars;
    while (stars.size() + 2 < 255) stars += "*A";
    const std::string name(255, 'A');
    EXPECT_EQ(patmat(name.c_str(), (stars + "B").c_str()), 0);
    EXPECT_EQ(patmat(name.c_str(), (stars + "A").c_str()), 1);
}

TEST(Patmat, InputsFarBeyondALineAreMatchedSafely) {
    // Called directly, pattern and text may be any length: a million
    // characters of each neither exhaust the stack nor take long.
    std::string pattern;
    for (int i = 0; i < 500000; ++i) pattern += "*?";
    std::string text(999999, 'A');
    EXPECT_EQ(patmat(text.c_str(), (pattern + "B").c_str()), 0);
    text += 'B';
    EXPECT_EQ(patmat(text.c_str(), (pattern + "B").c_str()), 1);
    EXPECT_EQ(patmat(text.c_str(), text.c_str()), 1);
    EXPECT_EQ(patmat(text.c_str(), ("*" + text).c_str()), 1);
    EXPECT_EQ(patmat(text.c_str(), nullptr), 0);
    EXPECT_EQ(patmat(nullptr, "*"), 0);
}

}  // namespace
}  // namespace kavro
