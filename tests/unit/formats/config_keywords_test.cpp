// The table of configuration keywords: one entry per keyword, each read by
// some program, found without regard to case as every reader finds it.
// (Each reader's handlers are held to the table at compile time.)
#include "formats/config_keywords.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kavro::formats {
namespace {

TEST(ConfigKeywords, EachOnceInLowerCaseAndReadBySomeProgram) {
    std::set<std::string_view> names;
    for (const ConfigKeyword& keyword : kConfigKeywords) {
        EXPECT_TRUE(names.insert(keyword.name).second) << keyword.name;
        EXPECT_NE(keyword.readers(), 0) << keyword.name;
        for (const char c : keyword.name) EXPECT_TRUE(c >= 'a' && c <= 'z') << keyword.name;
    }
}

TEST(ConfigKeywords, FoundWithoutRegardToCase) {
    EXPECT_NE(FindConfigKeyword("SecPriv"), nullptr);
    EXPECT_EQ(FindConfigKeyword("MAGIC")->value, ConfigValue::Magic);
    EXPECT_EQ(FindConfigKeyword("filearea")->readers(), kReadByIndex);
    EXPECT_EQ(FindConfigKeyword("secprive"), nullptr);
    EXPECT_EQ(FindConfigKeyword(""), nullptr);
}

}  // namespace
}  // namespace kavro::formats
