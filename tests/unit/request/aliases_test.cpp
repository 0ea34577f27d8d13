// Turning the alias name list into candidates for the requests it matches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_injection.h"
#include "formats/long_name_list.h"
#include "harness.h"
#include "list_text_writer.h"
#include "log_lines.h"
#include "request/request.h"
#include "scoped_env.h"
#include "test_config.h"

namespace kavro {
namespace {

using formats::AliasListText;
using formats::JoinLines;
using formats::LongNameListText;
using testing::LogCapture;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TestConfig;

// The alias list lies at T:\ALIAS.LST, drive T: being a scratch directory.
class LoadAliasesTest : public ::testing::Test {
  protected:
    // Besides writing the file, this sets aliasPath. A test that never calls it runs without a
    // configured alias list, so call it before LoadAliases.
    void WriteList(const std::string& text) {
        dir.Write("ALIAS.LST", text);
        cfg->aliasPath = "T:\\ALIAS.LST";
    }

    // One candidate reduced to what the tests compare: the path by its text and the request by its
    // address, so two requests with equal patterns would still count as different.
    struct Seen {
        std::string path;
        const ReqInfo* req;
        bool operator==(const Seen&) const = default;
    };

    // Keeps the order of the candidate list, so comparing the result also checks the order. The
    // area, file number and status are checked here for each candidate, which spares the tests
    // from repeating it.
    std::vector<Seen> Candidates() const {
        std::vector<Seen> out;
        for (const RspInfo* rsp : cfg.Candidates()) {
            EXPECT_EQ(rsp->areaNum, kAliasArea);
            EXPECT_EQ(rsp->fileNum, kAliasArea);
            EXPECT_EQ(rsp->status, Okay);
            out.push_back({rsp->path, rsp->req});
        }
        return out;
    }

