// Each format's reader decodes what its writer stores: the readers and the
// writers share one set of offsets, and a text that fills its field is cut
// at the field's end rather than running into the next one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bbs_file_writers.h"
#include "formats/areas_file.h"
#include "formats/barricade_file.h"
#include "formats/catalogue.h"
#include "formats/master_index.h"
#include "formats/request_fd.h"
#include "formats/setup_image.h"
#include "request_fd_writer.h"
#include "setup_fd_writer.h"

namespace kavro::formats {
namespace {

// The pointer looks into s itself, so s must outlive it and stay unchanged while it is in use. The
// tests below pass a named string for that reason.
const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

TEST(RecordDecoding, AreaRecordsGiveBackTheirFields) {
    struct Case {
        AreaEntry entry;
        std::uint16_t recordSize;
    };
    // The third case fills the three texts to their full room, leaving no space for a NUL, so a
    // reader that looked only for a NUL would run on into the next field. The -1 checks that the
    // privilege keeps its sign.
    const std::vector<Case> cases = {
        {{"C:\\FILES\\UTIL\\", "C:\\BBS\\UTIL.BAR", "C:\\LISTS\\UTIL.BBS", 5}, 1120},
        {{"", "", "", -1}, 800},
        {{std::string(kAreaFilePathRoom, 'F'), std::string(kAreaBarricadeRoom, 'B'),
          std::string(kAreaListPathRoom, 'L'), 32767},
         1200},
    };
    for (const Case& c : cases) {
        const std::string bytes = AreaRecordBytes(c.entry, c.recordSize);
        AreaRecord record{};
        // AreaRecord has a fixed size while the written record varies with recordSize. The smaller
        // of the two bounds the copy: a longer record loses its tail, and a shorter one leaves the
        // zeros set by record{}.
        std::memcpy(record.data(), bytes.data(), std::min(bytes.size(), record.size()));
        EXPECT_EQ(AreaRecordSize(record), c.recordSize);
        EXPECT_EQ(AreaFilePath(record), c.entry.filePath);
        EXPECT_EQ(AreaBarricadePath(record), c.entry.barricadePath);
        EXPECT_EQ(AreaListPath(record), c.entry.listPath);
        EXPECT_EQ(AreaPriv(record), c.entry.priv);
    }
}

TEST(RecordDecoding, SecurityRecordsGiveBackTheirFields) {
    struct Case {
        SecurityRecord record;
        bool inForce;
    };
    const std::vector<Case> cases = {
        {{"SECRET.ZIP", "PW", 1}, true},
        {{std::string(kRequestFdNameWidth, 'N'), std::string(kRequestFdPasswordWidth, 'P'), 1},
         true},
        {{"", "", 1}, true},
        {{"OFF.ZIP", "PW", 0}, false},
        {{"OFF.ZIP", "PW", 2}, false},  // only 1 puts a record in force
    };
    for (const Case& c : cases) {
        const std::string bytes = RequestFdRecord(c.record);
        // The decoder gets a bare pointer and no length, so a wrong size has to stop the test
        // before the decoding.
        ASSERT_EQ(bytes.size(), kRequestFdRecordSize);
        const RequestFdEntry entry = DecodeRequestFdRecord(bytes.data());
        EXPECT_EQ(entry.name, c.record.name);
        EXPECT_EQ(entry.password, c.record.password);
        EXPECT_EQ(entry.inForce, c.inForce) << int{c.record.inForce};
    }
}

TEST(RecordDecoding, IndexRecordsGiveBackTheirFields) {
    // 300 is 0x012C and 400 is 0x0190, so swapped bytes would show. 0xFFFE beside 0xFFFF tells the
    // area from the file number at the top of the range.
    const std::vector<IndexEntry> entries = {
        {"", 0, 0}, {"A", 1, 2}, {"EIGHT.TX", 300, 400}, {"TWELVE_CHARS", 0xFFFE, 0xFFFF}};
    for (const IndexEntry& e : entries) {
        const std::string bytes = IndexRecordBytes(e);
        EXPECT_EQ(IndexNameLength(Bytes(bytes)), e.name.size()) << e.name;
        EXPECT_EQ(IndexAreaNumber(Bytes(bytes)), e.area);
        EXPECT_EQ(IndexFileNumber(Bytes(bytes)), e.fileNum);
    }
    // The name ends at its first NUL whatever follows it, and never runs
    // into the numbers behind a full name.
    std::string bytes = IndexRecordBytes({"AB", 0x0101, 0x0101});
    // "AB" takes bytes 0 and 1 and its NUL byte 2. The X lands behind that NUL, so a length found
    // by trimming zeros from the end would be 4 instead of 2.
    bytes[3] = 'X';
    EXPECT_EQ(IndexNameLength(Bytes(bytes)), 2u);
    // 0x4141 puts the letter A in the four number bytes, so no NUL follows the full name and the
    // width alone must stop the count.
    bytes = IndexRecordBytes({"TWELVE_CHARS", 0x4141, 0x4141});
    EXPECT_EQ(IndexNameLength(Bytes(bytes)), kIndexNameWidth);
}

// The one-compare form against the plain loop: the first zero byte at every
// place of the name or none, before bytes of every kind, and the numbers
// behind the name never read as part of it.
TEST(RecordDecoding, TheNameLengthIsThatOfThePlainLoop) {
    // The last round, with zeroAt equal to the width, writes no zero and stands for a full name.
    for (std::size_t zeroAt = 0; zeroAt <= kIndexNameWidth; ++zeroAt) {
        // 0x01 and 0x80 are the hard values for zero tests done on whole words: a borrow out of a
        // zero byte can make a following 0x01 look like zero, and 0x80 has just its top bit set.
        for (const unsigned char fill : {0x01, 0x41, 0x7F, 0x80, 0xFF}) {
            unsigned char record[kIndexRecordBytes];
            std::fill(std::begin(record), std::end(record), fill);
            if (zeroAt < kIndexNameWidth) record[zeroAt] = 0;
            EXPECT_EQ(IndexNameLength(record), PlainIndexNameLength(record))
                << zeroAt << " " << int{fill};
            // The expected length is checked directly too, so the two forms cannot pass by sharing
            // the same mistake.
            EXPECT_EQ(IndexNameLength(record), zeroAt);
        }
    }
}

TEST(RecordDecoding, CatalogueRecordsLeadToTheirDescriptions) {
    const std::vector<std::optional<std::string>> descriptions = {"First", std::nullopt,
                                                                  "Third one"};
    // The description offset fills bytes 42 to 45, so 46 is the smallest size that holds it. 200
    // would turn negative if the size byte were read as signed.
    for (const std::uint8_t recordSize : {std::uint8_t{46}, std::uint8_t{64}, std::uint8_t{200}}) {
        const CatalogueBytes c = CatalogueFiles(descriptions, recordSize);
        EXPECT_EQ(DatRecordSize(Bytes(c.dat)), recordSize);
        for (std::size_t k = 0; k < descriptions.size(); ++k) {
            // The offset counts from the start of the dmp bytes and leads to the length, with the
            // text behind it. Here the three offsets are 0, 7 (2 + 5 for "First") and 9 (2 more
            // for the missing one).
            const std::uint32_t at = DatDescriptionAt(Bytes(c.dat) + k * recordSize);
            const std::uint16_t length = DmpTextLength(Bytes(c.dmp) + at);
            const std::string text = c.dmp.substr(at + kDmpLengthSize, length);
            // A missing description is stored with length 0, so it reads back as an empty text.
            EXPECT_EQ(text, descriptions[k].value_or("")) << k;
        }
    }
}

TEST(RecordDecoding, SetupMatchingEntriesGiveBackTheirFields) {
    SetupFd setup;
    // Zone and net differ from entry to entry, so a wrong stride shows up as a neighbour's values.
    for (std::uint16_t k = 0; k < setup::kMatchingEntries; ++k) {
        setup.matching.push_back({static_cast<std::uint16_t>(k + 1),
                                  static_cast<std::uint16_t>(1000 + k),
                                  static_cast<std::uint16_t>(k % 5)});
    }
    const std::string bytes = SetupFdBytes(setup);
    SetupImage image{};
    std::memcpy(image.data(), bytes.data(), std::min(bytes.size(), image.size()));
    for (std::size_t k = 0; k < setup::kMatchingEntries; ++k) {
        const SetupMatch m = ReadMatch(image, k);
        EXPECT_EQ(m.zone, setup.matching[k].zone) << k;
        EXPECT_EQ(m.net, setup.matching[k].net) << k;
        EXPECT_EQ(m.addressIndex, setup.matching[k].addressIndex) << k;
    }
}

TEST(RecordDecoding, BarricadeCommentsStartWithSemicolonOrPercent) {
    EXPECT_TRUE(IsBarricadeComment(";note"));
    EXPECT_TRUE(IsBarricadeComment("%"));
    EXPECT_FALSE(IsBarricadeComment("!SYSOP"));
    // A semicolon past the first character does not make the line a comment.
    EXPECT_FALSE(IsBarricadeComment("PW;X"));
}

}  // namespace
}  // namespace kavro::formats
