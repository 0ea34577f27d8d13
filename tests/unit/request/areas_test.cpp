// Tests of the file area search: privilege, full paths, barricades and
// descriptions, and the areas file's failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bbs.h"
#include "fault_injection.h"
#include "harness.h"
#include "log_lines.h"
#include "request/request.h"
#include "test_config.h"

namespace kavro {
namespace {

using formats::AreaEntry;
using formats::AreasFileBytes;
using testing::BbsArea;
using testing::BbsFile;
using testing::CatalogueKind;
using Messages = std::vector<std::string>;

// The two lines logged when an area's record lies past the end of the areas file or is cut off by
// it. LoadAreas then returns 0. A file that cannot be opened, or whose reading fails, gets a
// different message, so tests that compare with this constant also tell the two failures apart.
const Messages kCorrupt = {"Error: Possibly corrupt record in areas file:",
                           "       C:\\MAX\\AREA.DAT."};

// What the search leaves of a candidate.
struct Result {
    std::string path;
    // Empty when the candidate got no description, which is not the same as a description with no
    // text.
    std::optional<std::string> desc;
    int status;
    bool operator==(const Result&) const = default;
};

// Lets gtest print readable values when two Result lists differ. It has to stand in the same
// namespace as Result to be found.
std::ostream& operator<<(std::ostream& os, const Result& r) {
    return os << "{" << r.path << ", " << r.desc.value_or("(none)") << ", " << r.status << "}";
}

class LoadAreasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Drive C is the subfolder C of the temporary directory, not its root as in the index
        // tests. Paths handed to dir_ therefore start with "C/", while paths inside the BBS files
        // start with "C:\".
        setenv("KAVRO_DRIVE_C", dir_.Path("C").c_str(), 1);
        cfg_->areasPath = std::string(testing::kBbsAreasPath);
    }
    void TearDown() override { unsetenv("KAVRO_DRIVE_C"); }

    void Build(const std::vector<BbsArea>& areas) { testing::BuildBbs(dir_, areas); }
    // Replaces only the areas file, for tests that need exact bytes or no files and catalogues
    // behind the areas.
    void WriteAreas(const std::string& bytes) { dir_.Write("C/MAX/AREA.DAT", bytes); }

    // Keeps the order of the candidate list, so a comparison also checks that the search has not
    // reordered or dropped a candidate.
    std::vector<Result> Results() const {
        std::vector<Result> out;
        for (const RspInfo* rsp : cfg_.Candidates()) {
            out.push_back({rsp->path, rsp->desc, rsp->status});
        }
        return out;
    }

    testing::TempDir dir_;
    testing::TestConfig cfg_;
};

// Three areas of rising privilege; descriptions on.
std::vector<BbsArea> ThreeAreas() {
    // An area's number is its place in this list, and a file's number is its place in the area's
    // files. U2.ZIP is thus area 1, file 1, and has no description in the catalogue.
    return {
        {.dir = "C:\\BBS\\FILES\\MISC\\", .priv = 0, .files = {{"A0.ZIP", 1, 0, "Misc zero"}}},
        {.dir = "C:\\BBS\\FILES\\UTIL\\",
         .priv = 2,
         .files = {{"U1.ZIP", 1, 0, "Utility one"}, {"U2.ZIP", 1, 0, std::nullopt}}},
        {.dir = "C:\\BBS\\FILES\\SYSOP\\", .priv = 10, .files = {{"S.ZIP", 1, 0, "Secret"}}},
    };
}

