// The message serial's CRC and the two in-place text fixes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "response/response.h"

namespace kavro {
namespace {

TEST(UpdBlkCrc32, AbcFromAllOnes) {
    EXPECT_EQ(UpdBlkCrc32(3, "abc", 0xFFFFFFFFu), 0xCADBBE3Du);
}

TEST(UpdBlkCrc32, CountZeroKeepsTheValue) {
    EXPECT_EQ(UpdBlkCrc32(0, "abc", 0x12345678u), 0x12345678u);
}

TEST(UpdBlkCrc32, RunsOnAcrossBlocksWithoutInversion) {
    const char* check = "123456789";
    const std::uint32_t whole = UpdBlkCrc32(9, check, 0xFFFFFFFFu);
    // The complement is the standard CRC-32 check value.
    EXPECT_EQ(~whole, 0xCBF43926u);
    const std::uint32_t part = UpdBlkCrc32(4, check, 0xFFFFFFFFu);
    EXPECT_EQ(UpdBlkCrc32(5, check + 4, part), whole);
}

TEST(UpdBlkCrc32, HighBytesIndexTheTable) {
    const unsigned char ff = 0xFF;
    // From 0, one byte 0xFF selects the last table entry.
    EXPECT_EQ(UpdBlkCrc32(1, &ff, 0), 0x2D02EF8Du);
}

TEST(TextFixes, ReplaceInPlaceUpToTheNul) {
    char name[] = "_Joe__User_\0_";
    EXPECT_EQ(StripUnderscores(name), name);
    EXPECT_EQ(std::string(name, sizeof name - 1), std::string(" Joe  User \0_", 13));

    char text[] = "one\ntwo\r\n\n\0\n";
    EXPECT_EQ(FixLinefeeds(text), text);
    EXPECT_EQ(std::string(text, sizeof text - 1), std::string("one\rtwo\r\r\r\0\n", 12));

    EXPECT_EQ(StripUnderscores(nullptr), nullptr);
    EXPECT_EQ(FixLinefeeds(nullptr), nullptr);
}

}  // namespace
}  // namespace kavro
