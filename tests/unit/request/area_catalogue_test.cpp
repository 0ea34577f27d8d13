// Tests of reading descriptions from FILES.DAT and FILES.DMP.
#include "request/area_catalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "formats/catalogue.h"
#include "harness.h"
#include "log_lines.h"

namespace kavro {
namespace {

using formats::CatalogueFiles;

// Each test works on one catalogue, cat_, which may be opened several times. Drive C: is a scratch
// folder, so the DOS paths in the tests lead to the files written there.
class CatalogueTest : public ::testing::Test {
  protected:
    void SetUp() override { setenv("KAVRO_DRIVE_C", dir_.root().c_str(), 1); }
    // Runs while dir_ still exists, so the files are closed before their folder goes.
    // CloseCatalogue also has to accept a catalogue that is already closed, as the missing-files
    // test leaves it.
    void TearDown() override {
        CloseCatalogue(cat_);
        unsetenv("KAVRO_DRIVE_C");
    }

    void Write(const std::string& dat, const std::string& dmp) {
        dir_.Write("FILES.DAT", dat);
        dir_.Write("FILES.DMP", dmp);
    }
    // The path given is that of FILES.BBS, which no test writes: only its folder matters, and
    // FILES.DAT and FILES.DMP are looked for beside it.
    void Open() { OpenCatalogue(cat_, "C:\\FILES.BBS"); }