TEST_F(LoadAreasTest, CompletesEveryAreaCandidate) {
    Build(ThreeAreas());
    // Equal to what area 1 asks for, above area 0 and below area 2, so one run covers all three
    // outcomes.
    cfg_->priv = 2;
    cfg_->describe = 1;
    ReqInfo* req = cfg_.AddRequest("*");
    // Added without an area number: this path is already complete, and the search must leave it as
    // it is.
    cfg_.AddCandidate("C:\\ALIAS\\X.ZIP", req);
    cfg_.AddCandidate("S.ZIP", req, 2, 0);
    cfg_.AddCandidate("U2.ZIP", req, 1, 1);
    cfg_.AddCandidate("U1.ZIP", req, 1, 0);
    cfg_.AddCandidate("A0.ZIP", req, 0, 0);

    testing::LogCapture log;
    EXPECT_EQ(LoadAreas(cfg_.get()), 1);
    // Descriptions come in a second step, after LoadAreas has settled paths and statuses. S.ZIP
    // has the text "Secret" in its catalogue, but a refused candidate keeps its bare name and gets
    // no description.
    EXPECT_TRUE(LoadDescriptions(cfg_.get()));
    EXPECT_EQ(Results(), (std::vector<Result>{
                             {"C:\\ALIAS\\X.ZIP", std::nullopt, Okay},
                             {"S.ZIP", std::nullopt, NoPrivilege},
                             {"C:\\BBS\\FILES\\UTIL\\U2.ZIP", std::nullopt, Okay},
                             {"C:\\BBS\\FILES\\UTIL\\U1.ZIP", "Utility one", Okay},
                             {"C:\\BBS\\FILES\\MISC\\A0.ZIP", "Misc zero", Okay},
                         }));
    EXPECT_TRUE(log.Finish().empty());
}

// A session passes when its privilege is at least the area's. Compared as unsigned numbers, -2
// would become a very large value and pass an area of 3, which the fourth case rules out.
TEST_F(LoadAreasTest, PrivilegeIsComparedSigned) {
    struct Case {
        Priv area;
        Priv requester;
        int status;
    };
    const std::vector<Case> cases = {
        {3, 2, NoPrivilege}, {3, 3, Okay}, {3, 11, Okay}, {3, -2, NoPrivilege}, {-2, -2, Okay},
    };
    for (const Case& c : cases) {
        // A new configuration for each case, as candidates of an earlier one would otherwise stay
        // in the list and Candidates()[0] would be the wrong one.
        testing::TestConfig cfg;
        cfg->areasPath = std::string(testing::kBbsAreasPath);
        Build({{.dir = "C:\\F\\", .priv = c.area, .files = {{"A.ZIP"}}}});
        cfg->priv = c.requester;
        cfg.AddCandidate("A.ZIP", cfg.AddRequest("A.ZIP"), 0, 0);
        EXPECT_EQ(LoadAreas(cfg.get()), 1);
        EXPECT_EQ(cfg.Candidates()[0]->status, c.status) << c.area << " " << c.requester;
    }
}

// The directory is joined to the name as it stands: no separator is added, so "c:\bbs\nosep" and
// "A.ZIP" give "C:\BBS\NOSEPA.ZIP". A full path may have 79 characters. At 80 the candidate
// becomes Missing and keeps its bare name.
TEST_F(LoadAreasTest, FullPathIsTheUpperCasedDirectoryAndTheName) {
    struct Case {
        std::string dir;
        std::string name;
        Result expected;
    };
    const std::string dir79 = "C:\\" + std::string(67, 'D') + "\\";  // 71 + 8 = 79
    const std::vector<Case> cases = {
        {"c:\\bbs\\nosep", "A.ZIP", {"C:\\BBS\\NOSEPA.ZIP", std::nullopt, Okay}},
        {dir79, "ABCD.ZIP", {dir79 + "ABCD.ZIP", std::nullopt, Okay}},
        // One character more cannot be sent under its real path.
        {dir79, "ABCDE.ZIP", {"ABCDE.ZIP", std::nullopt, Missing}},
        {"C:\\" + std::string(156, 'D') + "\\", "A", {"A", std::nullopt, Missing}},
    };
    for (const Case& c : cases) {
        testing::TestConfig cfg;
        cfg->areasPath = std::string(testing::kBbsAreasPath);
        // Only the areas file is written, none of the named files, and candidates still come out
        // Okay: this step does not check that a file exists.
        WriteAreas(AreasFileBytes({{.filePath = c.dir}}));
        cfg.AddCandidate(c.name, cfg.AddRequest("*"), 0, 0);
        EXPECT_EQ(LoadAreas(cfg.get()), 1);
        const RspInfo* rsp = cfg.Candidates()[0];
        EXPECT_EQ((Result{rsp->path, rsp->desc, rsp->status}), c.expected) << c.dir;
    }
}

