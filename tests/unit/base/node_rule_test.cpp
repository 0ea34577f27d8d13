// Reading a "node" line: a rule that guards files is taken whole or not at
// all, and its pattern matches the addresses it says.
#include "base/node_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kavro {
namespace {

std::optional<NodeRule> Read(const std::vector<std::string_view>& words) {
    return ReadNodeRule(words);
}

TEST(NodeRuleTest, ReadsEverySetting) {
    const std::optional<NodeRule> rule =
        Read({"2:5020/*", "priv", "WORTHY", "filelimit", "5", "kbytelimit", "600", "timelimit", "9",
              "dayfiles", "20", "DAYKBYTES", "10000"});
    ASSERT_TRUE(rule);
    EXPECT_FALSE(rule->unprotectedPool);
    EXPECT_EQ(rule->priv, Priv{3});
    EXPECT_EQ(rule->fileLimit, 5);
    EXPECT_EQ(rule->kbyteLimit, 600);
    EXPECT_EQ(rule->timeLimit, 9);
    EXPECT_EQ(rule->dayFiles, 20u);
    EXPECT_EQ(rule->dayKbytes, 10000u);
    EXPECT_EQ(Read({"2:5020/1", "priv", "100"})->priv, Priv{100});
    EXPECT_TRUE(Read({"unprotected", "dayfiles", "50"})->unprotectedPool);
}

TEST(NodeRuleTest, ALineThatDoesNotReadWholeIsNoRule) {
    const std::vector<std::vector<std::string_view>> lines = {
        {"2:5020/*"},                            // sets nothing
        {"2:5020/*", "priv"},                    // a setting without its value
        {"2:5020/*", "priv", "NORMALL"},         // no such level
        {"2:5020/*", "priv", "65546"},           // beyond the field: never SYSOP by wrapping
        {"2:5020/*", "priv", "-1"},              // no number of digits
        {"2:5020/*", "filelimit", "256"},        // beyond the field
        {"2:5020/*", "kbytelimit", "65536"},     // beyond the field
        {"2:5020/*", "dayfiles", "4294967296"},  // beyond the field
        {"2:5020/*", "dayfiles", "ten"},         // no number
        {"2:5020/*", "priv", "NORMAL", "priv", "WORTHY"},  // given twice
        {"2:5020/*", "speed", "5"},                        // no such setting
        {"unprotected", "priv", "WORTHY"},                 // the pool is a quota only
        {"0:5020/1", "priv", "NORMAL"},                    // zone 0
        {"2:70000/1", "priv", "NORMAL"},                   // beyond 16 bits
        {"2:5020", "priv", "NORMAL"},                      // no node
        {"2:*/1", "priv", "NORMAL"},                       // a fixed part after "*"
        {"2:5020/*.1", "priv", "NORMAL"},                  // a point of any node
        {"2:5020/1@fidonet", "priv", "NORMAL"},            // no domain
        {"nodes", "priv", "NORMAL"},                       // no pattern
    };
    for (const auto& words : lines) {
        std::string text;
        for (std::string_view w : words) text += std::string(w) + " ";
        EXPECT_FALSE(Read(words)) << text;
    }
}

TEST(NodeRuleTest, PatternsMatchWhatTheySay) {
    struct Case {
        std::string_view pattern;
        Address addr;
        bool matches;
    };
    const Case cases[] = {
        {"*", {1, 2, 3, 4}, true},
        {"2:*", {2, 5020, 1, 0}, true},
        {"2:*", {1, 5020, 1, 0}, false},
        {"2:5020/*", {2, 5020, 9, 3}, true},
        {"2:5020/*", {2, 5021, 9, 0}, false},
        {"2:5020/1", {2, 5020, 1, 0}, true},
        {"2:5020/1", {2, 5020, 1, 1}, false},  // a point is a system of its own
        {"2:5020/1.*", {2, 5020, 1, 7}, true},
        {"2:5020/1.7", {2, 5020, 1, 7}, true},
        {"2:5020/1.7", {2, 5020, 1, 8}, false},
    };
    for (const Case& c : cases) {
        const std::optional<NodeRule> rule = Read({c.pattern, "filelimit", "1"});
        ASSERT_TRUE(rule) << c.pattern;
        EXPECT_EQ(PatternMatches(rule->pattern, c.addr), c.matches) << c.pattern;
    }
    EXPECT_LT(PatternParts(Read({"2:*", "filelimit", "1"})->pattern),
              PatternParts(Read({"2:5020/*", "filelimit", "1"})->pattern));
    EXPECT_LT(PatternParts(Read({"2:5020/1.*", "filelimit", "1"})->pattern),
              PatternParts(Read({"2:5020/1", "filelimit", "1"})->pattern));
}

}  // namespace
}  // namespace kavro
