// Tests of the little-endian field readers and writers.
#include "platform/le_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace kavro {
namespace {

// The readers work in constant expressions, so layouts can be checked at
// compile time.
constexpr std::array<std::uint8_t, 4> kField = {0x78, 0x56, 0x34, 0xF2};
static_assert(ReadLe16(kField.data()) == 0x5678);
static_assert(ReadLe32(kField.data()) == 0xF2345678u);

TEST(LeBytes, ReadsLowByteFirstWithTheHighBitsIntact) {
    const std::uint8_t bytes[] = {0xFF, 0x12, 0x34, 0x80, 0xFE, 0xFF};
    EXPECT_EQ(ReadLe16(bytes), 0x12FF);
    EXPECT_EQ(ReadLe16(bytes + 2), 0x8034);
    EXPECT_EQ(ReadLe32(bytes + 1), 0xFE803412u);
    // A signed field: the two's complement of the 16-bit value.
    EXPECT_EQ(ReadLeS16(bytes + 4), -2);
    EXPECT_EQ(ReadLeS16(bytes + 2), -32716);
    EXPECT_EQ(ReadLeS16(bytes), 0x12FF);
}

TEST(LeBytes, WritesOnlyTheFieldsBytes) {
    std::uint8_t bytes[8] = {};
    PutLe16(bytes + 1, 0xA1B2);
    PutLe32(bytes + 3, 0xC1D2E3F4u);
    const std::uint8_t expected[8] = {0, 0xB2, 0xA1, 0xF4, 0xE3, 0xD2, 0xC1, 0};
    for (std::size_t i = 0; i < sizeof bytes; ++i) EXPECT_EQ(bytes[i], expected[i]) << i;
    EXPECT_EQ(ReadLe16(bytes + 1), 0xA1B2);
    EXPECT_EQ(ReadLe32(bytes + 3), 0xC1D2E3F4u);
}

}  // namespace
}  // namespace kavro
