// The BBS's file areas as a caller meets them: privilege levels, barricade
// files, full paths and descriptions, and the failures of the index and the
// areas file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bbs.h"
#include "list_text_writer.h"
#include "mailer.h"
#include "packet_file.h"
#include "request/request.h"
#include "test_config.h"

namespace kavro::testing {

using namespace formats;
namespace {

using Lines = std::vector<std::string>;

// One stamp serves every file, and no expected text below contains a date, so no result here
// depends on it.
constexpr std::int64_t kFileTime = 740000000;

// Each entry pairs a password or !name with a privilege word, and lines end in CR LF. The order
// matters: FIRST stands twice, and since the first entry decides, !FIRST gives "limited" and the
// members' area stays shut. Swapping the two would turn that case of BarricadeRules round.
const char* const kMembersBarricade =
    "; who may take the members' files\r\n"
    "OPENSESAME extra\r\n"
    "!Ann extra\r\n"
    "FIRST limited\r\n"
    "FIRST extra\r\n"
    "MAGIC 123\r\n"
    "%HIDDEN extra\r\n"
    "NOWORD ;extra\r\n";

// Four areas of rising privilege; the members' area has a barricade file.
std::vector<BbsArea> FourAreas() {
    // An area's number is its place in this list, counted from 0: tests change areas[1] to alter
    // UTIL. A NORMAL caller (2) gets into MISC (0) and UTIL (2), but not MEMBERS (6) or SYSOP
    // (10). NOTES.TXT has no description, to tell "none given" from a description that was not
    // read.
    return {
        {.dir = "C:\\BBS\\FILES\\MISC\\",
         .priv = 0,  // DISGRACE
         .files = {{"MISC1.ZIP", 3000, kFileTime, "Odds and ends"},
                   {"NOTES.TXT", 100, kFileTime, std::nullopt}}},
        {.dir = "C:\\BBS\\FILES\\UTIL\\",
         .priv = 2,  // NORMAL
         .files = {{"UTIL1.ZIP", 5000, kFileTime, "Utility one"},
                   {"UTIL2.ARJ", 5000, kFileTime, "Utility two"}}},
        {.dir = "C:\\BBS\\FILES\\MEMBERS\\",
         .priv = 6,  // EXTRA
         .files = {{"MEMBER.ZIP", 2000, kFileTime, "For members"}},
         .barricadePath = "C:\\BBS\\BAR\\MEMBERS.BAR",
         .barricadeText = kMembersBarricade},
        {.dir = "C:\\BBS\\FILES\\SYSOP\\",
         .priv = 10,  // SYSOP
         .files = {{"SYSOP.ZIP", 1000, kFileTime, "Sysop only"}}},
    };
}

// A system whose callers are NORMAL on every session, with barricades and
// descriptions on.
BbsPaths SetUpBbs(MailerSystem& sys, const std::vector<BbsArea>& areas = FourAreas()) {
    // The index and areas files are on disk after this call, so a test can replace or delete them
    // before Run. The settings below are only fields, which a test may still change until then.
    const BbsPaths paths = sys.SetBbs(areas);
    // Both levels are the same, so that in BarricadeRules a protected session gains nothing by
    // itself and only a barricade entry can make the difference.
    sys.config.priv = "NORMAL";
    sys.config.secpriv = "NORMAL";
    sys.config.barricade = true;
    sys.config.describe = true;
    return paths;
}

// The per-file result lines of the log.
Lines ResultLines(const MailerResult& r) {
    Lines out;
    for (const std::string& m : r.LogMessages()) {
        // The separator tells "SYSOP.ZIP - Privelage." from lines such as "Requester: 2:250/1.0"
        // or a warning and its path. Log order is kept, as tests compare the whole list.
        if (m.find(" - ") != std::string::npos) out.push_back(m);
    }
    return out;
}

// The text lines of the run's reply packet.
Lines ReportLines(const MailerSystem& sys, const MailerResult& r) {
    const auto pkt = std::find_if(r.workFiles.begin(), r.workFiles.end(), [](const auto& name) {
        // The length test comes first because size() is unsigned: for a three-letter name, size()
        // - 4 would wrap round and substr would throw.
        return name.size() > 4 && name.substr(name.size() - 4) == ".PKT";
    });
    if (pkt == r.workFiles.end()) {
        // ASSERT_* needs a function returning void, so the failure is recorded by hand. The empty
        // result then makes the caller's Contains checks fail too, without a crash.
        ADD_FAILURE() << "no reply packet";
        return {};
    }
    Packet packet;
    std::string error;
    // workFiles holds bare names, so the DOS path is put together first and then turned into the
    // host's.
    if (!ReadPacketFile(sys.HostPath(sys.paths.workDir + "\\" + *pkt), packet, error)) {
        ADD_FAILURE() << error;
        return {};
    }
    return packet.message.textLines;
}

bool Contains(const Lines& lines, const std::string& line) {
    // Whole lines are compared, so the padding counts: in the report a name is filled up to 15
    // columns, as "UTIL1.ZIP" with six spaces, before its text begins.
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool ContainsRun(const Lines& lines, const Lines& run) {
    // The run must stand in one piece and in order; the same lines scattered through the log do
    // not count.
    return std::search(lines.begin(), lines.end(), run.begin(), run.end()) != lines.end();
}

TEST(FileAreas, AdmitsByAreaPrivilegeInDescendingAreaOrder) {
    MailerSystem sys;
    SetUpBbs(sys);
    // The pattern matches one file in each of the four areas, so a single request shows both the
    // order of the areas and where privilege ends.
    const MailerResult r = sys.Run(JoinLines({"*.ZIP"}));

    ASSERT_EQ(r.exitStatus, 0) << r.console;
    const Lines rsp = r.ResponseLines();
    ASSERT_EQ(rsp.size(), 3u) << r.responseList;
    EXPECT_EQ(rsp[0], "+C:\\BBS\\FILES\\UTIL\\UTIL1.ZIP");
    EXPECT_EQ(rsp[1], "+C:\\BBS\\FILES\\MISC\\MISC1.ZIP");
    // The rest of the packet's name varies from run to run, so only its fixed start is compared.
    EXPECT_EQ(rsp[2].substr(0, 5), "-KAVR");

    // Areas come from the last to the first. A refused file is logged by its bare name, an
    // admitted one with its full path.
    EXPECT_EQ(ResultLines(r), (Lines{"SYSOP.ZIP - Privelage.", "MEMBER.ZIP - Privelage.",
                                     "C:\\BBS\\FILES\\UTIL\\UTIL1.ZIP - Okay.",
                                     "C:\\BBS\\FILES\\MISC\\MISC1.ZIP - Okay."}));

    const Lines report = ReportLines(sys, r);
    // The refusal stands under the pattern the caller asked for, not under the name of a file he
    // may not have. A description gets a full stop at its end.
    EXPECT_TRUE(Contains(report, "*.ZIP          [ Insufficient security ]."));
    EXPECT_TRUE(Contains(report, "UTIL1.ZIP      Utility one."));
    EXPECT_TRUE(Contains(report, "MISC1.ZIP      Odds and ends."));
}

TEST(FileAreas, PasswordFromTheBarricadeOpensItsAreaOnly) {
    MailerSystem sys;
    SetUpBbs(sys);
    // The password is in small letters while the barricade has capitals: case does not count. It
    // lifts the caller to EXTRA (6) in the members' area, but SYSOP.ZIP in the next area stays
    // refused.
    const MailerResult r = sys.Run(JoinLines({"*.ZIP !opensesame"}));

    ASSERT_EQ(r.exitStatus, 0) << r.console;
    EXPECT_EQ(r.ResponseLines()[0], "+C:\\BBS\\FILES\\MEMBERS\\MEMBER.ZIP");
    EXPECT_EQ(ResultLines(r)[0], "SYSOP.ZIP - Privelage.");
    EXPECT_TRUE(Contains(ReportLines(sys, r), "MEMBER.ZIP     For members."));
}

TEST(FileAreas, BarricadeRules) {
    struct Case {
        const char* what;
        // "S" is the password-protected session, "U" the unprotected and "I" the inbound one. An
        // operator's name counts only on "S"; on the others it is a mere claim.
        const char* kind;  // option X
        const char* sysopName;
        const char* request;  // the request list's line
        bool admitted;
    };
    // MEMBER.ZIP needs 6, so each case turns on the level its entry gives. "MAGIC 123" names no
    // known privilege and yields SYSOP (10), which admits; "NOWORD ;extra" has its word commented
    // out and does not.
    const std::vector<Case> cases = {
        {"no entry applies", "U", "Bob", "MEMBER.ZIP", false},
        {"password in another case", "U", "Bob", "MEMBER.ZIP !OpenSesame", true},
        {"wrong password", "U", "Bob", "MEMBER.ZIP !CLOSED", false},
        {"first of two entries wins", "U", "Bob", "MEMBER.ZIP !FIRST", false},
        {"unknown privilege word gives SYSOP", "U", "Bob", "MEMBER.ZIP !MAGIC", true},
        {"commented first token", "U", "Bob", "MEMBER.ZIP !%HIDDEN", false},
        {"commented privilege word", "U", "Bob", "MEMBER.ZIP !NOWORD", false},
        {"operator name on a protected session", "S", "ann", "MEMBER.ZIP", true},
        {"operator name claimed on an unprotected session", "U", "Ann", "MEMBER.ZIP", false},
        {"operator name claimed on an inbound session", "I", "Ann", "MEMBER.ZIP", false},
        {"other operator on a protected session", "S", "Bob", "MEMBER.ZIP", false},
        {"password on a protected session", "S", "Bob", "MEMBER.ZIP !OPENSESAME", true},
    };
    for (const Case& c : cases) {
        // A new system for each case keeps the log of one run out of the next, so exactly one
        // result line can be expected.
        MailerSystem sys;
        SetUpBbs(sys);
        sys.call.kind = c.kind;
        sys.call.sysopName = c.sysopName;
        const MailerResult r = sys.Run(JoinLines({c.request}));
        ASSERT_EQ(r.exitStatus, 0) << c.what << "\n" << r.console;
        const std::string line =
            c.admitted ? "C:\\BBS\\FILES\\MEMBERS\\MEMBER.ZIP - Okay." : "MEMBER.ZIP - Privelage.";
        EXPECT_EQ(ResultLines(r), Lines{line}) << c.what;
    }
}

TEST(FileAreas, MissingCatalogueWarnsAndLeavesNoDescriptions) {
    MailerSystem sys;
    std::vector<BbsArea> areas = FourAreas();
    // Only UTIL loses its catalogue; MISC keeps its own, to show that the loss does not spread to
    // other areas.
    areas[1].catalogue = CatalogueKind::None;
    SetUpBbs(sys, areas);
    const MailerResult r = sys.Run(JoinLines({"UTIL?.*", "MISC1.ZIP"}));

    ASSERT_EQ(r.exitStatus, 0) << r.console;
    // In the log the warning is two messages, each with its own stamp; on the console it is one
    // text over two lines.
    EXPECT_TRUE(ContainsRun(r.LogMessages(), {"Warning: Unable to open file:",
                                              "         C:\\BBS\\FILES\\UTIL\\FILES.DAT."}));
    EXPECT_NE(r.console.find("Warning: Unable to open file:\n"
                             "         C:\\BBS\\FILES\\UTIL\\FILES.DAT.\n"),
              std::string::npos);
    const Lines report = ReportLines(sys, r);
    EXPECT_TRUE(Contains(report, "UTIL1.ZIP      Ok."));
    EXPECT_TRUE(Contains(report, "UTIL2.ARJ      Ok."));
    EXPECT_TRUE(Contains(report, "MISC1.ZIP      Odds and ends."));
}

// The catalogue is taken up when its area is entered and read again for the
// files sent: its warning still comes once, before every result, and the
// file sent from that area shows "Ok".
TEST(FileAreas, ACatalogueWarnsOnceBeforeTheResults) {
    MailerSystem sys;
    std::vector<BbsArea> areas = FourAreas();
    // Here FILES.DAT is present and FILES.DMP is not, so the warning names the second file of the
    // pair.
    areas[1].catalogue = CatalogueKind::DatOnly;
    // The last field keeps the file off the disk while the index still lists it, which gives
    // "Missing" rather than "No file(s)".
    areas[1].files.push_back({"GONE.ZIP", 10, kFileTime, "Not there", false});
    SetUpBbs(sys, areas);
    const MailerResult r = sys.Run(JoinLines({"GONE.ZIP", "UTIL1.ZIP", "MISC1.ZIP"}));

    ASSERT_EQ(r.exitStatus, 0) << r.console;
    const Lines messages = r.LogMessages();
    const Lines warning = {"Warning: Unable to open file:",
                           "         C:\\BBS\\FILES\\UTIL\\FILES.DMP."};
    EXPECT_EQ(std::count(messages.begin(), messages.end(), warning[0]), 1) << r.log;
    const auto at = std::search(messages.begin(), messages.end(), warning.begin(), warning.end());
    ASSERT_NE(at, messages.end()) << r.log;
    // Looking only at the lines ahead of the warning proves the order: a single result among them
    // would mean the catalogue was first opened while files were being answered.
    for (auto line = messages.begin(); line != at; ++line) {
        EXPECT_EQ(line->find(" - "), std::string::npos) << "a result before the warning: " << *line;
    }
    // The order is that of the areas and their files, not of the requests: GONE.ZIP was asked for
    // first but follows UTIL1.ZIP.
    EXPECT_EQ(ResultLines(r), (Lines{"C:\\BBS\\FILES\\UTIL\\UTIL1.ZIP - Okay.",
                                     "C:\\BBS\\FILES\\UTIL\\GONE.ZIP - Missing.",
                                     "C:\\BBS\\FILES\\MISC\\MISC1.ZIP - Okay."}));
    const Lines report = ReportLines(sys, r);
    EXPECT_TRUE(Contains(report, "UTIL1.ZIP      Ok."));
    EXPECT_TRUE(Contains(report, "GONE.ZIP       [ Missing ]."));
    EXPECT_TRUE(Contains(report, "MISC1.ZIP      Odds and ends."));
}

TEST(FileAreas, DescriptionsOffReadNoCatalogue) {
    MailerSystem sys;
    std::vector<BbsArea> areas = FourAreas();
    // The missing catalogue is the probe: any attempt to read it would put a warning on the
    // console.
    areas[1].catalogue = CatalogueKind::None;
    SetUpBbs(sys, areas);
    // This must follow SetUpBbs, which turns descriptions on.
    sys.config.describe = false;
    const MailerResult r = sys.Run(JoinLines({"*.ZIP"}));

    ASSERT_EQ(r.exitStatus, 0) << r.console;
    EXPECT_EQ(r.console.find("Warning"), std::string::npos) << r.console;
    const Lines report = ReportLines(sys, r);
    EXPECT_TRUE(Contains(report, "UTIL1.ZIP      Ok."));
    EXPECT_TRUE(Contains(report, "MISC1.ZIP      Ok."));
}

TEST(FileAreas, AreaBeyondTheAreasFileEndsTheRun) {
    MailerSystem sys;
    std::vector<IndexEntry> index = SetUpBbs(sys).index;
    // The areas are numbered 0 to 3, so area 9 has no record. The entry matches *.ZIP like the
    // good ones, yet the whole run ends and no file is listed.
    index.push_back({"LOST.ZIP", 9, 0});
    sys.WriteFile(std::string(kBbsIndexPath), IndexFileBytes(index));
    const MailerResult r = sys.Run(JoinLines({"*.ZIP"}));

    EXPECT_EQ(r.exitStatus, 1);
    const Lines messages = r.LogMessages();
    // Without this guard, end() - 2 would reach before the start of a short log.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(
        Lines(messages.end() - 2, messages.end()),
        (Lines{"Error: Possibly corrupt record in areas file:", "       C:\\MAX\\AREA.DAT."}));
    EXPECT_NE(r.console.find("Error: Possibly corrupt record in areas file:\n"
                             "       C:\\MAX\\AREA.DAT.\n"),
              std::string::npos);
    EXPECT_FALSE(r.responseListExists);
}

TEST(FileAreas, MissingIndexOrAreasFileEndsTheRun) {
    struct Case {
        std::string_view missing;
        const char* error;
    };
    const std::vector<Case> cases = {
        {kBbsIndexPath, "Error: Unable to open index file:"},
        {kBbsAreasPath, "Error: Unable to open areas file:"},
    };
    for (const Case& c : cases) {
        MailerSystem sys;
        SetUpBbs(sys);
        // The file goes after SetUpBbs has written it and before the run looks for it.
        std::filesystem::remove(sys.HostPath(c.missing));
        const MailerResult r = sys.Run(JoinLines({"*.ZIP"}));

        EXPECT_EQ(r.exitStatus, 1) << c.error;
        const Lines messages = r.LogMessages();
        ASSERT_GE(messages.size(), 2u);
        EXPECT_EQ(Lines(messages.end() - 2, messages.end()),
                  (Lines{c.error, "       " + std::string(c.missing) + "."}));
        EXPECT_FALSE(r.responseListExists);
    }
}

// The stages of the area search run in this process on the same BBS, so the
// candidates themselves can be looked at.
TEST(FileAreas, DescriptionsReachTheCandidates) {
    MailerSystem sys;
    SetUpBbs(sys);
    setenv("KAVRO_DRIVE_C", sys.dir().Path(kDriveCFolder).c_str(), 1);
    TestConfig cfg;
    cfg->indexPath = std::string(kBbsIndexPath);
    cfg->areasPath = std::string(kBbsAreasPath);
    cfg->describe = 1;
    cfg->barricade = 1;
    cfg->priv = 2;
    cfg.AddRequest("*");

    // The stages run in this order on one configuration, and ASSERT stops the test before a stage
    // works on what a failed one left.
    ASSERT_EQ(LoadIndex(cfg.get()), 1);
    ASSERT_EQ(LoadAreas(cfg.get()), 1);
    ASSERT_TRUE(LoadDescriptions(cfg.get()));
    unsetenv("KAVRO_DRIVE_C");

    struct Seen {
        std::string path;
        std::optional<std::string> desc;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (const RspInfo* rsp : cfg.Candidates()) seen.push_back({rsp->path, rsp->desc});
    // Refused candidates keep their bare name and have no description. NOTES.TXT is admitted but
    // has none either: nullopt, not an empty text.
    const std::vector<Seen> expected = {
        {"SYSOP.ZIP", std::nullopt},
        {"MEMBER.ZIP", std::nullopt},
        {"C:\\BBS\\FILES\\UTIL\\UTIL1.ZIP", "Utility one"},
        {"C:\\BBS\\FILES\\UTIL\\UTIL2.ARJ", "Utility two"},
        {"C:\\BBS\\FILES\\MISC\\MISC1.ZIP", "Odds and ends"},
        {"C:\\BBS\\FILES\\MISC\\NOTES.TXT", std::nullopt},
    };
    // Equal sizes are required first, since the loop uses one index for both lists.
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].path, expected[i].path);
        EXPECT_EQ(seen[i].desc, expected[i].desc) << seen[i].path;
    }
}

}  // namespace
}  // namespace kavro::testing
