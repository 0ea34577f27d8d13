// Tests of barricade files and the privilege lookup in them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "log_lines.h"
#include "request/request.h"

namespace kavro {
namespace {

// The lookup cases hold no line with the word normal, so a result of 2 there can only mean that no
// entry matched.
constexpr Priv kDefault = 2;  // NORMAL

// A BarList that empties itself at the end of the test.
class BarListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The list must be set up before the first load. Its items are pointers to BarInfo, hence
        // the item size. A failure here skips the test body, but TearDown still runs.
        ASSERT_NE(FLfixed(&list_, sizeof(BarInfo*)), nullptr);
        // Maps drive C: to the temporary directory, so that "C:\\BAR.TXT" opens the file that Load
        // has written.
        setenv("KAVRO_DRIVE_C", dir_.root().c_str(), 1);
    }
    void TearDown() override {
        ClearBarList(&list_);
        unsetenv("KAVRO_DRIVE_C");
    }

    // Writes the same file again on each call and reloads the same list, which works for many
    // cases in one test because loading drops the earlier entries.
    void Load(const std::string& text) {
        dir_.Write("BAR.TXT", text);
        LoadBarList(&list_, "C:\\BAR.TXT");
    }

    // Returns copies of the names and privileges in list order. Cursor 0 stands before the first
    // item, so the first FLnextD yields item 1, and null ends the walk.
    std::vector<std::pair<std::string, int>> Entries() {
        std::vector<std::pair<std::string, int>> out;
        FLmkcur(&list_, 0);
        BarInfo* bar = nullptr;
        while (FLnextD(&list_, &bar) != nullptr) out.emplace_back(bar->name, bar->priv);
        return out;
    }

    testing::TempDir dir_;
    BarList list_{};
};

// One file and one lookup in it. A null opName or password means that the caller has none, which
// differs from an empty one.
struct LookupCase {
    const char* what;
    std::string file;
    const char* opName;
    const char* password;
    Priv expected;
};

// The two "first match wins" rows belong together: -2 before 10 rules out taking the highest
// privilege, and 11 before -2 rules out taking the lowest.
TEST_F(BarListTest, LookupRules) {
    const std::vector<LookupCase> cases = {
        {"empty file", "", "SYSOP", "PW", kDefault},
        {"only comments", "; PW SYSOP\r\n%PW SYSOP\r\n\r\n   \t\r\n", nullptr, "PW", kDefault},
        {"first token % is a comment", "%PW sysop\r\n", nullptr, "%PW", kDefault},
        {"password, case ignored", "Secret worthy\r\n", nullptr, "SECRET", 3},
        {"first match wins, lower", "PW twit\r\nPW sysop\r\n", nullptr, "pw", -2},
        {"first match wins, higher", "PW hidden\r\nPW twit\r\n", nullptr, "PW", 11},
        {"commented word skips the whole line", "PW ;sysop\r\nPW %x\r\nPW extra\r\n", nullptr, "PW",
         6},
        {"name alone is skipped", "PW\r\nPW clerk\r\n", nullptr, "PW", 7},
        {"misspelt word gives SYSOP", "PW sysopp\r\n", nullptr, "PW", 10},
        {"number gives SYSOP", "PW 5\r\n", nullptr, "PW", 10},
        {"words after the second are ignored", "PW limited sysop\r\n", nullptr, "PW", 1},
        {"operator name, case ignored", "!JohnDoe favored\r\n", "JOHNDOE", nullptr, 5},
        {"no operator name: ! never matches", "!JohnDoe favored\r\n", nullptr, nullptr, kDefault},
        {"! entry never meets a password", "!PW sysop\r\n", nullptr, "!PW", kDefault},
        {"! entry never meets a password 2", "!PW sysop\r\n", nullptr, "PW", kDefault},
        {"plain entry never meets the operator", "JOHN sysop\r\n", "JOHN", nullptr, kDefault},
        {"no password meets only ! entries", "PW sysop\r\n!ANN extra\r\n", "ann", nullptr, 6},
        {"empty password meets nothing", "PW sysop\r\n", nullptr, "", kDefault},
        {"first match of either kind wins", "!ANN twit\r\nPW sysop\r\n", "ANN", "PW", -2},
        {"LF line ends and tabs", "\tPW\tprivil\n", nullptr, "PW", 4},
        {"Ctrl-Z ends the file", "PW privil\r\n\x1a\r\nLATE sysop\r\n", nullptr, "LATE", kDefault},
    };
    for (const LookupCase& c : cases) {
        Load(c.file);
        // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's
        // text tells which one failed.
        EXPECT_EQ(ChkBarPriv(&list_, c.opName, c.password, kDefault), c.expected) << c.what;
        // A lookup leaves the list as it was: a second one agrees.
        EXPECT_EQ(ChkBarPriv(&list_, c.opName, c.password, kDefault), c.expected) << c.what;
    }
}

