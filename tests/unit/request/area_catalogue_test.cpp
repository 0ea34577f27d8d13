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

class CatalogueTest : public ::testing::Test {
  protected:
    void SetUp() override { setenv("KAVRO_DRIVE_C", dir_.root().c_str(), 1); }
    void TearDown() override {
        CloseCatalogue(cat_);
        unsetenv("KAVRO_DRIVE_C");
    }

    void Write(const std::string& dat, const std::string& dmp) {
        dir_.Write("FILES.DAT", dat);
        dir_.Write("FILES.DMP", dmp);
    }
    void Open() { OpenCatalogue(cat_, "C:\\FILES.BBS"); }

    testing::TempDir dir_;
    AreaCatalogue cat_{};
};

TEST_F(CatalogueTest, DescriptionOfEachRecord) {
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
    std::string farPosition = files.dat;
    farPosition[64 + 45] = '\x7F';  // record 1 points far beyond FILES.DMP
    const std::size_t text0 = 2;    // FILES.DMP: length of record 0's text, then the text
    const std::vector<Case> cases = {
        {"record cut short", files.dat.substr(0, 64 + 40), files.dmp, 1},
        {"text cut short", files.dat, files.dmp.substr(0, text0 + 4), 0},
        {"length cut short", files.dat, files.dmp.substr(0, 1), 0},
        {"position beyond FILES.DMP", farPosition, files.dmp, 1},
    };
    for (const Case& c : cases) {
        Write(c.dat, c.dmp);
        Open();
        EXPECT_EQ(ReadDescription(cat_, c.fileNum), std::nullopt) << c.what;
    }
}

TEST_F(CatalogueTest, RecordSizeZeroDescribesOnlyTheFirstFile) {
    auto files = CatalogueFiles({"first", "second"});
    files.dat[13] = '\0';
    Write(files.dat, files.dmp);
    Open();
    EXPECT_EQ(ReadDescription(cat_, 0), "first");
    EXPECT_EQ(ReadDescription(cat_, 1), std::nullopt);
}

TEST_F(CatalogueTest, MissingFilesWarnAndLeaveItClosed) {
    const auto files = CatalogueFiles({"first"});
    {
        dir_.Write("FILES.DAT", files.dat);
        testing::LogCapture log;
        Open();
        EXPECT_EQ(log.Finish(), (std::vector<std::string>{"Warning: Unable to open file:",
                                                          "         C:\\FILES.DMP."}));
        EXPECT_FALSE(cat_.dat);
        EXPECT_EQ(ReadDescription(cat_, 0), std::nullopt);
    }
    {
        testing::TempDir empty;
        setenv("KAVRO_DRIVE_C", empty.root().c_str(), 1);
        empty.Write("FILES.DMP", files.dmp);
        testing::LogCapture log;
        Open();
        // FILES.DMP is not tried once FILES.DAT is missing.
        EXPECT_EQ(log.Finish(), (std::vector<std::string>{"Warning: Unable to open file:",
                                                          "         C:\\FILES.DAT."}));
        EXPECT_FALSE(cat_.dmp);
    }
}

}  // namespace
}  // namespace kavro
