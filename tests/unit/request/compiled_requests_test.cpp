// The compiled requests against the plain search: for random request lists
// and names, Match must find exactly the requests whose patterns patmat
// accepts, in list order, and the quick tests must never turn a matching
// name away.
#include "request/compiled_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/master_index.h"
#include "test_config.h"

namespace kavro {
namespace {

using kavro::testing::TestConfig;

// Few letters, so that patterns and names meet often; "*" and "?" also
// appear in names, where they are ordinary characters, and so does a byte
// above 127.
constexpr char kAlphabet[] = {'A', 'B', '.', '*', '?', '\xE9'};

// A number from 0 to n - 1.
std::size_t Pick(std::mt19937& rng, std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
}

std::string RandomText(std::mt19937& rng, std::size_t maxLen) {
    std::uniform_int_distribution<std::size_t> len(0, maxLen);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 1);
    std::string s(len(rng), ' ');
    for (char& c : s) c = kAlphabet[pick(rng)];
    return s;
}

// A name made to fit a pattern, more or less: "*" becomes a random run, "?"
// one random character, and now and then a character is dropped.
std::string NameAlong(std::mt19937& rng, const std::string& pattern) {
    std::string name;
    for (char c : pattern) {
        if (rng() % 12 == 0) continue;
        if (c == '*') {
            name += RandomText(rng, 4);
        } else if (c == '?') {
            name += kAlphabet[rng() % sizeof kAlphabet];
        } else {
            name += c;
        }
    }
    return name;
}

std::vector<std::uint32_t> PlainMatch(const TestConfig& cfg, const std::string& name) {
    std::vector<std::uint32_t> hits;
    std::uint32_t position = 0;
    for (FlexNode* n = cfg->reqList->head; n != nullptr; n = n->next, ++position) {
        ReqInfo* req = nullptr;
        std::memcpy(&req, FLitemOf(n), sizeof req);
        if (CmpReqInfoToStr(FLitemOf(n), name.c_str()) == 0) hits.push_back(position);
    }
    return hits;
}

TEST(CompiledRequests, MatchAgreesWithPatmatOnRandomInput) {
    std::mt19937 rng(7);
    std::vector<std::uint32_t> hits;
    for (int round = 0; round < 300; ++round) {
        TestConfig cfg;
        const int requests = std::uniform_int_distribution<int>(0, round % 3 == 0 ? 90 : 8)(rng);
        std::vector<std::string> names;
        for (int i = 0; i < requests; ++i) {
            // Some requests are names of the run, literal or nearly so.
            std::string pattern = RandomText(rng, round % 5 == 0 ? 24 : 7);
            if (!names.empty() && rng() % 4 == 0) pattern = names[rng() % names.size()];
            cfg.AddRequest(pattern);
            names.push_back(pattern);
        }
        const CompiledRequests compiled(cfg->reqList);
        for (int i = 0; i < 400; ++i) {
            std::string name = RandomText(rng, i % 10 == 0 ? 40 : 12);
            if (!names.empty() && rng() % 5 == 0) name = names[rng() % names.size()];
            if (!names.empty() && rng() % 3 == 0)
                name = NameAlong(rng, names[rng() % names.size()]);
            compiled.Match(name.c_str(), name.size(), hits);
            const std::vector<std::uint32_t> want = PlainMatch(cfg, name);
            ASSERT_EQ(hits, want) << "name \"" << name << "\", round " << round;
            if (!want.empty()) {
                const std::string padded = name + std::string(16, 'Z');
                ASSERT_TRUE(compiled.MayMatchPadded(
                    reinterpret_cast<const unsigned char*>(padded.data()), name.size()))
                    << name;
            }
            // An index record's bytes: the second may be garbage behind an
            // empty name.
            std::string record = name + '\0' + "Z";
            if (name.empty()) record[1] = static_cast<char>(rng());
            const bool literalHit = std::any_of(want.begin(), want.end(), [&](std::uint32_t i) {
                return names[i].find_first_of("*?") == std::string::npos;
            });
            if (literalHit) {
                ASSERT_TRUE(
                    compiled.MayBeLiteral(reinterpret_cast<const unsigned char*>(record.data())))
                    << name;
            }
        }
    }
}

TEST(CompiledRequests, ShapesOfTheUsualRequests) {
    TestConfig cfg;
    for (const char* p : {"*.ZIP", "PK*.EXE", "????????.TXT", "*DOOM*", "NODELIST.*",
                          "NODEDIFF.A??", "**", "*", "", "FILE.ZIP", "FILE.ZIP", "*?"}) {
        cfg.AddRequest(p);
    }
    const CompiledRequests compiled(cfg->reqList);
    struct Case {
        const char* name;
        std::vector<std::uint32_t> hits;
    };
    const Case cases[] = {
        {"FILE.ZIP", {0, 7, 9, 10, 11}},
        {"PKZ204G.EXE", {1, 7, 11}},
        {"ABCDEFGH.TXT", {2, 7, 11}},
        {"ABCDEFG.TXT", {7, 11}},
        {"XDOOMY.ARJ", {3, 7, 11}},
        {"DOOM", {3, 7, 11}},
        {"NODELIST.", {4, 7, 11}},
        {"NODEDIFF.A12", {5, 7, 11}},
        {"A*", {6, 7, 11}},
        {"", {7, 8}},
    };
    std::vector<std::uint32_t> hits;
    for (const Case& c : cases) {
        compiled.Match(c.name, std::strlen(c.name), hits);
        EXPECT_EQ(hits, c.hits) << c.name;
        EXPECT_EQ(hits, PlainMatch(cfg, c.name)) << c.name;
    }
}

TEST(CompiledRequests, QuickTestTurnsAwayNamesNoRequestCanMatch) {
    TestConfig cfg;
    cfg.AddRequest("FILE.ZIP");
    cfg.AddRequest("X");
    cfg.AddRequest("*.LZH");
    cfg.AddRequest("*DOOM*");
    const CompiledRequests compiled(cfg->reqList);
    struct Case {
        const char* name;
        bool may;
    };
    const Case cases[] = {
        {"FILE.ZIP", true},  {"FIXE.ZIP", true},   // first two bytes of a literal name
        {"X", true},         {"XY", false},        // "X" has no second byte
        {"FAME.ZIP", false}, {"", false},          // neither literal nor the wildcard
        {"ANY.LZH", true},   {"ANY.LZA", false},   // the wildcard's last byte
        {"LZH", false},                            // shorter than "*.LZH" allows
        {"MODO.ARJ", false}, {"BOOM.ARJ", false},  // the run "*DOOM*" needs is looked for
        {"XDOOM.ARJ", true}, {"DOOM", true},
    };
    for (const Case& c : cases) {
        const std::string padded = c.name + std::string(16, '\0');
        EXPECT_EQ(compiled.MayMatchPadded(reinterpret_cast<const unsigned char*>(padded.data()),
                                          std::strlen(c.name)),
                  c.may)
            << c.name;
    }
}

// Hostile and extreme lists: many copies of one pattern, empty patterns,
// patterns and names of 255 characters, star runs, and floating patterns
// whose run the record test looks for; names carry random bytes behind them
// as index records do. Every fast path must agree with patmat request by
// request, and the quick test must never turn a matching name away.
TEST(CompiledRequests, ExtremeListsAgreeWithPatmat) {
    std::mt19937 rng(11);
    const std::vector<std::string> shapes = {
        "*.*.*",
        "*",
        "**",
        "*?",
        "?*",
        "",
        "*A*",
        "*AB*",
        "*AB?A*",
        "?AB*",
        "*A.B*B",
        "*?*?*?",
        std::string(255, 'A'),
        std::string(254, 'A') + "*",
        "*" + std::string(254, '?'),
        std::string(127, '*') + std::string(128, 'A'),
        "*BA?AB*",
        "*A*B*.*",
        "*\xE9\xE9*",
    };
    std::vector<std::uint32_t> hits;
    std::vector<std::uint32_t> groups;
    for (int round = 0; round < 60; ++round) {
        TestConfig cfg;
        std::vector<std::string> names;
        const int requests = static_cast<int>(Pick(rng, round % 4 == 0 ? 300 : 12));
        for (int i = 0; i < requests; ++i) {
            std::string pattern;
            switch (Pick(rng, 4)) {
                case 0:
                    pattern = shapes[Pick(rng, shapes.size())];
                    break;
                case 1:
                    pattern = names.empty() ? "*.*.*" : names[Pick(rng, names.size())];
                    break;
                case 2:
                    pattern = "*" + RandomText(rng, 4) + "*";
                    break;
                default:
                    pattern = RandomText(rng, Pick(rng, 3) == 0 ? 255 : 8);
                    break;
            }
            cfg.AddRequest(pattern);
            names.push_back(pattern);
        }
        CompiledRequests compiled(cfg->reqList);
        for (int i = 0; i < 300; ++i) {
            std::string name;
            switch (Pick(rng, 4)) {
                case 0:
                    name = std::string(Pick(rng, 256), 'A');
                    break;
                case 1:
                    name = names.empty() ? "" : NameAlong(rng, names[Pick(rng, names.size())]);
                    break;
                default:
                    name = RandomText(rng, Pick(rng, 5) == 0 ? 255 : 12);
                    break;
            }
            const std::vector<std::uint32_t> want = PlainMatch(cfg, name);
            compiled.Match(name.c_str(), name.size(), hits);
            ASSERT_EQ(hits, want) << "name \"" << name << "\", round " << round;
            compiled.MatchGroups(name.c_str(), name.size(), groups);
            compiled.FanOut(groups, hits);
            ASSERT_EQ(hits, want) << name;
            if (!want.empty()) {
                std::string padded = name;
                for (int k = 0; k < 16; ++k) padded += static_cast<char>(rng());
                ASSERT_TRUE(compiled.MayMatchPadded(
                    reinterpret_cast<const unsigned char*>(padded.data()), name.size()))
                    << "name \"" << name << "\", round " << round;
            }
        }
    }
}

// An index record of name (at most 12 characters): a NUL after it, then
// NULs or garbage up to the twelfth byte, then random area and record
// numbers (which may hold NULs or not).
std::string RecordOf(std::mt19937& rng, const std::string& name) {
    std::string record = name;
    while (record.size() < formats::kIndexRecordBytes) {
        const bool nul = record.size() == name.size() || rng() % 2 == 0;
        record += nul && record.size() < formats::kIndexNameWidth ? '\0' : static_cast<char>(rng());
    }
    return record;
}

// Every way of stepping this machine can take, the plain one first.
std::vector<CompiledRequests::Steps> WaysOfStepping() {
    using Steps = CompiledRequests::Steps;
    std::vector<Steps> ways = {Steps::Single};
    if (CompiledRequests::BestSteps() == Steps::Avx2) ways.push_back(Steps::Avx2);
    return ways;
}

// The records of a stretch (by number) that MayMatchPadded lets through.
std::vector<std::size_t> PassingOneByOne(const CompiledRequests& compiled,
                                         const std::vector<unsigned char>& bytes) {
    std::vector<std::size_t> found;
    for (std::size_t at = 0; at + formats::kIndexRecordBytes <= bytes.size();
         at += formats::kIndexRecordBytes) {
        const unsigned char* record = bytes.data() + at;
        if (compiled.MayMatchPadded(record, formats::IndexNameLength(record))) {
            found.push_back(at / formats::kIndexRecordBytes);
        }
    }
    return found;
}

// The records of a stretch (by number) that NextPassingBy finds by way.
std::vector<std::size_t> PassingBy(const CompiledRequests& compiled, CompiledRequests::Steps way,
                                   const std::vector<unsigned char>& bytes) {
    std::vector<std::size_t> found;
    const unsigned char* const end = bytes.data() + bytes.size();
    for (auto passing = compiled.NextPassingBy(way, bytes.data(), end); passing.records != 0;
         passing = compiled.NextPassingBy(way, passing.next, end)) {
        for (unsigned bits = passing.records; bits != 0; bits &= bits - 1) {
            found.push_back(static_cast<std::size_t>(passing.step - bytes.data()) /
                                formats::kIndexRecordBytes +
                            static_cast<std::size_t>(std::countr_zero(bits)));
        }
    }
    return found;
}

// Whole index records, as the scan of the index offers them: names of 0 to
// 12 characters, NUL-padded or with garbage behind their NUL, bytes above
// 127, and random area and record numbers. The quick test of a record must
// let through every record whose name some request matches, and must still
// turn most records away.
TEST(CompiledRequests, QuickTestOfRecordsNeverTurnsAMatchAway) {
    std::mt19937 rng(23);
    // Shapes that fill the head table, the end table, both, neither (the
    // floating runs), and literal names.
    const std::vector<std::string> shapes = {"AB*",
                                             "A?*",
                                             "?B*",
                                             "*.AB",
                                             "*A",
                                             "A*B",
                                             "A?B",
                                             "??",
                                             "?",
                                             "AB",
                                             "A",
                                             "*AB*",
                                             "*A?B*",
                                             "*?*",
                                             "*.*",
                                             "A\xE9*",
                                             "*\xE9"
                                             "A",
                                             "\xE9",
                                             "AB.?A",
                                             "*A*B",
                                             "????????",
                                             "*ABBA*",
                                             "B*.A?",
                                             "A.B"};
    std::size_t turnedAway = 0;
    std::size_t records = 0;
    for (int round = 0; round < 200; ++round) {
        TestConfig cfg;
        const std::size_t requests = 1 + Pick(rng, round % 5 == 0 ? 12 : 3);
        for (std::size_t i = 0; i < requests; ++i) {
            cfg.AddRequest(Pick(rng, 3) == 0 ? RandomText(rng, 6)
                                             : shapes[Pick(rng, shapes.size())]);
        }
        const CompiledRequests compiled(cfg->reqList);
        for (int i = 0; i < 300; ++i) {
            std::string name = RandomText(rng, 12);
            if (Pick(rng, 3) == 0) name = NameAlong(rng, shapes[Pick(rng, shapes.size())]);
            if (name.size() > formats::kIndexNameWidth) name.resize(formats::kIndexNameWidth);
            const std::string record = RecordOf(rng, name);
            const auto* bytes = reinterpret_cast<const unsigned char*>(record.data());
            const std::size_t len = formats::IndexNameLength(bytes);
            ASSERT_EQ(len, name.size()) << name;
            ++records;
            const bool may = compiled.MayMatchPadded(bytes, len);
            if (!may) ++turnedAway;
            if (!PlainMatch(cfg, name).empty()) {
                ASSERT_TRUE(may) << "name \"" << name << "\", round " << round;
            }
        }
    }
    EXPECT_GT(turnedAway, records / 4);
}

// The ways of taking the quick test over a stretch of records (one record
// at a time, four a step with AVX2 where the machine has it)
// must find exactly the records that MayMatchPadded lets through, in
// order: stretches of every length (not only whole steps), with the
// passing records at every place of a step, among them names of one
// character and the empty name.
TEST(CompiledRequests, EveryWayOfSteppingFindsTheRecordsTheQuickTestPasses) {
    using Steps = CompiledRequests::Steps;
    const std::vector<Steps> ways = WaysOfStepping();

    std::mt19937 rng(31);
    // Shapes for each table, floating runs (one, two, three and more of
    // them), and literal names; the names come from the same letters.
    const std::vector<std::string> shapes = {"AB*",
                                             "?B*",
                                             "*.AB",
                                             "*A",
                                             "A*B",
                                             "A?B",
                                             "??",
                                             "?",
                                             "AB",
                                             "A",
                                             "*AB*",
                                             "*BA*",
                                             "*A.B*",
                                             "*B?A*",
                                             "*ABBA*",
                                             "*.A*",
                                             "*\xE9"
                                             "A*",
                                             "A.B",
                                             "B*.A?",
                                             "*?*"};
    constexpr std::size_t kBytes = formats::kIndexRecordBytes;
    std::size_t passed = 0;
    std::size_t records = 0;
    for (int round = 0; round < 300; ++round) {
        TestConfig cfg;
        const std::size_t requests = 1 + Pick(rng, round % 4 == 0 ? 10 : 4);
        for (std::size_t i = 0; i < requests; ++i) {
            cfg.AddRequest(Pick(rng, 4) == 0 ? RandomText(rng, 5)
                                             : shapes[Pick(rng, shapes.size())]);
        }
        const CompiledRequests compiled(cfg->reqList);
        // 0 to 23 records: whole steps, and steps and a rest.
        const std::size_t count = Pick(rng, 24);
        std::string stretch;
        for (std::size_t r = 0; r < count; ++r) {
            std::string name = RandomText(rng, Pick(rng, 6) == 0 ? 1 : 12);
            if (Pick(rng, 3) == 0) name = NameAlong(rng, shapes[Pick(rng, shapes.size())]);
            if (name.size() > formats::kIndexNameWidth) name.resize(formats::kIndexNameWidth);
            stretch += RecordOf(rng, name);
        }
        // Held where the stretch ends at the end of its storage, as the
        // last record of a mapped file does.
        std::vector<unsigned char> bytes(stretch.begin(), stretch.end());
        const unsigned char* const begin = bytes.data();
        const unsigned char* const end = begin + bytes.size();
        const std::vector<std::size_t> want = PassingOneByOne(compiled, bytes);
        records += count;
        passed += want.size();
        for (const Steps way : ways) {
            std::vector<std::size_t> found;
            const unsigned char* from = begin;
            for (auto passing = compiled.NextPassingBy(way, begin, end); passing.records != 0;
                 passing = compiled.NextPassingBy(way, passing.next, end)) {
                // Steps follow each other: none is skipped or met twice.
                ASSERT_GE(passing.step, from);
                ASSERT_GT(passing.next, passing.step);
                ASSERT_LE(passing.next, end);
                ASSERT_LT(passing.records, 1u << CompiledRequests::kPassingStep);
                for (std::size_t k = 0; k < CompiledRequests::kPassingStep; ++k) {
                    if ((passing.records >> k & 1) == 0) continue;
                    const unsigned char* record = passing.step + k * kBytes;
                    ASSERT_LT(record, passing.next);
                    found.push_back(static_cast<std::size_t>(record - begin) / kBytes);
                }
                from = passing.next;
            }
            ASSERT_EQ(found, want) << "way " << static_cast<int>(way) << ", round " << round;
        }
        const auto first = compiled.NextPassing(begin, end);
        if (want.empty()) {
            EXPECT_EQ(first.step, end);
            EXPECT_EQ(first.records, 0u);
        } else {
            EXPECT_EQ(first.step + std::countr_zero(first.records) * kBytes,
                      begin + want.front() * kBytes);
        }
    }
    // Both kinds of steps were met: some that pass and many that do not.
    EXPECT_GT(passed, records / 20);
    EXPECT_LT(passed, records / 2);
}

// One matching record among records that no request can match, at every
// place of stretches of one to nine records: each way of stepping finds it
// there and nowhere else, whether the end table, the head table, a run
// start, several run starts or a name of one character lets it through.
TEST(CompiledRequests, EveryWayFindsTheOnePassingRecordWhereverItStands) {
    using Steps = CompiledRequests::Steps;
    const std::vector<Steps> ways = WaysOfStepping();
    struct Case {
        std::vector<std::string> requests;
        std::string match;
    };
    const std::vector<Case> cases = {
        {{"*.ZIP"}, "NODELIST.ZIP"}, {{"NODELIST.*"}, "NODELIST.A47"},
        {{"*DOOM*"}, "ADOOM2.EXE"},  {{"*X9Y*", "*DOOM*", "*Q7*", "AB*.ARJ"}, "Q7"},
        {{"?", "*.ZIP"}, "Q"},
    };
    std::mt19937 rng(5);
    for (const Case& c : cases) {
        TestConfig cfg;
        for (const std::string& r : c.requests) cfg.AddRequest(r);
        const CompiledRequests compiled(cfg->reqList);
        for (std::size_t count = 1; count <= 9; ++count) {
            for (std::size_t at = 0; at < count; ++at) {
                std::string stretch;
                for (std::size_t r = 0; r < count; ++r) {
                    stretch += RecordOf(rng, r == at ? c.match : std::string("BBBBBBBB.BBB"));
                }
                const std::vector<unsigned char> bytes(stretch.begin(), stretch.end());
                for (const Steps way : ways) {
                    EXPECT_EQ(PassingBy(compiled, way, bytes), std::vector<std::size_t>{at})
                        << c.match << " at " << at << " of " << count << ", way "
                        << static_cast<int>(way);
                }
            }
        }
    }
}

TEST(CompiledRequests, CopiesOfAPatternFormOneGroupInListOrder) {
    TestConfig cfg;
    for (const char* p : {"*.*.*", "A.ZIP", "*.*.*", "*.ZIP", "A.ZIP", "*.*.*"}) cfg.AddRequest(p);
    CompiledRequests compiled(cfg->reqList);
    EXPECT_EQ(compiled.Groups(), 3u);
    std::vector<std::uint32_t> hits;
    compiled.Match("A.ZIP", 5, hits);
    EXPECT_EQ(hits, (std::vector<std::uint32_t>{1, 3, 4}));
    compiled.Match("A.B.C", 5, hits);
    EXPECT_EQ(hits, (std::vector<std::uint32_t>{0, 2, 5}));

    // A retired group is no longer tested; the others still are.
    std::vector<std::uint32_t> groups;
    compiled.MatchGroups("A.B.C", 5, groups);
    ASSERT_EQ(groups.size(), 1u);
    compiled.Retire(groups[0]);
    compiled.Match("A.B.C", 5, hits);
    EXPECT_TRUE(hits.empty());
    compiled.Match("A.ZIP", 5, hits);
    EXPECT_EQ(hits, (std::vector<std::uint32_t>{1, 3, 4}));
}

TEST(CompiledRequests, RefusedRequestsMatchNothing) {
    TestConfig cfg;
    cfg.AddRequest("*.ZIP");
    ReqInfo* refused = cfg.AddRequest("A*");
    refused->status = WildcardLimit;
    cfg.AddRequest("A*");
    const CompiledRequests compiled(cfg->reqList);
    std::vector<std::uint32_t> hits;
    compiled.Match("A.ZIP", 5, hits);
    EXPECT_EQ(hits, (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(hits, PlainMatch(cfg, "A.ZIP"));
}

}  // namespace
}  // namespace kavro