TEST_F(BarListTest, LinesAreReadIn127CharacterPieces) {
    // The first piece ends inside "ASSTSYSOP": its word reads "ASSTSY", which
    // is no privilege name; the rest of the line ("SOP") is a line alone.
    const std::string line = std::string(118, ' ') + "PW ASSTSYSOP\r\n";
    // 118 spaces and "PW " make 121 characters, which leaves six of the 127 for "ASSTSY".
    Load(line + "OTHER asstsysop\r\n");
    // The cut word counts as misspelt and gives 10 instead of 8, and "SOP" is skipped as a name
    // alone. OTHER with 8 shows that the next line is read whole again.
    EXPECT_EQ(Entries(), (std::vector<std::pair<std::string, int>>{{"PW", 10}, {"OTHER", 8}}));
}

TEST_F(BarListTest, EntriesAreUpperCasedInFileOrder) {
    // The names are out of alphabetical order, so a sorted list would fail. The ! stays part of
    // the stored name.
    Load("beta normal\r\n!Ann Worthy\r\nalpha twit\r\n");
    EXPECT_EQ(Entries(),
              (std::vector<std::pair<std::string, int>>{{"BETA", 2}, {"!ANN", 3}, {"ALPHA", -2}}));
}

TEST_F(BarListTest, LoadingReplacesTheEntries) {
    Load("OLD sysop\r\n");
    Load("NEW sysop\r\n");
    EXPECT_EQ(ChkBarPriv(&list_, nullptr, "OLD", kDefault), kDefault);
    // Without this check, a second load that merely emptied the list would pass.
    EXPECT_EQ(ChkBarPriv(&list_, nullptr, "NEW", kDefault), 10);
}

TEST_F(BarListTest, MissingFileWarnsAndLeavesTheListEmpty) {
    // Fills the list first, so that a count of 0 proves the failed load cleared it.
    Load("OLD sysop\r\n");
    testing::LogCapture log;
    LoadBarList(&list_, "C:\\NONE.BAR");
    EXPECT_EQ(list_.count, 0);
    EXPECT_EQ(log.Finish(), (std::vector<std::string>{"Warning: Unable to open barricade file:",
                                                      "         C:\\NONE.BAR."}));
}

TEST_F(BarListTest, NullPathEmptiesTheListSilently) {
    Load("OLD sysop\r\n");
    testing::LogCapture log;
    // Unlike a path that cannot be opened, a null path means no barricade file, so nothing is
    // logged.
    LoadBarList(&list_, nullptr);
    EXPECT_EQ(list_.count, 0);
    EXPECT_TRUE(log.Finish().empty());
    LoadBarList(nullptr, "C:\\BAR.TXT");  // no list: nothing to do
}

TEST(BarInfo, CreateAndDestroy) {
    BarInfo* bar = nullptr;
    ASSERT_EQ(CreateBarInfo(&bar, "!ann", 7), 1);
    EXPECT_EQ(bar->name, "!ANN");
    EXPECT_EQ(bar->priv, 7);
    DestroyBarInfo(bar);
    DestroyBarInfo(nullptr);
    // With nowhere to put the result, creation reports 0, and there is nothing to destroy.
    EXPECT_EQ(CreateBarInfo(nullptr, "X", 1), 0);
    ClearBarList(nullptr);
}

// The defaults 4 and -2 differ from each other and from kDefault, so a lookup returning a fixed
// value would fail.
TEST(ChkBarPriv, NullOrEmptyListGivesTheDefault) {
    EXPECT_EQ(ChkBarPriv(nullptr, "A", "B", 4), 4);
    BarList empty{};
    ASSERT_NE(FLfixed(&empty, sizeof(BarInfo*)), nullptr);
    EXPECT_EQ(ChkBarPriv(&empty, "A", "B", -2), -2);
}

}  // namespace
}  // namespace kavro