// The area asks for 3. A matching barricade entry replaces the session's own privilege for this
// area: "sysop" lifts a caller of 2 over the limit, "twit" drops a caller of 3 below it. Without a
// match, or with barricades off, the session's privilege decides.
TEST_F(LoadAreasTest, BarricadeRulesPerSession) {
    struct Case {
        const char* what;
        std::uint8_t barricade;
        std::uint8_t secure;
        std::optional<std::string> sysopName;
        std::optional<std::string> password;
        Priv priv;
        int status;
    };
    const std::vector<Case> cases = {
        {"default below the area", 1, 0, std::nullopt, std::nullopt, 2, NoPrivilege},
        {"password raises", 1, 0, std::nullopt, "pw", 2, Okay},
        {"password lowers", 1, 0, std::nullopt, "LOW", 3, NoPrivilege},
        {"operator on a protected session", 1, 1, "ann", std::nullopt, 2, Okay},
        {"operator claim on an unprotected session", 1, 0, "Ann", std::nullopt, 2, NoPrivilege},
        {"other operator", 1, 1, "Bob", std::nullopt, 2, NoPrivilege},
        {"password on a protected session", 1, 1, "Bob", "PW", 2, Okay},
        // An empty name is no name, not a match for a bare "!" entry.
        {"empty operator name and password", 1, 1, "", "", 2, NoPrivilege},
        {"barricades off", 0, 1, "Ann", "PW", 2, NoPrivilege},
        {"barricades off keep the default", 0, 0, std::nullopt, "LOW", 3, Okay},
    };
    // Entries that start with "!" are matched against the operator's name, and only on a protected
    // session; the others are matched against the request's password. Both ignore case, as "ann"
    // and "pw" show. The last entry has a bare "!" to catch an empty name being taken for a match.
    Build({{.dir = "C:\\F\\",
            .priv = 3,
            .files = {{"A.ZIP"}},
            .barricadePath = "C:\\BAR\\F.BAR",
            .barricadeText = "!Ann sysop\r\nPW sysop\r\nLOW twit\r\n! sysop\r\n"}});
    for (const Case& c : cases) {
        testing::TestConfig cfg;
        cfg->areasPath = std::string(testing::kBbsAreasPath);
        cfg->barricade = c.barricade;
        cfg->secure = c.secure;
        cfg->sysopName = c.sysopName;
        cfg->priv = c.priv;
        cfg.AddCandidate("A.ZIP", cfg.AddRequest("A.ZIP", c.password), 0, 0);
        EXPECT_EQ(LoadAreas(cfg.get()), 1);
        EXPECT_EQ(cfg.Candidates()[0]->status, c.status) << c.what;
    }
}

