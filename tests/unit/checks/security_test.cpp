// Tests of the file passwords from the mailer's security file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "checks/checks.h"
#include "fault_injection.h"
#include "file_password_reference.h"
#include "flexlist/flexlist.h"
#include "formats/request_fd.h"
#include "harness.h"
#include "log_lines.h"
#include "request/request.h"
#include "request_fd_writer.h"
#include "test_config.h"

namespace kavro {
namespace {

using formats::RequestFdFile;
using formats::RequestFdRecord;
using formats::SecurityRecord;

using Statuses = std::vector<int>;

constexpr const char* kSecurityPath = "C:\\FD\\REQUEST.FD";

// A system on drive C: with the mailer's security file at C:\FD\REQUEST.FD.
class CheckSecurityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("KAVRO_DRIVE_C", dir_.root().c_str(), 1);
        cfg_->securityPath = kSecurityPath;
    }
    void TearDown() override { unsetenv("KAVRO_DRIVE_C"); }

    void WriteSecurity(const std::vector<SecurityRecord>& records) {
        dir_.Write("FD/REQUEST.FD", RequestFdFile(records));
    }

    // The candidates' statuses in list order.
    Statuses Results() const {
        Statuses out;
        for (const RspInfo* rsp : cfg_.Candidates()) out.push_back(rsp->status);
        return out;
    }

    testing::TempDir dir_;
    testing::TestConfig cfg_;
};

TEST_F(CheckSecurityTest, NameMatchesAnywhereInThePath) {
    WriteSecurity({{"B.ZIP", "SECRET"}});
    ReqInfo* req = cfg_.AddRequest("*.ZIP");
    cfg_.AddCandidate("C:\\FILES\\B.ZIP", req);
    cfg_.AddCandidate("C:\\FILES\\AB.ZIP", req);  // the name as the tail of a longer one
    cfg_.AddCandidate("D:\\B.ZIP\\X.TXT", req);   // in a directory part
    cfg_.AddCandidate("C:\\FILES\\B.ARJ", req);
    cfg_.AddCandidate("C:\\FILES\\BZIP", req);

    EXPECT_EQ(CheckSecurity(cfg_.get()), 1);
    EXPECT_EQ(Results(), (Statuses{BadPassword, BadPassword, BadPassword, Okay, Okay}));
}

TEST_F(CheckSecurityTest, LowerCaseRecordNameMatches) {
    WriteSecurity({{"secret.zip", "pw"}});
    cfg_.AddCandidate("C:\\FILES\\SECRET.ZIP", cfg_.AddRequest("SECRET.ZIP"));

    CheckSecurity(cfg_.get());
    EXPECT_EQ(Results(), (Statuses{BadPassword}));
}

TEST_F(CheckSecurityTest, PasswordDecides) {
    WriteSecurity({{"A.ZIP", "SeCrEt"}});
    cfg_.AddCandidate("C:\\A.ZIP", cfg_.AddRequest("A.ZIP"));                  // none
    cfg_.AddCandidate("C:\\A.ZIP", cfg_.AddRequest("A.ZIP", "secret"));        // other case
    cfg_.AddCandidate("C:\\A.ZIP", cfg_.AddRequest("A.ZIP", "SECRETS"));       // longer
    cfg_.AddCandidate("C:\\A.ZIP", cfg_.AddRequest("A.ZIP", "SECRE"));         // shorter
    cfg_.AddCandidate("C:\\A.ZIP", cfg_.AddRequest("A.ZIP", ""));              // present, empty
    cfg_.AddCandidate("C:\\OTHER.ZIP", cfg_.AddRequest("OTHER.ZIP", "NONE"));  // not named

    CheckSecurity(cfg_.get());
    EXPECT_EQ(Results(),
              (Statuses{BadPassword, Okay, BadPassword, BadPassword, BadPassword, Okay}));
}