    // The order of these members matters: drive takes its value from dir.root(), so dir must be
    // constructed first. Destruction runs in reverse, so the folder outlives both the
    // configuration and the drive setting.
    TempDir dir;
    ScopedEnv drive{"KAVRO_DRIVE_T", dir.root()};
    TestConfig cfg;
};

TEST_F(LoadAliasesTest, NoListConfiguredIsNothingToDo) {
    cfg.AddRequest("*");
    LogCapture log;
    // A result of 1 lets the run go on, even when there was no list to read; 0 is kept for a read
    // error, as the last two tests show.
    EXPECT_EQ(LoadAliases(cfg.get()), 1);  // absent
    cfg->aliasPath = "";
    EXPECT_EQ(LoadAliases(cfg.get()), 1);  // empty
    EXPECT_TRUE(log.Finish().empty());
    EXPECT_TRUE(Candidates().empty());
}

TEST_F(LoadAliasesTest, AMissingListIsAWarningAndTheRunGoesOn) {
    cfg.AddRequest("*");
    cfg->aliasPath = "T:\\Missing.lst";
    LogCapture log;
    EXPECT_EQ(LoadAliases(cfg.get()), 1);
    // The path is quoted in the case in which it was configured, not upper-cased as the
    // candidates' paths are.
    EXPECT_EQ(log.Finish(), (std::vector<std::string>{"Warning: Unable to open alias name list:",
                                                      "         T:\\Missing.lst."}));
    EXPECT_TRUE(Candidates().empty());
}

TEST_F(LoadAliasesTest, EachMatchingAliasBecomesACandidateInListAndRequestOrder) {
    ReqInfo* any = cfg.AddRequest("*");
    ReqInfo* nodelist = cfg.AddRequest("NODELIST");
    ReqInfo* none = cfg.AddRequest("NOSUCH");
    ReqInfo* magic = cfg.AddRequest("magic");  // stored upper-cased
    // The comment line and the empty line yield nothing, and a tab separates name from path as
    // well as a space does. Paths come out upper-cased while alias names are compared as written,
    // so the stored pattern MAGIC misses the alias magic.
    WriteList(JoinLines({
        "; the sysop's aliases",
        "",
        "NODELIST c:\\nodes\\nodelist.zip",
        "FILES\tC:\\FILES\\ALLFILES.ZIP  further words are ignored",
        "magic C:\\MAGIC.TXT",  // lower case: only a pattern without letters reaches it
        "NODELIST C:\\NODES\\NODEDIFF.ZIP",
    }));
    LogCapture log;
    EXPECT_EQ(LoadAliases(cfg.get()), 1);
    EXPECT_TRUE(log.Finish().empty());
    // Aliases form the outer order and requests the inner one: the first NODELIST line gives a
    // candidate to any and then to nodelist before FILES is looked at. Four usable lines match any
    // and two match nodelist, which makes the six candidates here.
    EXPECT_EQ(Candidates(), (std::vector<Seen>{{"C:\\NODES\\NODELIST.ZIP", any},
                                               {"C:\\NODES\\NODELIST.ZIP", nodelist},
                                               {"C:\\FILES\\ALLFILES.ZIP", any},
                                               {"C:\\MAGIC.TXT", any},
                                               {"C:\\NODES\\NODEDIFF.ZIP", any},
                                               {"C:\\NODES\\NODEDIFF.ZIP", nodelist}}));
    EXPECT_EQ(nodelist->matches, 2);
    EXPECT_EQ(any->matches, 4);
    EXPECT_EQ(none->status, NoFiles);
    EXPECT_EQ(magic->status, NoFiles);
}

TEST_F(LoadAliasesTest, MatchLimitOneStopsARequestAtItsFirstAlias) {
    // NODE* fits both aliases. With a limit of 1 the first gives C:\A.ZIP, and the second only
    // turns the request's status into MatchLimit.
    cfg->matchLimit = 1;
    ReqInfo* req = cfg.AddRequest("NODE*");
    WriteList(AliasListText({{"NODELIST", "C:\\A.ZIP"}, {"NODEDIFF", "C:\\B.ZIP"}}));
    EXPECT_EQ(LoadAliases(cfg.get()), 1);
    EXPECT_EQ(Candidates(), (std::vector<Seen>{{"C:\\A.ZIP", req}}));
    EXPECT_EQ(req->status, MatchLimit);
}

TEST_F(LoadAliasesTest, ANameWithoutAPathMakesNoCandidate) {
    ReqInfo* req = cfg.AddRequest("*");
    // Blanks around a lone name do not count as a path. The two lone names also leave the
    // request's match count alone: it ends at 1, from PAIRED.
    WriteList(JoinLines({"LONELY", "  ORPHAN  \t", "PAIRED C:\\PAIRED.ZIP"}));
    EXPECT_EQ(LoadAliases(cfg.get()), 1);
    EXPECT_EQ(Candidates(), (std::vector<Seen>{{"C:\\PAIRED.ZIP", req}}));
    EXPECT_EQ(req->matches, 1);
}

TEST_F(LoadAliasesTest, AFullCandidateListRefusesTheRestAndSaysSo) {
    ReqInfo* req = cfg.AddRequest("*");
    ASSERT_EQ(FLsetMaxNodes(cfg->rspList, 1), 1);
    WriteList(AliasListText({{"A", "C:\\A"}, {"B", "C:\\B"}, {"C", "C:\\C"}}));
    LogCapture log;
    EXPECT_EQ(LoadAliases(cfg.get()), 1);
    EXPECT_EQ(log.Finish(), (std::vector<std::string>{}));
    EXPECT_EQ(Candidates(), (std::vector<Seen>{{"C:\\A", req}}));
    EXPECT_EQ(req->status, TooManyMatches);
}

// A wildcard of many files leaves a place for the first file of each
// request after it (it took the whole list, and the names after it were
// refused).
TEST_F(LoadAliasesTest, AWildcardOfManyFilesLeavesRoomForTheNamesAfterIt) {
    ReqInfo* all = cfg.AddRequest("*");
    ReqInfo* c = cfg.AddRequest("C");
    ReqInfo* none = cfg.AddRequest("NONE");
    ReqInfo* b = cfg.AddRequest("B");
    ASSERT_EQ(FLsetMaxNodes(cfg->rspList, 5), 1);
    WriteList(AliasListText({{"A", "C:\\A"}, {"B", "C:\\B"}, {"C", "C:\\C"}, {"D", "C:\\D"}}));
    EXPECT_EQ(LoadAliases(cfg.get()), 1);
    // Three places kept for the three names: "*" takes A and B, then its
    // further files find none; B and C get theirs, NONE keeps its place.
    EXPECT_EQ(Candidates(),
              (std::vector<Seen>{{"C:\\A", all}, {"C:\\B", all}, {"C:\\B", b}, {"C:\\C", c}}));
    EXPECT_EQ(all->status, TooManyMatches);
    EXPECT_EQ(b->status, Matched);
    EXPECT_EQ(c->status, Matched);
    EXPECT_EQ(none->status, NoFiles);
}

// The last line read before a failed read may be cut short and name another
// file than the sysop's: the run ends and sends nothing.
TEST_F(LoadAliasesTest, AReadErrorEndsTheRun) {
    cfg.AddRequest("*");
    std::vector<formats::AliasEntry> entries;
    // A hundred entries hold over 1800 characters, more than the 1000 given to InjectFault. The
    // ending .OLD makes a cut line dangerous: shortened by four characters, the path would be the
    // well-formed T:\FILES.ZIP.
    for (int i = 0; i < 100; ++i) entries.push_back({"A" + std::to_string(i), "T:\\FILES.ZIP.OLD"});
    WriteList(AliasListText(entries));
    LogCapture log;
    InjectFault({"ALIAS.LST", 1000});
    // The result is kept so that the fault can be cleared before anything is checked; a failed
    // expectation then leaves no fault behind for later reads.
    const int result = LoadAliases(cfg.get());
    ClearFault();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log.Finish(), (std::vector<std::string>{"Error: Unable to read alias name list:",
                                                      "       T:\\ALIAS.LST."}));
}

// The error names the list that failed: the long names' list is read with
// no mailer's list at all, and once after the mailer's.
TEST_F(LoadAliasesTest, AReadErrorInTheLongNamesListNamesThatList) {
    cfg.AddRequest("*");
    std::vector<formats::LongNameEntry> entries;
    for (int i = 0; i < 100; ++i) {
        entries.push_back(
            {"LONG-NAME-" + std::to_string(i) + ".TXT", 1, static_cast<std::uint16_t>(i)});
    }
    dir.Write("LONGNAME.LST", LongNameListText(entries));
    cfg->longnamesPath = "T:\\LONGNAME.LST";
    for (const bool withMailersList : {false, true}) {
        if (withMailersList) WriteList(AliasListText({{"FILES", "T:\\FILES.ZIP"}}));
        LogCapture log;
        InjectFault({"LONGNAME.LST", 1000});
        const int result = LoadAliases(cfg.get());
        ClearFault();
        EXPECT_EQ(result, 0) << withMailersList;
        EXPECT_EQ(log.Finish(), (std::vector<std::string>{"Error: Unable to read alias name list:",
                                                          "       T:\\LONGNAME.LST."}))
            << withMailersList;
    }
}

// A long name is a file of its area: its candidate carries the area and the
// catalogue record its line gives, behind the aliases, for the area search
// to test on every call. A line of any other form (an alias line of an older
// list, a name that could leave its area's folder, an area or record out of
// range) is never served, and the list is named once.
TEST_F(LoadAliasesTest, LongNamesAreAreaFilesAndOtherLinesAreNeverServed) {
    ReqInfo* any = cfg.AddRequest("*");
    WriteList(AliasListText({{"FILES", "T:\\FILES.ZIP"}}));
    dir.Write("LONGNAME.LST",
              LongNameListText({{"FIDONET-POLICY4.TXT", 3, 7}, {"OTHER-LONG-NAME.ZIP", 12, 0}}) +
                  JoinLines({"OLD-FORM-LONG-NAME.TXT C:\\FILES\\OLD-FORM-LONG-NAME.TXT",
                             "..\\..\\SECRET.TXT 3 1", "DRIVE:NAME.TXT 3 2",
                             "ALIAS-AREA.TXT 65535 0", "BIG-RECORD.TXT 3 65536",
                             "TOO-MANY-WORDS.TXT 3 1 more", "; a comment", ""}));
    cfg->longnamesPath = "T:\\LONGNAME.LST";
    LogCapture log;
    EXPECT_EQ(LoadAliases(cfg.get()), 1);
    EXPECT_EQ(log.Finish(),
              (std::vector<std::string>{
                  "Warning: Lines not of the form NAME AREA RECORD in long name list:",
                  "         T:\\LONGNAME.LST."}));
    struct Seen {
        std::string path;
        std::uint16_t area;
        std::uint16_t fileNum;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (const RspInfo* rsp : cfg.Candidates()) {
        EXPECT_EQ(rsp->req, any);
        seen.push_back({rsp->path, rsp->areaNum, rsp->fileNum});
    }
    EXPECT_EQ(seen, (std::vector<Seen>{{"T:\\FILES.ZIP", kAliasArea, kAliasArea},
                                       {"OTHER-LONG-NAME.ZIP", 12, 0},
                                       {"FIDONET-POLICY4.TXT", 3, 7}}));
}

}  // namespace
}  // namespace kavro
