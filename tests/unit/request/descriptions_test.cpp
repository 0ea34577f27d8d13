// Tests of the descriptions read once the checks are done: only the files
// sent are described, the catalogue's warnings are given once, at the area
// search, and a catalogue that changed since gives no description.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bbs.h"
#include "checks/checks.h"
#include "fault_injection.h"
#include "harness.h"
#include "log_lines.h"
#include "request/request.h"
#include "request_fd_writer.h"
#include "test_config.h"

namespace kavro {
namespace {

using testing::BbsArea;
using Messages = std::vector<std::string>;

constexpr const char* kSecurityPath = "C:\\FD\\REQUEST.FD";

// Area 0 is open to every caller, area 1 only to the sysop; every file has a
// description.
std::vector<BbsArea> TwoAreas() {
    return {
        {.dir = "C:\\OPEN\\",
         .priv = 0,
         .files = {{"SENT.ZIP", 10, 0, "sent one"},
                   {"GONE.ZIP", 10, 0, "gone one", false},
                   {"LOCKED.ZIP", 10, 0, "locked one"},
                   {"BIG.ZIP", 5000, 0, "big one"},
                   {"OLD.ZIP", 10, 0, "old one"}}},
        {.dir = "C:\\SYSOP\\", .priv = 10, .files = {{"HIGH.ZIP", 10, 0, "high one"}}},
    };
}

class DescriptionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("KAVRO_DRIVE_C", dir_.Path("C").c_str(), 1);
        testing::BuildBbs(dir_, TwoAreas());
        dir_.Write("C/FD/REQUEST.FD", formats::RequestFdFile({{"LOCKED.ZIP", "PW"}}));
        dir_.Write("C/ALIAS/FIRST.ZIP", "x");
        cfg_->areasPath = std::string(testing::kBbsAreasPath);
        cfg_->securityPath = kSecurityPath;
        cfg_->describe = 1;
        cfg_->priv = 2;
    }
    void TearDown() override { unsetenv("KAVRO_DRIVE_C"); }

    // The stages from the area search to the descriptions, as a run calls
    // them.
    void RunStages() {
        ASSERT_EQ(LoadAreas(cfg_.get()), 1);
        ASSERT_EQ(CheckSecurity(cfg_.get()), 1);
        ASSERT_EQ(CheckLimits(cfg_.get()), 1);
        ASSERT_TRUE(LoadDescriptions(cfg_.get()));
    }

    static std::uint64_t CatalogueReads() {
        return ReadsAtPlaces("FILES.DAT") + ReadsAtPlaces("FILES.DMP");
    }

    testing::TempDir dir_;
    testing::TestConfig cfg_;
};