TEST_F(LoadAreasTest, EachAreaIsEnteredOnceWithItsOwnBarricadeAndCatalogue) {
    // Eight areas, so that the two in use are neither first nor next to each other, and an area
    // number mistaken for a position in the candidate list would show.
    std::vector<BbsArea> areas(8, BbsArea{.dir = "C:\\EMPTY\\"});
    areas[2] = {.dir = "C:\\TWO\\",
                .priv = 10,
                .files = {{"T.ZIP", 1, 0, "from two"}},
                .barricadePath = "C:\\TWO\\TWO.BAR",
                .barricadeText = "PW sysop\r\n"};
    // Area 7 names a barricade file that is not there: one warning, as the
    // area is entered once for both its candidates.
    areas[7] = {.dir = "C:\\SEVEN\\",
                .priv = 10,
                .files = {{"S1.ZIP", 1, 0, "seven one"}, {"S2.ZIP", 1, 0, "seven two"}},
                .barricadePath = "C:\\SEVEN\\SEVEN.BAR"};
    Build(areas);
    cfg_->barricade = 1;
    cfg_->describe = 1;
    // High enough for both areas without a barricade, so this half tests catalogues and the number
    // of warnings, not access.
    cfg_->priv = 10;
    ReqInfo* req = cfg_.AddRequest("*", "PW");
    cfg_.AddCandidate("S2.ZIP", req, 7, 1);
    cfg_.AddCandidate("S1.ZIP", req, 7, 0);
    cfg_.AddCandidate("T.ZIP", req, 2, 0);

    testing::LogCapture log;
    EXPECT_EQ(LoadAreas(cfg_.get()), 1);
    EXPECT_TRUE(LoadDescriptions(cfg_.get()));
    // The file numbers of area 7 are asked for as 1, then 0, and each candidate still gets its own
    // text.
    EXPECT_EQ(Results(), (std::vector<Result>{{"C:\\SEVEN\\S2.ZIP", "seven two", Okay},
                                              {"C:\\SEVEN\\S1.ZIP", "seven one", Okay},
                                              {"C:\\TWO\\T.ZIP", "from two", Okay}}));
    EXPECT_EQ(log.Finish(), (Messages{"Warning: Unable to open barricade file:",
                                      "         C:\\SEVEN\\SEVEN.BAR."}));

    // Area 2's barricade raises only area 2's candidates.
    testing::TestConfig cfg;
    cfg->areasPath = std::string(testing::kBbsAreasPath);
    cfg->barricade = 1;
    // Now too low for either area. Area 7's barricade file is missing, so its candidate stays at 2
    // against 10 and is refused, while "PW sysop" in area 2 lets the same request in.
    cfg->priv = 2;
    ReqInfo* pw = cfg.AddRequest("*", "PW");
    cfg.AddCandidate("S1.ZIP", pw, 7, 0);
    cfg.AddCandidate("T.ZIP", pw, 2, 0);
    EXPECT_EQ(LoadAreas(cfg.get()), 1);
    EXPECT_EQ(cfg.Candidates()[0]->status, NoPrivilege);
    EXPECT_EQ(cfg.Candidates()[1]->status, Okay);
}

// An areas file of many pieces of the reading: records that start in one
// piece and end in the next, areas entered in any order, records of sizes
// below and above what is read of them, and the last record cut short.
TEST_F(LoadAreasTest, EveryAreaOfALargeAreasFileGetsItsOwnRecord) {
    // A fixed seed, so a failure comes back with the same order on the next run.
    std::mt19937 rng(18);
    // 1120 bytes are read of each record. With a size of 1000 that reaches 120 bytes into the next
    // record; with 1201 it leaves 81 bytes unread. In both cases the distance between records must
    // come from the record size, not from the bytes read.
    for (const std::uint16_t recordSize : {std::uint16_t{1000}, std::uint16_t{1201}}) {
        SCOPED_TRACE(recordSize);
        constexpr int kAreas = 300;
        std::vector<AreaEntry> entries;
        for (int n = 0; n < kAreas; ++n) {
            entries.push_back({.filePath = "C:\\A" + std::to_string(n) + "\\"});
        }
        std::string bytes = AreasFileBytes(entries, recordSize);
        // The last area's record no longer holds what is read of it.
        bytes.resize(std::size_t{kAreas - 1} * recordSize + formats::kAreaRecordBytes - 1);
        // Area 299 starts at 299 * recordSize and has 1119 bytes left, one too few. Area 298 is
        // still whole at either size: with 1000 it needs bytes up to 299120 of 300119.
        WriteAreas(bytes);

        // Numbers 0 to 298; the cut area is left out here and tried separately below.
        std::vector<std::uint16_t> order(kAreas - 1);
        std::iota(order.begin(), order.end(), std::uint16_t{0});
        std::shuffle(order.begin(), order.end(), rng);
        testing::TestConfig cfg;
        cfg->areasPath = std::string(testing::kBbsAreasPath);
        ReqInfo* req = cfg.AddRequest("*");
        for (const std::uint16_t n : order) cfg.AddCandidate("F.ZIP", req, n, 0);
        testing::LogCapture quiet;
        ASSERT_EQ(LoadAreas(cfg.get()), 1);
        EXPECT_TRUE(quiet.Finish().empty());
        for (std::size_t i = 0; i < order.size(); ++i) {
            // Each directory holds its area's number, so a record taken from the wrong offset
            // shows up in the path.
            ASSERT_EQ(cfg.Candidates()[i]->path, "C:\\A" + std::to_string(order[i]) + "\\F.ZIP");
        }

        testing::TestConfig last;
        last->areasPath = std::string(testing::kBbsAreasPath);
        ReqInfo* one = last.AddRequest("*");
        // A good area goes first: one broken record fails the whole call, even after another area
        // was read without trouble.
        last.AddCandidate("F.ZIP", one, order.front(), 0);
        last.AddCandidate("F.ZIP", one, kAreas - 1, 0);
        testing::LogCapture log;
        EXPECT_EQ(LoadAreas(last.get()), 0);
        EXPECT_EQ(log.Finish(), kCorrupt);
    }
}

