/*
 * Checks that GetEnv tells an unset variable from an empty one and finds nothing for unusable
 * names.
 */
#include "platform/env.h"

#include <gtest/gtest.h>

#include "scoped_env.h"

namespace kavro {
namespace {

using testing::ScopedEnv;

TEST(EnvTest, AbsentDiffersFromEmpty) {
    {
        ScopedEnv fd("KAVRO_TEST_FD", std::string("C:\\FD"));
        EXPECT_EQ(GetEnv("KAVRO_TEST_FD"), "C:\\FD");
    }
    EXPECT_FALSE(GetEnv("KAVRO_TEST_FD").has_value());
    {
        ScopedEnv fd("KAVRO_TEST_FD", std::string());
        EXPECT_EQ(GetEnv("KAVRO_TEST_FD"), "");
    }
    EXPECT_FALSE(GetEnv("").has_value());
    // The explicit length keeps the NUL in the name; cut there, it would read PATH.
    EXPECT_FALSE(GetEnv(std::string_view("PATH\0X", 6)).has_value());
}

}  // namespace
}  // namespace kavro
