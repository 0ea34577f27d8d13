// Reading the mailer's request list into the ReqList.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "list_text_writer.h"
#include "log_lines.h"
#include "request/request.h"
#include "scoped_env.h"
#include "test_config.h"

namespace kavro {
namespace {

using formats::JoinLines;
using formats::LineEnd;
using testing::LogCapture;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TestConfig;

// CreateReqInfo hands the record back through its first argument and returns 1. Name and password
// are folded to upper case while the update time keeps its sign, and the record belongs to the
// caller until DestroyReqInfo.
TEST(ReqInfo, CreateUpperCasesAndStartsWithNoFiles) {
    ReqInfo* req = nullptr;
    ASSERT_EQ(CreateReqInfo(&req, "nodelist.*", std::string_view("Secret"), -300), 1);
    ASSERT_NE(req, nullptr);
    EXPECT_EQ(req->name, "NODELIST.*");
    EXPECT_EQ(req->password, "SECRET");
    EXPECT_EQ(req->since, -300);
    EXPECT_EQ(req->matches, 0);
    EXPECT_EQ(req->status, NoFiles);
    DestroyReqInfo(req);

    // The pointer still holds the destroyed record here, so it may be used again only because
    // CreateReqInfo overwrites it.
    ASSERT_EQ(CreateReqInfo(&req, "A", std::nullopt, 0), 1);
    // No password stays absent instead of becoming an empty one; the list reader relies on the
    // difference between "A" and "A !".
    EXPECT_FALSE(req->password.has_value());
    DestroyReqInfo(req);
    // Destroying a null record is allowed and does nothing the test could trip over.
    DestroyReqInfo(nullptr);
}

// What one request of the list came to.
struct Seen {
    std::string name;
    std::optional<std::string> password;
    std::int32_t since;
    // Compares all three members, so an absent password and an empty one make two requests
    // unequal.
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << s.name << " !" << s.password.value_or("<none>") << " " << s.since;
}

// The request list lies at T:\REQ.LST, drive T: being a scratch directory.
class LoadRequestsTest : public ::testing::Test {
  protected:
    static constexpr const char* kPath = "T:\\REQ.LST";

    // Returns the result of LoadRequests unchecked, so that tests of failing loads can use it too.
    // The list is written anew on each call because a load that opens it also deletes it.
    int Load(const std::string& text) {
        dir.Write("REQ.LST", text);
        cfg->reqListPath = kPath;
        return LoadRequests(cfg.get());
    }

    // Copies the loaded requests out in list order. Although const, it moves the list's own
    // cursor, which is why the cursor is set before the walk; FLnextD returns null at the end.
    std::vector<Seen> Requests() const {
        std::vector<Seen> out;
        FLmkcur(cfg->reqList, 0);
        ReqInfo* req = nullptr;
        while (FLnextD(cfg->reqList, &req) != nullptr) {
            // Loading only records what was asked for, so no request may have a match or another
            // status yet.
            EXPECT_EQ(req->matches, 0);
            EXPECT_EQ(req->status, NoFiles);
            out.push_back({req->name, req->password, req->since});
        }
        return out;
    }