TEST_F(CheckSecurityTest, EmptyPasswordInRecordAdmitsOnlyAnEmptyOne) {
    WriteSecurity({{"A.ZIP", ""}});
    cfg_.AddCandidate("C:\\A.ZIP", cfg_.AddRequest("A.ZIP"));
    cfg_.AddCandidate("C:\\A.ZIP", cfg_.AddRequest("A.ZIP", ""));

    CheckSecurity(cfg_.get());
    EXPECT_EQ(Results(), (Statuses{BadPassword, Okay}));
}

TEST_F(CheckSecurityTest, TwoRecordsForOneFileRefuseEveryPassword) {
    WriteSecurity({{"A.ZIP", "ONE"}, {"A.ZIP", "TWO"}});
    cfg_.AddCandidate("C:\\A.ZIP", cfg_.AddRequest("A.ZIP", "ONE"));
    cfg_.AddCandidate("C:\\A.ZIP", cfg_.AddRequest("A.ZIP", "TWO"));

    CheckSecurity(cfg_.get());
    EXPECT_EQ(Results(), (Statuses{BadPassword, BadPassword}));
}

TEST_F(CheckSecurityTest, OnlyRecordsInForceApply) {
    WriteSecurity({{"A.ZIP", "X", 0}, {"A.ZIP", "Y", 2}, {"A.ZIP", "Z", 0xFF}, {"B.ZIP", "W", 1}});
    cfg_.AddCandidate("C:\\A.ZIP", cfg_.AddRequest("A.ZIP"));
    cfg_.AddCandidate("C:\\B.ZIP", cfg_.AddRequest("B.ZIP"));

    CheckSecurity(cfg_.get());
    EXPECT_EQ(Results(), (Statuses{Okay, BadPassword}));
}

TEST_F(CheckSecurityTest, EarlierRefusalsStay) {
    WriteSecurity({{"A.ZIP", "RIGHT"}});
    ReqInfo* req = cfg_.AddRequest("A.ZIP", "RIGHT");
    cfg_.AddCandidate("C:\\AREA1\\A.ZIP", req)->status = NoPrivilege;
    cfg_.AddCandidate("C:\\AREA2\\A.ZIP", req);
    cfg_.AddCandidate("C:\\AREA3\\A.ZIP", cfg_.AddRequest("A.ZIP"))->status = NoPrivilege;

    CheckSecurity(cfg_.get());
    EXPECT_EQ(Results(), (Statuses{NoPrivilege, Okay, NoPrivilege}));
}

TEST_F(CheckSecurityTest, MissingFileWarnsAndChangesNothing) {
    dir_.Write("LOG/KAVRO.LOG", "");
    StartLogging(std::string("C:\\LOG\\KAVRO.LOG"), "%s", "test;\n");
    ReqInfo* req = cfg_.AddRequest("A.ZIP");
    cfg_.AddCandidate("C:\\A.ZIP", req);
    cfg_.AddCandidate("C:\\B.ZIP", req)->status = NoPrivilege;

    EXPECT_EQ(CheckSecurity(cfg_.get()), 1);
    EndLogging();

    EXPECT_EQ(Results(), (Statuses{Okay, NoPrivilege}));
    const std::string log = dir_.Read("LOG/KAVRO.LOG");
    EXPECT_NE(log.find("  Warning: Unable to open security file:"), std::string::npos) << log;
    // Behind the stamp's two blanks, nine more put the path under the text.
    EXPECT_NE(log.find(std::string(11, ' ') + "C:\\FD\\REQUEST.FD."), std::string::npos) << log;
}

TEST_F(CheckSecurityTest, ShortFilesHaveNoEffect) {
    const std::string record = RequestFdRecord({"A.ZIP", "PW"});
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, record.size() - 1}) {
        SCOPED_TRACE(size);
        dir_.Write("FD/REQUEST.FD", record.substr(0, size));
        testing::TestConfig cfg;
        cfg->securityPath = kSecurityPath;
        cfg.AddCandidate("C:\\A.ZIP", cfg.AddRequest("A.ZIP"));

        EXPECT_EQ(CheckSecurity(cfg.get()), 1);
        EXPECT_EQ(cfg.Candidates().at(0)->status, Okay);
    }
}