    testing::TempDir dir_;
    AreaCatalogue cat_{};
};

TEST_F(CatalogueTest, DescriptionOfEachRecord) {
    // The explicit length 8 keeps the zero byte and the text after it; built from the bare
    // literal, the string would end at "cut" and the reader's own stop at the zero would go
    // untested.
    const auto files =
        CatalogueFiles({"first", std::nullopt, std::string("cut\0here", 8), "last"}, 100);
    Write(files.dat, files.dmp);
    Open();
    EXPECT_EQ(cat_.recordSize, 100);
    EXPECT_EQ(ReadDescription(cat_, 0), "first");
    EXPECT_EQ(ReadDescription(cat_, 1), std::nullopt);  // length 0
    EXPECT_EQ(ReadDescription(cat_, 2), "cut");         // up to the first zero byte
    EXPECT_EQ(ReadDescription(cat_, 3), "last");
    EXPECT_EQ(ReadDescription(cat_, 4), std::nullopt);  // no such record
    EXPECT_EQ(ReadDescription(cat_, 0), "first");       // positioned again each time
}

TEST_F(CatalogueTest, LongestDescriptionIsReadWhole) {
    // 65535 is the largest length that the two-byte field before a text can hold.
    const std::string text(65535, 'x');
    const auto files = CatalogueFiles({text});
    Write(files.dat, files.dmp);
    Open();
    EXPECT_EQ(ReadDescription(cat_, 0), text);
}

TEST_F(CatalogueTest, WhatCannotBeReadInFullGivesNoDescription) {
    const auto files = CatalogueFiles({"0123456789", "second"});
    struct Case {
        const char* what;
        std::string dat;
        std::string dmp;
        std::uint16_t fileNum;
    };
    // Records are 64 bytes long here, so record 1 starts at byte 64 and this changes byte 45
    // within it.
    std::string farPosition = files.dat;
    farPosition[64 + 45] = '\x7F';  // record 1 points far beyond FILES.DMP
    const std::size_t text0 = 2;    // FILES.DMP: length of record 0's text, then the text
    // Each case damages one record and asks for that one. The cuts leave 40 of record 1's 64
    // bytes, 4 of the 10 text bytes, and 1 of the 2 length bytes; a part that was read must not be
    // returned as a description.
    const std::vector<Case> cases = {
        {"record cut short", files.dat.substr(0, 64 + 40), files.dmp, 1},
        {"text cut short", files.dat, files.dmp.substr(0, text0 + 4), 0},
        {"length cut short", files.dat, files.dmp.substr(0, 1), 0},
        {"position beyond FILES.DMP", farPosition, files.dmp, 1},
    };
    // Every pass opens into the same cat_, so a new opening has to replace the files of the pass
    // before.
    for (const Case& c : cases) {
        Write(c.dat, c.dmp);
        Open();
        EXPECT_EQ(ReadDescription(cat_, c.fileNum), std::nullopt) << c.what;
    }
}

TEST_F(CatalogueTest, RecordSizeZeroDescribesOnlyTheFirstFile) {
    auto files = CatalogueFiles({"first", "second"});
    // Clears the record size in the first record. Multiplying by it would place record 1 at 1 * 0
    // = 0, on top of record 0, so the second file would wrongly get the text "first"; it must get
    // none.
    files.dat[13] = '\0';
    Write(files.dat, files.dmp);
    Open();
    EXPECT_EQ(ReadDescription(cat_, 0), "first");
    EXPECT_EQ(ReadDescription(cat_, 1), std::nullopt);
}

// The opening when the area is entered warns about the first file that
// does not open; the opening for the descriptions says nothing and leaves
// the catalogue closed.
TEST_F(CatalogueTest, MissingFilesWarnOnceAndLeaveItClosed) {
    const auto files = CatalogueFiles({"first"});
    using Messages = std::vector<std::string>;
    // An empty warnings list also stands for success: the loop derives from it whether the
    // catalogue opens, whether both files are held and whether a description is found.
    struct Case {
        const char* what;
        std::optional<std::string> dat;
        std::optional<std::string> dmp;
        bool datIsFolder = false;
        Messages warnings;
    };
    // The complete pair comes first and leaves cat_ open, so the next case also shows that a
    // failed opening drops the files held before.
    const std::vector<Case> cases = {
        {"both there", files.dat, files.dmp, false, {}},
        {"no FILES.DMP",
         files.dat,
         std::nullopt,
         false,
         {"Warning: Unable to open file:", "         C:\\FILES.DMP."}},
        // FILES.DMP is not tried once FILES.DAT is missing.
        {"no FILES.DAT",
         std::nullopt,
         files.dmp,
         false,
         {"Warning: Unable to open file:", "         C:\\FILES.DAT."}},
        {"neither",
         std::nullopt,
         std::nullopt,
         false,
         {"Warning: Unable to open file:", "         C:\\FILES.DAT."}},
        {"FILES.DAT a folder",
         std::nullopt,
         files.dmp,
         true,
         {"Warning: Unable to open file:", "         C:\\FILES.DAT."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, as a file left by an earlier one would no longer be
        // missing.
        testing::TempDir dir;
        setenv("KAVRO_DRIVE_C", dir.root().c_str(), 1);
        if (c.dat) dir.Write("FILES.DAT", *c.dat);
        if (c.dmp) dir.Write("FILES.DMP", *c.dmp);
        // On Linux, fopen can open a folder for reading and only the reads fail, so a successful
        // fopen alone would not prove that FILES.DAT is usable.
        if (c.datIsFolder) dir.MakeDir("FILES.DAT");
        {
            testing::LogCapture log;
            EXPECT_EQ(CatalogueOpens("C:\\FILES.BBS"), c.warnings.empty());
            EXPECT_EQ(log.Finish(), c.warnings);
        }
        testing::LogCapture log;
        Open();
        EXPECT_TRUE(log.Finish().empty());
        // Both or neither: without FILES.DMP, FILES.DAT must not stay open either, although it
        // exists.
        EXPECT_EQ(static_cast<bool>(cat_.dat), c.warnings.empty());
        EXPECT_EQ(static_cast<bool>(cat_.dmp), c.warnings.empty());
        EXPECT_EQ(ReadDescription(cat_, 0),
                  c.warnings.empty() ? std::optional<std::string>("first") : std::nullopt);
    }
}

}  // namespace
}  // namespace kavro