// Whatever refuses a file, no description is read for it: a run whose
// candidates are all refused reads nothing of the catalogues.
TEST_F(DescriptionsTest, RefusedFilesCostNoReading) {
    struct Case {
        const char* what;
        const char* name;
        std::uint16_t area;
        std::uint16_t fileNum;
        int status;
    };
    const std::vector<Case> cases = {
        {"missing", "GONE.ZIP", 0, 1, Missing},
        {"no privilege", "HIGH.ZIP", 1, 0, NoPrivilege},
        {"file password", "LOCKED.ZIP", 0, 2, BadPassword},
        {"file limit", "SENT.ZIP", 0, 0, FileLimit},
        {"byte limit", "BIG.ZIP", 0, 3, ByteLimit},
        {"not newer", "OLD.ZIP", 0, 4, NoUpdate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TestConfig cfg;
        cfg->areasPath = std::string(testing::kBbsAreasPath);
        cfg->securityPath = kSecurityPath;
        cfg->describe = 1;
        cfg->priv = 2;
        cfg->fileLimit = c.status == FileLimit ? 1 : 0;
        cfg->kbyteLimit = c.status == ByteLimit ? 3 : 0;
        // The alias file comes first and takes the one file of a limit.
        if (c.status == FileLimit) cfg.AddCandidate("C:\\ALIAS\\FIRST.ZIP", cfg.AddRequest("*"));
        // A negative time asks for files newer than it.
        const std::int32_t since = c.status == NoUpdate ? -2000000000 : 0;
        ReqInfo* req = cfg.AddRequest(c.name, std::nullopt, since);
        RspInfo* rsp = cfg.AddCandidate(c.name, req, c.area, c.fileNum);

        testing::LogCapture log;
        const std::uint64_t before = CatalogueReads();
        ASSERT_EQ(LoadAreas(cfg.get()), 1);
        ASSERT_EQ(CheckSecurity(cfg.get()), 1);
        ASSERT_EQ(CheckLimits(cfg.get()), 1);
        ASSERT_TRUE(LoadDescriptions(cfg.get()));
        EXPECT_EQ(CatalogueReads(), before);
        EXPECT_EQ(rsp->status, c.status);
        EXPECT_EQ(rsp->desc, std::nullopt);
        EXPECT_TRUE(log.Finish().empty());
    }
}

// The files sent get their descriptions, the others in the same areas none.
TEST_F(DescriptionsTest, OnlyTheFilesSentAreDescribed) {
    ReqInfo* any = cfg_.AddRequest("*");
    cfg_.AddCandidate("HIGH.ZIP", any, 1, 0);
    cfg_.AddCandidate("OLD.ZIP", any, 0, 4);
    cfg_.AddCandidate("LOCKED.ZIP", any, 0, 2);
    cfg_.AddCandidate("GONE.ZIP", any, 0, 1);
    cfg_.AddCandidate("SENT.ZIP", any, 0, 0);
    cfg_.AddCandidate("SENT.ZIP", any, 0, 0);  // sent once, reported twice

    testing::LogCapture log;
    const std::uint64_t before = CatalogueReads();
    RunStages();
    EXPECT_GT(CatalogueReads(), before);
    EXPECT_TRUE(log.Finish().empty());
    std::vector<std::optional<std::string>> descs;
    std::vector<int> statuses;
    for (const RspInfo* rsp : cfg_.Candidates()) {
        descs.push_back(rsp->desc);
        statuses.push_back(rsp->status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{NoPrivilege, Okay, BadPassword, Missing, Okay, Okay}));
    EXPECT_EQ(descs,
              (std::vector<std::optional<std::string>>{std::nullopt, "old one", std::nullopt,
                                                       std::nullopt, "sent one", "sent one"}));
}

// A catalogue that changed between the area search and the descriptions
// gives no description and no second warning: the reply says "Ok".
TEST_F(DescriptionsTest, ACatalogueChangedSinceTheSearchGivesNoDescription) {
    struct Case {
        const char* what;
        void (*change)(const testing::TempDir& dir);
        std::optional<InjectedFault> fault = std::nullopt;
    };
    const std::vector<Case> cases = {
        {"FILES.DMP removed",
         [](const testing::TempDir& d) { std::filesystem::remove(d.Path("C/OPEN/FILES.DMP")); }},
        {"FILES.DAT removed",
         [](const testing::TempDir& d) { std::filesystem::remove(d.Path("C/OPEN/FILES.DAT")); }},
        {"FILES.DAT now a folder",
         [](const testing::TempDir& d) {
             std::filesystem::remove(d.Path("C/OPEN/FILES.DAT"));
             d.MakeDir("C/OPEN/FILES.DAT");
         }},
        {"FILES.DMP cut short",
         [](const testing::TempDir& d) { d.Write("C/OPEN/FILES.DMP", "x"); }},
        {"FILES.DMP unreadable", [](const testing::TempDir&) {}, InjectedFault{"FILES.DMP", 0}},
        {"FILES.DAT unreadable", [](const testing::TempDir&) {}, InjectedFault{"FILES.DAT", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        setenv("KAVRO_DRIVE_C", dir.Path("C").c_str(), 1);
        testing::BuildBbs(dir, TwoAreas());
        testing::TestConfig cfg;
        cfg->areasPath = std::string(testing::kBbsAreasPath);
        cfg->describe = 1;
        RspInfo* rsp = cfg.AddCandidate("SENT.ZIP", cfg.AddRequest("*"), 0, 0);

        testing::LogCapture log;
        ASSERT_EQ(LoadAreas(cfg.get()), 1);
        c.change(dir);
        if (c.fault) InjectFault(*c.fault);
        ASSERT_EQ(CheckLimits(cfg.get()), 1);
        const bool loaded = LoadDescriptions(cfg.get());
        ClearFault();
        EXPECT_TRUE(loaded);
        EXPECT_EQ(rsp->status, Okay);
        EXPECT_EQ(rsp->desc, std::nullopt);
        EXPECT_TRUE(log.Finish().empty());
    }
}

// The warning of a catalogue that does not open is given once, when the
// area is entered; one that comes meanwhile is not read: the area has no
// descriptions, as the search found it.
TEST_F(DescriptionsTest, AMissingCatalogueWarnsOnceAndStaysUnread) {
    const std::string dmp = dir_.Read("C/OPEN/FILES.DMP");
    std::filesystem::remove(dir_.Path("C/OPEN/FILES.DMP"));
    ReqInfo* any = cfg_.AddRequest("*");
    RspInfo* rsp = cfg_.AddCandidate("SENT.ZIP", any, 0, 0);

    testing::LogCapture log;
    ASSERT_EQ(LoadAreas(cfg_.get()), 1);
    EXPECT_EQ(log.Finish(),
              (Messages{"Warning: Unable to open file:", "         C:\\OPEN\\FILES.DMP."}));
    dir_.Write("C/OPEN/FILES.DMP", dmp);
    testing::LogCapture later;
    ASSERT_EQ(CheckSecurity(cfg_.get()), 1);
    ASSERT_EQ(CheckLimits(cfg_.get()), 1);
    ASSERT_TRUE(LoadDescriptions(cfg_.get()));
    EXPECT_TRUE(later.Finish().empty());
    EXPECT_EQ(rsp->status, Okay);
    EXPECT_EQ(rsp->desc, std::nullopt);
}

}  // namespace
}  // namespace kavro