TEST_F(CheckSecurityTest, ShortLastRecordIsIgnored) {
    dir_.Write("FD/REQUEST.FD",
               RequestFdRecord({"A.ZIP", "PW"}) + RequestFdRecord({"B.ZIP", "PW"}).substr(0, 58));
    ReqInfo* req = cfg_.AddRequest("*.ZIP");
    cfg_.AddCandidate("C:\\A.ZIP", req);
    cfg_.AddCandidate("C:\\B.ZIP", req);

    CheckSecurity(cfg_.get());
    EXPECT_EQ(Results(), (Statuses{BadPassword, Okay}));
}

// A name or password that fills its field has no NUL; it ends at the field's
// end and never runs on into the next field or the in-force byte.
TEST_F(CheckSecurityTest, FullWidthFieldsAreCutAtTheirEnd) {
    const std::string name(41, 'N');
    const std::string password(17, 'P');
    WriteSecurity({{name, password}});
    cfg_.AddCandidate("C:\\" + name, cfg_.AddRequest("X"));
    cfg_.AddCandidate("C:\\" + name, cfg_.AddRequest("X", password));
    cfg_.AddCandidate("C:\\" + name, cfg_.AddRequest("X", password + "\x01"));
    cfg_.AddCandidate("C:\\" + name.substr(1), cfg_.AddRequest("X"));

    CheckSecurity(cfg_.get());
    EXPECT_EQ(Results(), (Statuses{BadPassword, Okay, BadPassword, Okay}));
}

// A record in force with an empty name is contained in every path: it guards
// every file with its password.
TEST_F(CheckSecurityTest, EmptyNameGuardsEveryFile) {
    WriteSecurity({{"", "ALL"}});
    cfg_.AddCandidate("C:\\A.ZIP", cfg_.AddRequest("A.ZIP"));
    cfg_.AddCandidate("C:\\B.ZIP", cfg_.AddRequest("B.ZIP", "all"));

    CheckSecurity(cfg_.get());
    EXPECT_EQ(Results(), (Statuses{BadPassword, Okay}));
}

// The candidate list is built in its order, as the loaders build it. The
// search by path names its own compare function: every candidate is looked
// at, in whatever area, and the list stays in its order for the stages after.
TEST_F(CheckSecurityTest, SearchesAListInItsOrderAndLeavesTheOrder) {
    WriteSecurity({{"B.ZIP", "SECRET"}});
    RspList* list = cfg_->rspList;
    FLsetCompare(list, CmpRspInfoToRspInfo);
    ReqInfo* req = cfg_.AddRequest("*.ZIP");
    struct Candidate {
        const char* path;
        std::uint16_t area;
    };
    for (const Candidate c : {Candidate{"C:\\FILES\\B.ZIP", 1}, Candidate{"C:\\FILES\\B.ZIP", 3},
                              Candidate{"C:\\FILES\\A.ZIP", 0}, Candidate{"C:\\FILES\\B.ZIP", 2},
                              Candidate{"C:\\FILES\\B.ZIP", 3}}) {
        RspInfo* rsp = nullptr;
        ASSERT_EQ(CreateRspInfo(&rsp, c.path, req, c.area, 0), 1);
        ASSERT_NE(FLinsSortD(list, &rsp), nullptr);
    }
    ASSERT_EQ(list->sorted, 1);

    EXPECT_EQ(CheckSecurity(cfg_.get()), 1);
    EXPECT_EQ(Results(), (Statuses{BadPassword, BadPassword, BadPassword, BadPassword, Okay}));
    EXPECT_EQ(list->compare, CmpRspInfoToRspInfo);
    EXPECT_EQ(list->sorted, 1);
}