    // The order of these members matters: drive takes its value from dir, so dir must be built
    // first, and it is destroyed after drive.
    TempDir dir;
    ScopedEnv drive{"KAVRO_DRIVE_T", dir.root()};
    TestConfig cfg;
};

// After the name come an optional "!" password and then an optional signed time, in that order;
// the first token that does not fit ends the line but keeps what was read. "G !pw junk +5" thus
// gives password PW and time 0. Of the 15 lines, four are blank or comments, which leaves 11
// requests.
TEST_F(LoadRequestsTest, ReadsEveryLineAsTheMailerWroteIt) {
    LogCapture log;
    const std::string text = JoinLines({
        "nodelist.zip",          // name only, upper-cased
        "",                      // blank
        " \t ",                  // only blanks
        "; a comment",           // comment
        ";also",                 // comment without a blank
        "  FILES  !pass  +300",  // leading blanks, password, time
        "A !",                   // present and empty password
        "B +",                   // a sign alone is 0
        "C -300",                //
        "D +12abc",              // digits up to the first other character
        "E +300 !late",          // a password behind the time is not seen
        "F junk !pw +5",         // an unknown second token ends the line
        "G !pw junk +5",         // so does one behind the password
        "G",                     // the same name again: a request of its own
        "H\t!x\t-0",             // tabs separate too
    });
    ASSERT_EQ(Load(text), 1);
    EXPECT_EQ(Requests(), (std::vector<Seen>{{"NODELIST.ZIP", std::nullopt, 0},
                                             {"FILES", "PASS", 300},
                                             {"A", "", 0},
                                             {"B", std::nullopt, 0},
                                             {"C", std::nullopt, -300},
                                             {"D", std::nullopt, 12},
                                             {"E", std::nullopt, 300},
                                             {"F", std::nullopt, 0},
                                             {"G", "PW", 0},
                                             {"G", std::nullopt, 0},
                                             {"H", "X", 0}}));
    EXPECT_FALSE(dir.Exists("REQ.LST"));
    // Skipped lines and ignored tokens are passed over silently.
    EXPECT_TRUE(log.Finish().empty());
}

// The text is "A\nB\nC": the last line counts even though no line end follows it.
TEST_F(LoadRequestsTest, LineEndsOfEitherKindAndAMissingLastOne) {
    ASSERT_EQ(Load(JoinLines({"A", "B"}, LineEnd::Lf) + "C"), 1);
    EXPECT_EQ(Requests(),
              (std::vector<Seen>{
                  {"A", std::nullopt, 0}, {"B", std::nullopt, 0}, {"C", std::nullopt, 0}}));
}

TEST_F(LoadRequestsTest, ACtrlZEndsTheListAsInDosText) {
    ASSERT_EQ(Load("A\r\n\x1A\r\nB\r\n"), 1);
    EXPECT_EQ(Requests(), (std::vector<Seen>{{"A", std::nullopt, 0}}));
}

// Times outside the 32-bit range are clamped, not wrapped: +2147483648 becomes 2147483647, where
// wrapping would turn it negative and so reverse the sign of the request.
TEST_F(LoadRequestsTest, UpdateTimesBeyond32BitsKeepTheirSign) {
    ASSERT_EQ(Load(JoinLines({"A +2147483647", "B +2147483648", "C +99999999999999999999",
                              "D -2147483648", "E -2147483649", "F -99999999999999999999"})),
              1);
    // The minimum is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int
    // before the minus is applied.
    EXPECT_EQ(Requests(), (std::vector<Seen>{{"A", std::nullopt, 2147483647},
                                             {"B", std::nullopt, 2147483647},
                                             {"C", std::nullopt, 2147483647},
                                             {"D", std::nullopt, -2147483647 - 1},
                                             {"E", std::nullopt, -2147483647 - 1},
                                             {"F", std::nullopt, -2147483647 - 1}}));
}

// The name takes 254 characters and the blank is the 255th, so "!PW SECOND" starts the second
// piece. There "!PW" stands first and is taken as a name, not as the password of the long request,
// and SECOND is an unknown second token.
TEST_F(LoadRequestsTest, ALongLineIsReadIn255CharacterPieces) {
    // 255 characters make the first piece; the rest is a line of its own.
    const std::string first = "A" + std::string(253, 'X') + " ";
    ASSERT_EQ(first.size(), 255u);
    ASSERT_EQ(Load(JoinLines({first + "!PW SECOND"})), 1);
    EXPECT_EQ(Requests(), (std::vector<Seen>{{"A" + std::string(253, 'X'), std::nullopt, 0},
                                             {"!PW", std::nullopt, 0}}));
}

// An empty list is a success, not an error: the result is 1 and the file is consumed like any
// other.
TEST_F(LoadRequestsTest, AnEmptyListGivesNoRequestsAndIsDeleted) {
    ASSERT_EQ(Load(""), 1);
    EXPECT_TRUE(Requests().empty());
    EXPECT_FALSE(dir.Exists("REQ.LST"));
}

// The path is set directly because Load would create the file. OTHER.LST shows that the failed
// open leaves the rest of the folder alone, and the message names the DOS path, not the scratch
// directory.
TEST_F(LoadRequestsTest, AMissingListIsReportedAndNothingIsDeleted) {
    dir.Write("OTHER.LST", "A\r\n");
    cfg->reqListPath = kPath;
    LogCapture log;
    EXPECT_EQ(LoadRequests(cfg.get()), 0);
    EXPECT_EQ(log.Finish(), (std::vector<std::string>{"Error: Unable to open request list file:",
                                                      "       T:\\REQ.LST."}));
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(dir.Exists("OTHER.LST"));
}

// With no path set the load fails like a missing file, and the message prints "(null)" in place of
// the name.
TEST_F(LoadRequestsTest, WithoutAPathTheOpenFails) {
    LogCapture log;
    EXPECT_EQ(LoadRequests(cfg.get()), 0);
    EXPECT_EQ(log.Finish(), (std::vector<std::string>{"Error: Unable to open request list file:",
                                                      "       (null)."}));
}

// The list is read to a bound: the names the list of requests holds (its
// room here lowered to 2) and 16 MiB. The names within it are answered, the
// rest refused with one log line; the file is deleted as always.
TEST_F(LoadRequestsTest, NamesBeyondTheRoomOfTheListAreRefusedWithOneLine) {
    ASSERT_EQ(FLsetMaxNodes(cfg->reqList, 2), 1);
    LogCapture log;
    EXPECT_EQ(Load(JoinLines({"A", "; a comment", "B", "C", "D"})), 1);
    EXPECT_EQ(log.Finish(),
              (std::vector<std::string>{"T:\\REQ.LST - Not read beyond its first 2 names."}));
    EXPECT_EQ(Requests(), (std::vector<Seen>{{"A", std::nullopt, 0}, {"B", std::nullopt, 0}}));
    EXPECT_EQ(cfg->requestListCut, "its first 2 names");
    EXPECT_FALSE(dir.Exists("REQ.LST"));
}

TEST_F(LoadRequestsTest, AListBeyond16MiBIsReadToItsLastWholeLineWithin) {
    constexpr std::size_t kBound = 16 * 1024 * 1024;
    // Comment lines up to three bytes before the bound, then a name that
    // the bound cuts: a cut name could be another file's, so it is not read.
    std::string text = "FIRST.ZIP\r\n";
    const std::string comment = ";" + std::string(197, 'x') + "\r\n";
    while (text.size() + comment.size() <= kBound - 3) text += comment;
    text += std::string(kBound - 3 - text.size(), '\n');
    text += "CUTNAME.ZIP\r\n";
    LogCapture log;
    EXPECT_EQ(Load(text), 1);
    EXPECT_EQ(
        log.Finish(),
        (std::vector<std::string>{"T:\\REQ.LST - Not read beyond its first 16,777,216 bytes."}));
    EXPECT_EQ(Requests(), (std::vector<Seen>{{"FIRST.ZIP", std::nullopt, 0}}));
    EXPECT_FALSE(dir.Exists("REQ.LST"));
}

// A sparse list of 10 GiB (NUL bytes after its lines) is read only to the
// bound, at once; a Ctrl-Z before the bound ends the list there, whole.
TEST_F(LoadRequestsTest, ASparseListIsReadOnlyToTheBound) {
    dir.Write("REQ.LST", "A.ZIP\r\nB.ZIP\r\n");
    ASSERT_EQ(truncate(dir.Path("REQ.LST").c_str(), 10LL << 30), 0);
    cfg->reqListPath = kPath;
    LogCapture log;
    EXPECT_EQ(LoadRequests(cfg.get()), 1);
    EXPECT_EQ(
        log.Finish(),
        (std::vector<std::string>{"T:\\REQ.LST - Not read beyond its first 16,777,216 bytes."}));
    EXPECT_EQ(Requests(),
              (std::vector<Seen>{{"A.ZIP", std::nullopt, 0}, {"B.ZIP", std::nullopt, 0}}));
    EXPECT_FALSE(dir.Exists("REQ.LST"));
}

TEST_F(LoadRequestsTest, ACtrlZBeforeTheBoundEndsAListOfAnySizeWhole) {
    dir.Write("REQ.LST", "A.ZIP\r\nB.ZIP\r\n\x1a");
    ASSERT_EQ(truncate(dir.Path("REQ.LST").c_str(), 10LL << 30), 0);
    cfg->reqListPath = kPath;
    LogCapture log;
    EXPECT_EQ(LoadRequests(cfg.get()), 1);
    EXPECT_EQ(log.Finish(), (std::vector<std::string>{}));
    EXPECT_FALSE(cfg->requestListCut.has_value());
    EXPECT_EQ(Requests(),
              (std::vector<Seen>{{"A.ZIP", std::nullopt, 0}, {"B.ZIP", std::nullopt, 0}}));
}

}  // namespace
}  // namespace kavro
