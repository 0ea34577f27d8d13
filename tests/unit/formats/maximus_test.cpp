// The BBS file writers, byte for byte: the master index and the catalogue
// pair, as KAVRO reads them.
#include "formats/catalogue.h"
#include "formats/master_index.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace kavro::formats {
namespace {

using namespace std::string_literals;

TEST(MaximusWriters, IndexRecordsOneAfterAnother) {
    const std::string bytes = IndexFileBytes({{"A.ZIP", 1, 2}, {"TWELVE_CHARS", 0x1234, 0xFFFF}});
    // name NUL-padded to 12 bytes, area and record number low byte first
    EXPECT_EQ(bytes,
              "A.ZIP\0\0\0\0\0\0\0"s
              "\x01\x00\x02\x00"s
              "TWELVE_CHARS"s
              "\x34\x12\xFF\xFF"s);
    EXPECT_EQ(IndexFileBytes({}), "");
    EXPECT_THROW(IndexFileBytes({{"THIRTEEN_CHAR", 0, 0}}), std::length_error);
}

TEST(MaximusWriters, CatalogueRecordsPointIntoTheDescriptions) {
    const CatalogueBytes c = CatalogueFiles({"Ab"s, std::nullopt, ""s}, 46);
    // FILES.DMP: a 2-byte length and the text for each file, 0 for none
    EXPECT_EQ(c.dmp,
              "\x02\x00"
              "Ab"
              "\x00\x00"
              "\x00\x00"s);
    // FILES.DAT: long enough to read 64 bytes of the last record
    ASSERT_EQ(c.dat.size(), 2u * 46 + 64);
    EXPECT_EQ(c.dat[13], '\x2E');                         // record size in record 0
    EXPECT_EQ(c.dat.substr(42, 4), "\x00\x00\x00\x00"s);  // file 0 at 0
    EXPECT_EQ(c.dat.substr(46 + 42, 4), "\x04\x00\x00\x00"s);
    EXPECT_EQ(c.dat.substr(92 + 42, 4), "\x06\x00\x00\x00"s);
}

TEST(CatalogueName, ReplacesFromTheLastDotOfTheWholePath) {
    struct Case {
        const char* list;
        const char* dat;
    };
    const std::vector<Case> cases = {
        {"C:\\BBS\\UTIL\\FILES.BBS", "C:\\BBS\\UTIL\\FILES.DAT"},
        {"C:\\BBS\\LISTS\\UTIL.LIST.TXT", "C:\\BBS\\LISTS\\UTIL.LIST.DAT"},
        {"C:\\BBS\\V1.0\\FILES", "C:\\BBS\\V1.DAT"},  // the directory's "."
        {"C:\\BBS\\LISTS\\FILES", "C:\\BBS\\LISTS\\FILES.DAT"},
        {"FILES.", "FILES.DAT"},
        {"", ".DAT"},
    };
    for (const Case& c : cases) EXPECT_EQ(CatalogueName(c.list, ".DAT"), c.dat) << c.list;
    EXPECT_EQ(CatalogueName("C:\\A\\FILES.BBS", ".DMP"), "C:\\A\\FILES.DMP");
}

}  // namespace
}  // namespace kavro::formats