// The candidates of one after all passwords in one pass, against those of
// each after one pass per password: the same statuses, candidate by
// candidate (both hold the same candidates in the same order).
void ExpectOnePassAsOnePerPassword(testing::TestConfig& one, testing::TestConfig& each,
                                   const std::vector<FilePassword>& passwords) {
    ApplyFilePasswords(one->rspList, passwords);
    for (const FilePassword& p : passwords) {
        ApplyFilePassword(each->rspList, p.name.c_str(), p.password);
    }
    ASSERT_EQ(one.Candidates().size(), each.Candidates().size());
    for (std::size_t i = 0; i < one.Candidates().size(); ++i) {
        EXPECT_EQ(one.Candidates()[i]->status, each.Candidates()[i]->status)
            << one.Candidates()[i]->path << " (candidate " << i << ")";
    }
}

// All passwords in one pass give what they give one after another: over
// paths and names of a small alphabet (names at the start and the end of a
// path, overlapping themselves, sharing first bytes, longer than the path,
// empty), requests with each password, another one and none.
TEST(ApplyFilePasswordsTest, OnePassGivesWhatOnePassPerPasswordGives) {
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    auto text = [&next](std::size_t maxLen) {
        std::string t(next(static_cast<std::uint32_t>(maxLen) + 1), ' ');
        for (char& c : t) c = "AB\\."[next(4)];
        return t;
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::vector<FilePassword> passwords(next(6));
        for (FilePassword& p : passwords) p = {text(4), next(2) == 0 ? "ONE" : "TWO"};
        testing::TestConfig one;
        testing::TestConfig each;
        for (int i = 0; i < 30; ++i) {
            const std::string path = text(12);
            const int with = static_cast<int>(next(3));
            const std::optional<std::string_view> password =
                with == 0 ? std::nullopt
                          : std::optional<std::string_view>(with == 1 ? "one" : "TWO");
            const RspStatus status = next(5) == 0 ? NoPrivilege : Okay;
            one.AddCandidate(path, one.AddRequest("X", password))->status = status;
            each.AddCandidate(path, each.AddRequest("X", password))->status = status;
        }
        ExpectOnePassAsOnePerPassword(one, each, passwords);
    }
}

// The one pass turns most places of a path away by the pair of bytes that
// stands there. Names that start at the path's first byte or end at its
// last, of one byte (a pair with anything after it, the terminator too),
// overlapping one another, sharing a first byte or a first pair, with bytes
// of 0x80 and above, longer than the path, or empty: the pass must refuse
// what one search per password refuses.
TEST(ApplyFilePasswordsTest, PairTableMissesNoName) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"at the start", {"C:"}, {"C:\\A.ZIP", "D:\\C:", "C"}},
        {"at the end", {"ZIP", "P"}, {"C:\\A.ZIP", "C:\\A.ZI", "C:\\P", "P"}},
        {"one byte", {"\\"}, {"C:\\A", "CA", "\\"}},
        {"one byte at the very end", {"Z"}, {"C:\\Z", "Z", "ZZ", "C:\\A"}},
        {"overlapping", {"ABA", "BAB", "ABAB"}, {"ABABA", "XABX", "BABA", "AB"}},
        {"shared first byte", {"AB", "AC", "A"}, {"XAC", "XAD", "XA", "ABC"}},
        {"shared first pair", {"ABC", "ABD"}, {"ABD", "XABE", "ABCABD"}},
        {"high bytes", {"\x80", "\xFF\xFE", "A\x80"}, {"\x80", "X\xFF\xFE", "\xFF", "A\x80\x80"}},
        {"high byte then terminator", {"\xFF"}, {"C:\\\xFF", "\xFE"}},
        {"longer than the path", {"C:\\A.ZIP.BAK"}, {"C:\\A.ZIP", "C:\\A.ZIP.BAK"}},
        {"empty with others", {"", "ZIP"}, {"C:\\A.ZIP", "C:\\A.ARJ"}},
        {"empty path", {"A", ""}, {""}},
        {"no names match", {"QQ", "Q"}, {"C:\\A.ZIP", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FilePassword> passwords;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            passwords.push_back({c.names[i], "P" + std::to_string(i)});
        }
        testing::TestConfig one;
        testing::TestConfig each;
        // Each path asked for without a password and with the first one.
        for (const std::string& path : c.paths) {
            for (const std::optional<std::string_view> password :
                 {std::optional<std::string_view>(), std::optional<std::string_view>("P0")}) {
                one.AddCandidate(path, one.AddRequest("X", password));
                each.AddCandidate(path, each.AddRequest("X", password));
            }
        }
        ExpectOnePassAsOnePerPassword(one, each, passwords);
    }
}

