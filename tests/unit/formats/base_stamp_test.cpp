// The build stamp as kavro-index writes it and a call finds it again, and
// the bytes of files from other tools, which hold no stamp.
#include "formats/base_stamp.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "formats/areas_file.h"
#include "formats/master_index.h"

namespace kavro::formats {
namespace {

constexpr BaseStamp kStamp = 0x18F7BE15C42F2B2BULL;

TEST(BaseStamp, TextIsTheFolderName) {
    EXPECT_EQ(BaseStampText(kStamp), "18F7BE15C42F2B2B");
    EXPECT_EQ(BaseStampOfText("18F7BE15C42F2B2B"), kStamp);
    for (const char* other : {"18f7be15c42f2b2b", "18F7BE15C42F2B2", "00001", "18F7BE15C42F2B2BX",
                              "18F7BE15C42F2B2G", ""}) {
        EXPECT_EQ(BaseStampOfText(other), std::nullopt) << other;
    }
}

TEST(BaseStamp, IndexTailIsShorterThanARecord) {
    const std::string tail = IndexStampTail(kStamp);
    ASSERT_EQ(tail.size(), kIndexStampBytes);
    EXPECT_LT(tail.size(), kIndexRecordBytes);
    EXPECT_EQ(IndexStampOf(tail), kStamp);
    // The 8 bytes a partial record of another tool leaves, or bytes of the
    // right length without the tag, are no stamp.
    EXPECT_EQ(IndexStampOf(tail.substr(0, 8)), std::nullopt);
    EXPECT_EQ(IndexStampOf(std::string(kIndexStampBytes, '\0')), std::nullopt);
}

TEST(BaseStamp, AreasStampLiesOutsideTheFieldsKavroReads) {
    std::string bytes = AreasFileBytes({{"C:\\FILES\\", "C:\\BAR", "C:\\CAT\\FILES.BBS", 3}});
    const std::string plain = bytes;
    PutAreasStamp(bytes, {kStamp, "C:\\CAT\\18F7BE15C42F2B2B\\BASE.LCK"});
    AreaRecord first{};
    bytes.copy(reinterpret_cast<char*>(first.data()), first.size());
    const std::optional<AreasStamp> stamp = AreasStampOf(first);
    ASSERT_TRUE(stamp.has_value());
    EXPECT_EQ(stamp->stamp, kStamp);
    EXPECT_EQ(stamp->lockPath, "C:\\CAT\\18F7BE15C42F2B2B\\BASE.LCK");
    EXPECT_EQ(bytes.substr(0, kAreasStampOffset), plain.substr(0, kAreasStampOffset));
    EXPECT_EQ(bytes.substr(kAreasStampEnd), plain.substr(kAreasStampEnd));
    EXPECT_EQ(AreaRecordSize(first), kAreaRecordBytes);

    plain.copy(reinterpret_cast<char*>(first.data()), first.size());
    EXPECT_EQ(AreasStampOf(first), std::nullopt);
    EXPECT_THROW(PutAreasStamp(bytes, {kStamp, std::string(400, 'x')}), std::length_error);
}

TEST(BaseStamp, LongNamesStampIsACommentAtTheHead) {
    const std::string line = LongNamesStampLine(kStamp);
    EXPECT_EQ(line, "; file base 18F7BE15C42F2B2B\r\n");
    const struct {
        std::string head;
        std::optional<BaseStamp> stamp;
    } cases[] = {
        {"; first\r\n; second\r\n" + line + "NAME C:\\X\r\n", kStamp},
        {line, kStamp},
        {"; file base 18F7BE15C42F2B2B", kStamp},  // the head cut after it
        {"; file base 18F7BE15C42F2B2B\n", kStamp},
        {"NAME C:\\X\r\n" + line, std::nullopt},  // after an alias: not the head
        {"; file base 18F7BE15", std::nullopt},   // cut within it
        {"; file base 18f7be15c42f2b2b\r\n", std::nullopt},
        {"", std::nullopt},
        {std::string(600, ';') + "\r\n" + line, std::nullopt},  // beyond the head read
    };
    for (const auto& c : cases) EXPECT_EQ(LongNamesStampOf(c.head), c.stamp) << c.head;
}

}  // namespace
}  // namespace kavro::formats