// The catalogue's name is the list's path with everything from its dot replaced by .DAT and .DMP;
// without a list path it is FILES in the area's directory. The dot is not looked for in the last
// part only: "C:\LISTS\V1.0\FILES" gives "C:\LISTS\V1.DAT".
TEST_F(LoadAreasTest, CatalogueIsNamedAfterTheFileList) {
    Build({{.dir = "C:\\F0\\", .files = {{"A.ZIP", 1, 0, "default list"}}},
           {.dir = "C:\\F1\\",
            .files = {{"B.ZIP", 1, 0, "named list"}},
            .listPath = "C:\\LISTS\\UTIL.LST"},
           {.dir = "C:\\F2\\",
            .files = {{"C.ZIP", 1, 0, "dotted directory"}},
            .listPath = "C:\\LISTS\\V1.0\\FILES"}});
    cfg_->describe = 1;
    ReqInfo* req = cfg_.AddRequest("*");
    cfg_.AddCandidate("C.ZIP", req, 2, 0);
    cfg_.AddCandidate("B.ZIP", req, 1, 0);
    cfg_.AddCandidate("A.ZIP", req, 0, 0);
    // Makes sure the test data lies under the shortened name, so the text expected for C.ZIP can
    // only come from there.
    ASSERT_TRUE(dir_.Exists("C/LISTS/V1.DAT"));

    EXPECT_EQ(LoadAreas(cfg_.get()), 1);
    EXPECT_TRUE(LoadDescriptions(cfg_.get()));
    EXPECT_EQ(Results(), (std::vector<Result>{{"C:\\F2\\C.ZIP", "dotted directory", Okay},
                                              {"C:\\F1\\B.ZIP", "named list", Okay},
                                              {"C:\\F0\\A.ZIP", "default list", Okay}}));
}

// The .DAT file is reported first, and when it is missing the .DMP file is not mentioned. Two
// candidates share the area, yet there is one warning. With descriptions off, the catalogue is not
// missed at all.
TEST_F(LoadAreasTest, MissingCatalogueGivesAWarningAndNoDescriptions) {
    struct Case {
        CatalogueKind kind;
        std::uint8_t describe;
        Messages messages;
    };
    const std::vector<Case> cases = {
        {CatalogueKind::DatOnly,
         1,
         {"Warning: Unable to open file:", "         C:\\F\\FILES.DMP."}},
        {CatalogueKind::None, 1, {"Warning: Unable to open file:", "         C:\\F\\FILES.DAT."}},
        {CatalogueKind::None, 0, {}},
    };
    for (const Case& c : cases) {
        // A separate directory for each case, or the catalogue files of an earlier case would
        // still be there to be opened.
        testing::TempDir dir;
        setenv("KAVRO_DRIVE_C", dir.Path("C").c_str(), 1);
        testing::BuildBbs(dir, {{.dir = "C:\\F\\",
                                 .files = {{"A.ZIP", 1, 0, "text"}, {"B.ZIP", 1, 0, "text"}},
                                 .catalogue = c.kind}});
        testing::TestConfig cfg;
        cfg->areasPath = std::string(testing::kBbsAreasPath);
        cfg->describe = c.describe;
        ReqInfo* req = cfg.AddRequest("*");
        cfg.AddCandidate("A.ZIP", req, 0, 0);
        cfg.AddCandidate("B.ZIP", req, 0, 1);

        testing::LogCapture log;
        EXPECT_EQ(LoadAreas(cfg.get()), 1);
        EXPECT_TRUE(LoadDescriptions(cfg.get()));
        EXPECT_EQ(log.Finish(), c.messages);
        for (const RspInfo* rsp : cfg.Candidates()) {
            EXPECT_EQ(rsp->desc, std::nullopt);
            // A missing description does not keep a file from being sent.
            EXPECT_EQ(rsp->status, Okay);
        }
    }
}