// The same over random paths and names where the one pass has most to get
// wrong: high bytes, names of one byte beside longer ones, windows of many
// lengths sliding over long paths of few different bytes (many overlaps).
TEST(ApplyFilePasswordsTest, OnePassOverRandomNamesGivesWhatEachPasswordGives) {
    struct Row {
        const char* what;
        std::string_view bytes;  // the alphabet of names and paths
        std::uint32_t shortestName;
        std::uint32_t longestName;
        std::uint32_t longestPath;
    };
    const Row rows[] = {
        {"high bytes, names of one to three bytes", "A\x80\xFF\\", 1, 3, 8},
        {"windows of two to six bytes", "AB\\", 2, 6, 40},
        {"long names over long paths", "AB", 2, 10, 60},
        {"names of one byte beside long ones", "AB.", 1, 8, 30},
    };
    std::uint32_t seed = 2024;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto text = [&](std::uint32_t shortest, std::uint32_t longest) {
            std::string t(shortest + next(longest - shortest + 1), ' ');
            for (char& c : t) c = row.bytes[next(static_cast<std::uint32_t>(row.bytes.size()))];
            return t;
        };
        for (int round = 0; round < 150; ++round) {
            SCOPED_TRACE(round);
            std::vector<FilePassword> passwords(1 + next(4));
            for (FilePassword& p : passwords) {
                p = {text(row.shortestName, row.longestName), next(2) == 0 ? "PW" : "P2"};
            }
            testing::TestConfig one;
            testing::TestConfig each;
            for (int i = 0; i < 20; ++i) {
                const std::string path = text(0, row.longestPath);
                const std::optional<std::string_view> password =
                    next(2) == 0 ? std::nullopt : std::optional<std::string_view>("PW");
                one.AddCandidate(path, one.AddRequest("X", password));
                each.AddCandidate(path, each.AddRequest("X", password));
            }
            ExpectOnePassAsOnePerPassword(one, each, passwords);
        }
    }
}

// A read error in the security file is no end of it: the records it kept
// back could guard any candidate, so none may go out and the run ends.
TEST_F(CheckSecurityTest, AReadErrorEndsTheRunSendingNothing) {
    std::vector<SecurityRecord> records;
    for (int i = 0; i < 200; ++i) records.push_back({"FREE" + std::to_string(i), "PW"});
    records.push_back({"GUARDED.ZIP", "SECRET"});
    WriteSecurity(records);
    ReqInfo* req = cfg_.AddRequest("*.ZIP");
    cfg_.AddCandidate("C:\\FILES\\GUARDED.ZIP", req);
    testing::LogCapture log;
    InjectFault({"REQUEST.FD", 59 * 100});
    const int result = CheckSecurity(cfg_.get());
    ClearFault();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log.Finish(), (std::vector<std::string>{"Error: Unable to read security file:",
                                                      "       C:\\FD\\REQUEST.FD."}));
}

}  // namespace
}  // namespace kavro
