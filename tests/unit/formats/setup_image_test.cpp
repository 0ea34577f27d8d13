// Field readers of the setup file image: byte order, and texts that never
// read past their room or the image.
#include <gtest/gtest.h>

#include "formats/setup_image.h"

namespace kavro {
namespace {

TEST(SetupImage, NumbersAreLittleEndian) {
    SetupImage image{};
    image[100] = 0x34;
    image[101] = 0x12;
    EXPECT_EQ(ReadLe16(image, 100), 0x1234);
    EXPECT_EQ(ReadU8(image, 101), 0x12);
    image[kSetupImageSize - 1] = 0xAB;
    EXPECT_EQ(ReadLe16(image, kSetupImageSize - 1), 0x00AB);  // the high byte lies beyond
    EXPECT_EQ(ReadU8(image, kSetupImageSize), 0);
}

TEST(SetupImage, TextsEndAtTheirNulTheirRoomOrTheImage) {
    SetupImage image{};
    const std::string text = "C:\\FD\\";
    std::copy(text.begin(), text.end(), image.begin() + 200);
    EXPECT_EQ(ReadText(image, {200, 80}), text);
    EXPECT_EQ(ReadText(image, {200, 3}), "C:\\");

    std::fill(image.end() - 5, image.end(), std::uint8_t{'Z'});
    EXPECT_EQ(ReadText(image, {kSetupImageSize - 5, 80}), "ZZZZZ");
    EXPECT_EQ(ReadText(image, {kSetupImageSize, 80}), "");
}

TEST(SetupImage, AddressEntriesMustLieWhollyInTheImage) {
    EXPECT_TRUE(HasAddressEntry(0));
    EXPECT_TRUE(HasAddressEntry(589));  // bytes 14688 to 14695
    EXPECT_FALSE(HasAddressEntry(590));
    EXPECT_FALSE(HasAddressEntry(65535));

    SetupImage image{};
    const std::uint8_t entry[] = {2, 0, 0xFA, 0, 10, 0, 1, 0};
    std::copy(std::begin(entry), std::end(entry), image.begin() + 9976 + 8);
    const Address a = ReadAddress(image, 1);
    EXPECT_EQ(a.zone, 2);
    EXPECT_EQ(a.net, 250);
    EXPECT_EQ(a.node, 10);
    EXPECT_EQ(a.point, 1);
}

}  // namespace
}  // namespace kavro