TEST_F(LoadAreasTest, TextFieldsAreReadOnlyWithinTheirRoom) {
    // Barricade path and file list path fill their rooms without a
    // terminator; the bytes behind them (list path, privilege) stay out.
    const std::string barPath = "C:\\" + std::string(77, 'B');
    const std::string listPath = "C:\\" + std::string(157, 'L');
    WriteAreas(AreasFileBytes(
        {{.filePath = "C:\\F\\", .barricadePath = barPath, .listPath = listPath, .priv = 2}}));
    cfg_->barricade = 1;
    cfg_->describe = 1;
    cfg_->priv = 2;
    cfg_.AddCandidate("A.ZIP", cfg_.AddRequest("*"), 0, 0);

    testing::LogCapture log;
    EXPECT_EQ(LoadAreas(cfg_.get()), 1);
    // LoadDescriptions is not called here, so both warnings come from LoadAreas: it opens the
    // catalogue itself, after the barricade file. A path read past its room would show as extra
    // characters before the final dot.
    EXPECT_EQ(log.Finish(),
              (Messages{"Warning: Unable to open barricade file:", "         " + barPath + ".",
                        "Warning: Unable to open file:", "         " + listPath + ".DAT."}));
}

TEST_F(LoadAreasTest, AreasFileTooShortOrBroken) {
    const std::string two = AreasFileBytes({{.filePath = "C:\\F0\\"}, {.filePath = "C:\\F1\\"}});
    std::string sizeZero = two;
    // Bytes 4 and 5 of the first record hold the record size. The second record keeps its own, and
    // area 1 still fails, so the first record's size counts for the whole file.
    sizeZero[4] = sizeZero[5] = '\0';
    struct Case {
        const char* what;
        std::string areas;
        std::vector<std::uint16_t> candidateAreas;  // in list order
        int result;
    };
    // Two records make 2240 bytes, so 1119 and 2239 are each one byte short of a record's end. At
    // 800 bytes a record, area 1 would need bytes 800 to 1920 of a file of 1600. Area 0 starts at
    // offset 0 whatever the size, so even a size of 0 does not stop it. Alias candidates need no
    // record at all.
    const std::vector<Case> cases = {
        {"area beyond the end", two, {5, 0}, 0},
        {"last area", two, {1}, 1},
        {"no candidate, empty file", "", {}, 1},
        {"alias only, empty file", "", {kAliasArea}, 1},
        {"first record short", two.substr(0, 1119), {0}, 0},
        {"last record short", two.substr(0, 2239), {1}, 0},
        // Records of 800 bytes: the second is read as 1120 and runs out.
        {"small records, area 0", AreasFileBytes({{}, {}}, 800), {0}, 1},
        {"small records, last area", AreasFileBytes({{}, {}}, 800), {1}, 0},
        {"record size 0, area 0", sizeZero, {0}, 1},
        {"record size 0, other area", sizeZero, {1}, 0},
    };
    for (const Case& c : cases) {
        WriteAreas(c.areas);
        testing::TestConfig cfg;
        cfg->areasPath = std::string(testing::kBbsAreasPath);
        ReqInfo* req = cfg.AddRequest("*");
        for (std::uint16_t area : c.candidateAreas) cfg.AddCandidate("A.ZIP", req, area, area);

        testing::LogCapture log;
        EXPECT_EQ(LoadAreas(cfg.get()), c.result) << c.what;
        EXPECT_EQ(log.Finish(), c.result ? Messages{} : kCorrupt) << c.what;
    }
}

// The areas file is opened before the candidates are looked at, so a missing one is an error even
// when no candidate would need it. An empty file in the same situation is accepted.
TEST_F(LoadAreasTest, MissingAreasFileEndsTheRunEvenWithoutCandidates) {
    {
        testing::LogCapture log;
        EXPECT_EQ(LoadAreas(cfg_.get()), 0);
        EXPECT_EQ(log.Finish(),
                  (Messages{"Error: Unable to open areas file:", "       C:\\MAX\\AREA.DAT."}));
    }
    cfg_->areasPath.reset();
    testing::LogCapture log;
    EXPECT_EQ(LoadAreas(cfg_.get()), 0);
    EXPECT_EQ(log.Finish(), (Messages{"Error: Unable to open areas file:", "       (null)."}));
}

// A read error is no short file: whether it hits the first record or a later
// one, the areas file counts as not opened, never as corrupt or complete.
TEST_F(LoadAreasTest, AReadErrorIsAnOpenFailure) {
    const std::string two = AreasFileBytes({{.filePath = "C:\\F0\\"}, {.filePath = "C:\\F1\\"}});
    // The record of area 1 covers bytes 1120 to 2239. Failing at 0 or 1000 hits the first record,
    // failing at 1500 the one the candidate needs.
    for (const std::uint64_t good : {std::uint64_t{0}, std::uint64_t{1000}, std::uint64_t{1500}}) {
        SCOPED_TRACE(good);
        WriteAreas(two);
        testing::TestConfig cfg;
        cfg->areasPath = std::string(testing::kBbsAreasPath);
        ReqInfo* req = cfg.AddRequest("*");
        cfg.AddCandidate("A.ZIP", req, 1, 1);
        testing::LogCapture log;
        InjectFault({"AREA.DAT", good});
        const int result = LoadAreas(cfg.get());
        // Lifted before the checks, so that no later reading in the test process meets it.
        ClearFault();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(log.Finish(),
                  (Messages{"Error: Unable to open areas file:", "       C:\\MAX\\AREA.DAT."}));
    }
}

// A barricade file that fails partway may have lost the entry that lowers
// this caller, and its last entry may be cut: the area is closed for the run.
TEST_F(LoadAreasTest, ABarricadeFileThatCannotBeReadWholeClosesItsArea) {
    // Ten entries of 11 bytes and forty of 12 put "LOW twit" at byte 590, well behind the failure
    // at 300, which comes right after the text "PW25 sysop".
    std::string bar;
    for (int i = 0; i < 50; ++i) bar += "PW" + std::to_string(i) + " sysop\r\n";
    bar += "LOW twit\r\n";
    Build({{.dir = "C:\\F\\",
            .priv = 3,
            .files = {{"A.ZIP"}},
            .barricadePath = "C:\\BAR\\F.BAR",
            .barricadeText = bar},
           {.dir = "C:\\G\\", .priv = 3, .files = {{"B.ZIP"}}}});
    cfg_->barricade = 1;
    // Well above the 3 that both areas ask for: if the entries read so far were simply used, LOW
    // would match none of them and A.ZIP would be let through.
    cfg_->priv = 10;
    ReqInfo* req = cfg_.AddRequest("*", "LOW");
    cfg_.AddCandidate("A.ZIP", req, 0, 0);
    cfg_.AddCandidate("B.ZIP", req, 1, 0);
    testing::LogCapture log;
    InjectFault({"F.BAR", 300});
    const int result = LoadAreas(cfg_.get());
    ClearFault();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(cfg_.Candidates()[0]->status, NoPrivilege);
    // The area without a barricade is not affected, and the call still returns 1. A barricade file
    // that is missing altogether is milder: it leaves the session's own privilege in force.
    EXPECT_EQ(cfg_.Candidates()[1]->status, Okay);
    EXPECT_EQ(log.Finish(),
              (Messages{"Warning: Unable to read barricade file:", "         C:\\BAR\\F.BAR."}));
}

}  // namespace
}  // namespace kavro
