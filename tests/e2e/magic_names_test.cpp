// Magic names and the list of long names as callers meet them: kavro run
// with the mailer's command line, and kavro-srif run as binkd runs it, on
// unprotected and protected sessions. The folder of nodelists holds what a
// careless or hostile folder might: an older file, a newer folder, a newer
// link to a file elsewhere, and a newer file whose name holds a backslash
// that would lead into another folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "bbs.h"
#include "formats/long_name_list.h"
#include "mailer.h"
#include "request_list_writer.h"
#include "srif_writer.h"

namespace kavro::testing {

using namespace formats;
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Lays the folder of nodelists out below a TempDir folder (host paths
// relative to the TempDir): only NODELIST.Z11 may ever be chosen for
// NODELIST.Z??.
void WriteNodelistFolder(const TempDir& dir, const std::string& folder) {
    // The times rise with the numbers in the names: 1000, 2000 and 3000 for Z09, Z10 and Z11. Each
    // time is set after its file is written, since writing would set it anew. The lower-case name
    // makes matching without regard to case part of the test.
    dir.Write(folder + "/nodelist.z09", "old list");
    dir.SetMtime(folder + "/nodelist.z09", 1000);
    dir.Write(folder + "/NODELIST.Z10", "older list");
    dir.SetMtime(folder + "/NODELIST.Z10", 2000);
    dir.Write(folder + "/NODELIST.Z11", "newest list");
    dir.SetMtime(folder + "/NODELIST.Z11", 3000);
    dir.Write(folder + "/README.TXT", "about the lists");
    // Newer, but never a file to send.
    dir.MakeDir(folder + "/NODELIST.Z12");
    dir.SetMtime(folder + "/NODELIST.Z12", 4000);
    dir.Write("SECRET/KEY.TXT", "secret");
    dir.SetMtime("SECRET/KEY.TXT", 5000);
    // The time of 5000 was set on the target, so a search that follows links sees this entry as
    // newer than Z11 and the folder Z12. The target lies outside the folder of nodelists.
    fs::create_symlink(dir.Path("SECRET/KEY.TXT"), dir.Path(folder + "/NODELIST.Z13"));
    // "NODELIST.Z\A" read as a DOS path is A in the folder NODELIST.Z.
    dir.Write(folder + "/NODELIST.Z/A", "secret in a subfolder");
    dir.Write(folder + "/NODELIST.Z\\A", "a name with a backslash");
    dir.SetMtime(folder + "/NODELIST.Z\\A", 6000);
}

// The lines of the response list that name files (the reply packet's
// line left out).
Lines FileLines(const Lines& lines) {
    Lines files;
    for (const std::string& line : lines) {
        // The test for an empty line comes first because front() on an empty string is undefined.
        if (!line.empty() && line.front() == '+') files.push_back(line);
    }
    return files;
}

// ---- kavro with the mailer's command line -----------------------------------------

class MagicKavro : public ::testing::Test {
  protected:
    MagicKavro() { WriteNodelistFolder(sys.dir(), DriveCRel("C:\\NODES")); }

    // The log's result lines, the requester's line left out.
    Lines Results(const MailerResult& run) const {
        // Drops the first message, which names the requester. The guard is needed because erasing
        // begin() of an empty vector is undefined; a run that logged nothing gives an empty list
        // and fails the comparison.
        Lines messages = run.LogMessages();
        if (!messages.empty()) messages.erase(messages.begin());
        return messages;
    }

    MailerSystem sys;
};

// One row of the table below, filled by position, so a new field changes how the rows there are
// read. The name becomes part of the test's name and must be unique and made of letters, digits
// and underscores.
struct MagicCase {
    const char* name;
    std::vector<MagicLine> magic;
    std::string request;
    Lines sent;     // file lines of the response list
    Lines results;  // the log's lines after the requester's
};

// MagicKavro already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class MagicKavroCases : public MagicKavro, public ::testing::WithParamInterface<MagicCase> {};

// Makes one request against the row's magic lines and checks the answer twice: in the response
// list the mailer reads and in the log the sysop reads.
TEST_P(MagicKavroCases, AnswersAsTheSysopMeansIt) {
    const MagicCase& c = GetParam();
    sys.config.magic = c.magic;
    const MailerResult run = sys.Run(RequestListText({{c.request}}));
    ASSERT_EQ(run.exitStatus, 0) << run.console;
    EXPECT_EQ(FileLines(run.ResponseLines()), c.sent) << run.responseList;
    EXPECT_EQ(Results(run), c.results) << run.log;
}

const MagicLine kNodelist{"NODELIST", "C:\\NODES\\NODELIST.Z??"};
const Lines kNewestSent{"+C:\\NODES\\NODELIST.Z11"};
const Lines kNewestOkay{"C:\\NODES\\NODELIST.Z11 - Okay."};

// Two failures look different in the log. A magic name that was asked for but yields no file is
// logged under its configured path as "Missing."; a request that matches no name is logged under
// the request itself as "No file(s).".
INSTANTIATE_TEST_SUITE_P(
    Table, MagicKavroCases,
    ::testing::Values(
        MagicCase{
            "NewestRegularFileOfThePattern", {kNodelist}, "NODELIST", kNewestSent, kNewestOkay},
        MagicCase{"CallersWildcardMatchesTheName", {kNodelist}, "NODE*", kNewestSent, kNewestOkay},
        MagicCase{"NameInLowerCaseIsRequestedInUpper",
                  {{"nodelist", "C:\\NODES\\NODELIST.Z??"}},
                  "nodelist",
                  kNewestSent,
                  kNewestOkay},
        MagicCase{"StarPatternAcrossEveryCase",
                  {{"NODELIST", "C:\\NODES\\nodelist.*"}},
                  "NODELIST",
                  kNewestSent,
                  kNewestOkay},
        MagicCase{"PathWithoutWildcardIsSentAsAnAliasIs",
                  {{"ABOUT", "C:\\NODES\\README.TXT"}},
                  "ABOUT",
                  {"+C:\\NODES\\README.TXT"},
                  {"C:\\NODES\\README.TXT - Okay."}},
        MagicCase{"EveryLineOfTheNameIsServed",
                  {kNodelist, {"NODELIST", "C:\\NODES\\README.TXT"}},
                  "NODELIST",
                  {"+C:\\NODES\\NODELIST.Z11", "+C:\\NODES\\README.TXT"},
                  {"C:\\NODES\\NODELIST.Z11 - Okay.", "C:\\NODES\\README.TXT - Okay."}},
        MagicCase{"PatternMatchingNothingIsMissing",
                  {{"NODELIST", "C:\\NODES\\NODEDIFF.A??"}},
                  "NODELIST",
                  {},
                  {"C:\\NODES\\NODEDIFF.A?? - Missing."}},
        MagicCase{"WildcardInAFolderIsMissing",
                  {{"NODELIST", "C:\\NOD?S\\NODELIST.Z11"}},
                  "NODELIST",
                  {},
                  {"C:\\NOD?S\\NODELIST.Z11 - Missing."}},
        MagicCase{"FolderNamedWholeIsMissing",
                  {{"NODELIST", "C:\\NODES\\NODELIST.Z12"}},
                  "NODELIST",
                  {},
                  {"C:\\NODES\\NODELIST.Z12 - Missing."}},
        MagicCase{"PatternInAMissingFolderIsMissing",
                  {{"NODELIST", "C:\\NOWHERE\\NODELIST.Z??"}},
                  "NODELIST",
                  {},
                  {"C:\\NOWHERE\\NODELIST.Z?? - Missing."}},
        MagicCase{"NameNotAskedForGivesNothing",
                  {kNodelist},
                  "NODEDIFF",
                  {},
                  {"NODEDIFF - No file(s)."}}),
    [](const ::testing::TestParamInfo<MagicCase>& info) { return std::string(info.param.name); });

// Raises Z09 and Z10 to the 3000 of Z11, so that the name alone decides. Compared byte by byte,
// the lower-case nodelist.z09 would be the greatest, since 'n' sorts after 'N'; the expected Z11
// needs a comparison without regard to case.
TEST_F(MagicKavro, EquallyNewFilesGiveTheGreatestName) {
    sys.dir().SetMtime(DriveCRel("C:\\NODES\\NODELIST.Z10"), 3000);
    sys.dir().SetMtime(DriveCRel("C:\\NODES\\nodelist.z09"), 3000);
    sys.config.magic = {kNodelist};
    const MailerResult run = sys.Run(RequestListText({{"NODELIST"}}));
    ASSERT_EQ(run.exitStatus, 0) << run.console;
    EXPECT_EQ(FileLines(run.ResponseLines()), kNewestSent) << run.responseList;
}

TEST_F(MagicKavro, ANewerListIsChosenOnTheNextCall) {
    sys.config.magic = {kNodelist};
    sys.WriteFile("C:\\NODES\\NODELIST.Z45", "next week's list");
    // 3500 is later than the 3000 of Z11 but earlier than the folder, the link and the backslash
    // name, so those still have to be passed over. WriteFile takes a DOS path, SetMtime one
    // relative to the TempDir.
    sys.dir().SetMtime(DriveCRel("C:\\NODES\\NODELIST.Z45"), 3500);
    const MailerResult run = sys.Run(RequestListText({{"NODELIST"}}));
    ASSERT_EQ(run.exitStatus, 0) << run.console;
    EXPECT_EQ(FileLines(run.ResponseLines()), Lines{"+C:\\NODES\\NODELIST.Z45"})
        << run.responseList;
}

// The alias list and the magic line both answer to NODELIST, with different files. Both files are
// sent, the alias's first.
TEST_F(MagicKavro, MagicNamesComeAfterTheAliasList) {
    sys.setup->aliasPath = "C:\\FD\\ALIAS.LST";
    sys.WriteFile("C:\\FD\\ALIAS.LST", AliasListText({{"NODELIST", "C:\\NODES\\README.TXT"}}));
    sys.config.magic = {kNodelist};
    const MailerResult run = sys.Run(RequestListText({{"NODELIST"}}));
    ASSERT_EQ(run.exitStatus, 0) << run.console;
    EXPECT_EQ(FileLines(run.ResponseLines()), (Lines{"+C:\\NODES\\README.TXT", kNewestSent[0]}))
        << run.responseList;
}

// A system that has no magic lines answers as it did before they existed;
// one whose magic names nobody asks for answers the same.
TEST_F(MagicKavro, NamesNobodyAsksForChangeNothing) {
    // One request the alias list answers, one wildcard and one plain name that find nothing. None
    // of them matches POINTLIST or FILES, the magic names of the second system.
    const std::string requests = RequestListText({{"ABOUT"}, {"NODE*"}, {"GONE.ZIP"}});
    std::vector<MailerResult> runs;
    for (const std::vector<MagicLine>& magic :
         {std::vector<MagicLine>{}, std::vector<MagicLine>{{"POINTLIST", "C:\\NODES\\POINTS.Z??"},
                                                           {"FILES", "C:\\NOWHERE\\F"}}}) {
        // A new system for each pass, so the second run starts without the log and response list
        // of the first. The fixture's own system is not run here.
        MailerSystem fresh;
        WriteNodelistFolder(fresh.dir(), DriveCRel("C:\\NODES"));
        fresh.setup->aliasPath = "C:\\FD\\ALIAS.LST";
        fresh.WriteFile("C:\\FD\\ALIAS.LST", AliasListText({{"ABOUT", "C:\\NODES\\README.TXT"}}));
        fresh.config.magic = magic;
        runs.push_back(fresh.Run(requests));
    }
    const MailerResult& plain = runs[0];
    const MailerResult& magic = runs[1];
    // Checked before the comparisons, because two runs that failed in the same way would also
    // agree with each other.
    ASSERT_EQ(plain.exitStatus, 0) << plain.console;
    EXPECT_EQ(magic.exitStatus, plain.exitStatus);
    EXPECT_EQ(magic.console, plain.console);
    EXPECT_EQ(magic.LogMessages(), plain.LogMessages());
    // The reply packet's name follows the clock.
    const std::regex packet("-KAVR[0-9A-F]{4}\\.PKT");
    // Puts one fixed word in place of the packet's name, so -KAVR1A2B.PKT and -KAVR1A2C.PKT both
    // become -PACKET and the rest of the two lists can be compared as text.
    EXPECT_EQ(std::regex_replace(magic.responseList, packet, "-PACKET"),
              std::regex_replace(plain.responseList, packet, "-PACKET"));
    EXPECT_EQ(FileLines(plain.ResponseLines()), Lines{"+C:\\NODES\\README.TXT"});
}

TEST_F(MagicKavro, LongNamesAreServedFromTheirList) {
    sys.SetBbs({BbsArea{.dir = "C:\\FILES\\"}});
    sys.WriteFile("C:\\FILES\\fidonet-policy4.txt", "policy");
    sys.WriteFile("C:\\KAVRO\\LONGNAME.LST", LongNameListText({{"FIDONET-POLICY4.TXT", 0, 0}}));
    sys.config.longnames = "C:\\KAVRO\\LONGNAME.LST";
    for (const std::string kind : {"U", "S"}) {
        sys.call.kind = kind;
        fs::remove(sys.HostPath(sys.paths.responseList));
        const MailerResult run = sys.Run(RequestListText({{"fidonet-policy4.txt"}}));
        ASSERT_EQ(run.exitStatus, 0) << run.console;
        EXPECT_EQ(FileLines(run.ResponseLines()), Lines{"+C:\\FILES\\FIDONET-POLICY4.TXT"})
            << kind << "\n"
            << run.responseList;
    }
}

// The newest file the pick could not send is passed over for the next: a
// case twin that the name in the reply's DOS form would not find, and a name
// with a blank in it.
TEST_F(MagicKavro, ANewestFileThatCannotBeSentGivesTheNextNewest) {
    sys.WriteFile("C:\\LISTS\\NODELIST.Z07", "old");
    sys.dir().SetMtime(DriveCRel("C:\\LISTS\\NODELIST.Z07"), 1000);
    sys.WriteFile("C:\\LISTS\\NODELIST.Z09", "the list");
    sys.dir().SetMtime(DriveCRel("C:\\LISTS\\NODELIST.Z09"), 4000);
    sys.WriteFile("C:\\LISTS\\nodelist.z09", "its case twin");
    sys.dir().SetMtime(DriveCRel("C:\\LISTS\\nodelist.z09"), 4500);
    sys.WriteFile("C:\\LISTS\\NODELIST.Z08 copy", "a copy");
    sys.dir().SetMtime(DriveCRel("C:\\LISTS\\NODELIST.Z08 copy"), 5000);
    sys.config.magic = {{"NODELIST", "C:\\LISTS\\NODELIST.Z*"}};
    const MailerResult run = sys.Run(RequestListText({{"NODELIST"}}));
    ASSERT_EQ(run.exitStatus, 0) << run.console;
    EXPECT_EQ(FileLines(run.ResponseLines()), Lines{"+C:\\LISTS\\NODELIST.Z09"})
        << run.responseList;
}

// A drive's root holds files like any folder, for a pattern and for a name.
TEST_F(MagicKavro, ADrivesRootIsAFolderLikeAnother) {
    sys.dir().Write("n/NODELIST.Z01", "old");
    sys.dir().SetMtime("n/NODELIST.Z01", 1000);
    sys.dir().Write("n/nodelist.z02", "new");
    sys.dir().SetMtime("n/nodelist.z02", 2000);
    sys.env["KAVRO_DRIVE_N"] = sys.dir().Path("n");
    sys.WriteFile("C:\\MAXFILES.IDX", "index");
    sys.config.magic = {{"NODELIST", "N:\\NODELIST.Z??"}, {"FILES", "C:\\MAXFILES.IDX"}};
    const MailerResult run = sys.Run(RequestListText({{"NODELIST"}, {"FILES"}}));
    ASSERT_EQ(run.exitStatus, 0) << run.console;
    EXPECT_EQ(FileLines(run.ResponseLines()), (Lines{"+N:\\NODELIST.Z02", "+C:\\MAXFILES.IDX"}))
        << run.responseList;
}

// A path the sysop wrote is looked up as spelt. kavro hands the mailer its
// upper-cased form, so that form must lead to the same file: where it leads
// to a case twin of a folder (PUB for Pub), the file is not sent.
TEST_F(MagicKavro, APathIsLookedUpAsSpeltAndSentOnlyWhereItsDosFormLeadsToo) {
    sys.WriteFile("C:\\X\\Pub\\readme.txt", "public");
    sys.WriteFile("C:\\X\\PUB\\README.TXT", "private");
    sys.WriteFile("C:\\Y\\notes.txt", "notes");
    sys.config.magic = {{"PUBREADME", "C:\\X\\Pub\\readme.txt"}, {"NOTES", "C:\\Y\\notes.txt"}};
    const MailerResult run = sys.Run(RequestListText({{"PUBREADME"}, {"NOTES"}}));
    ASSERT_EQ(run.exitStatus, 0) << run.console;
    EXPECT_EQ(FileLines(run.ResponseLines()), Lines{"+C:\\Y\\NOTES.TXT"}) << run.responseList;
    EXPECT_EQ(Results(run),
              (Lines{"C:\\X\\PUB\\README.TXT - Missing.", "C:\\Y\\NOTES.TXT - Okay."}))
        << run.log;
}

TEST_F(MagicKavro, MissingLongNameListIsAWarningAsForTheAliasList) {
    sys.config.longnames = "C:\\KAVRO\\NOLIST.LST";
    sys.config.magic = {kNodelist};
    const MailerResult run = sys.Run(RequestListText({{"NODELIST"}}));
    ASSERT_EQ(run.exitStatus, 0) << run.console;
    const Lines messages = run.LogMessages();
    // The three lines are the requester, the warning and the path, which is indented by the nine
    // characters of "Warning: ". The check on the size keeps the two subscripts below in range.
    ASSERT_GE(messages.size(), 3u) << run.log;
    EXPECT_EQ(messages[1], "Warning: Unable to open alias name list:");
    EXPECT_EQ(messages[2], "         C:\\KAVRO\\NOLIST.LST.");
    EXPECT_EQ(FileLines(run.ResponseLines()), kNewestSent) << run.responseList;
}

// ---- kavro-srif as binkd runs it -----------------------------------------------------

class MagicSrif : public ::testing::Test {
  protected:
    MagicSrif() {
        bbs_ = BuildBbs(dir_, {BbsArea{.dir = "C:\\BBS\\"}});
        WriteNodelistFolder(dir_, "nodes");
        dir_.Write("C/BBS/fidonet-policy4.txt", "policy");
        dir_.Write("etc/longnames.lst", LongNameListText({{"FIDONET-POLICY4.TXT", 0, 0}}));
        dir_.MakeDir("in");
        dir_.MakeDir("out");
        dir_.MakeDir("work");
    }

    ProcessResult Run(const std::string& remoteStatus, const Lines& requests,
                      const Lines& extraLines = {}) {
        ConfigFileFields cfg;
        cfg.index = bbs_.indexPath;
        cfg.areas = bbs_.areasPath;
        cfg.log = dir_.Path("etc/kavro.log");
        cfg.priv = "NORMAL";
        cfg.secpriv = "NORMAL";
        cfg.extraLines = {"address 2:250/10"};
        cfg.extraLines.insert(cfg.extraLines.end(), extraLines.begin(), extraLines.end());
        cfg.longnames = dir_.Path("etc/longnames.lst");
        cfg.magic = {{"NODELIST", dir_.Path("nodes/NODELIST.Z??")}};
        dir_.Write("etc/kavro.cfg", ConfigFileText(cfg));
        std::string req;
        for (const std::string& line : requests) req += line + "\r\n";
        dir_.Write("in/caller.req", req);
        dir_.Write("out/caller.srf",
                   srif::SrifText({.sysop = "Ann Requester",
                                   .akas = {"2:5020/1@fidonet"},
                                   .baud = 115200,
                                   .requestList = dir_.Path("in/caller.req"),
                                   .responseList = dir_.Path("out/caller.rsp"),
                                   .protectedSession = remoteStatus == "PROTECTED"}));
        return RunKavroSrifProcess({"-C", dir_.Path("etc/kavro.cfg"), dir_.Path("out/caller.srf")},
                                   dir_.Path("work"), bbs_.env);
    }

    // This response list is split at LF, where the tables for kavro read one with CR LF.
    Lines SentFiles() const { return FileLines(SplitLf(dir_.Read("out/caller.rsp"))); }

    TempDir dir_;
    BbsPaths bbs_;
};

TEST_F(MagicSrif, EverySessionKindGetsTheNewestListAndTheLongNames) {
    for (const std::string status : {"UNPROTECTED", "PROTECTED"}) {
        const ProcessResult run = Run(status, {"NODELIST", "fidonet-policy4.txt", "NODELIST.Z13"});
        ASSERT_EQ(run.exitStatus, 0) << status << "\n" << run.stderrText;
        // The magic name stands with the aliases, ahead of the areas' files.
        EXPECT_EQ(SentFiles(), (Lines{"+" + dir_.Path("nodes/NODELIST.Z11"),
                                      "+" + dir_.Path("C/BBS/fidonet-policy4.txt")}))
            << status << "\n"
            << dir_.Read("etc/kavro.log");
    }
}

// A warning that names a folder says which folder and why.
TEST_F(MagicSrif, PacketsFolderThatIsNotThereIsNamedWithTheReason) {
    const ProcessResult run = Run("UNPROTECTED", {"NODELIST"}, {"packets " + dir_.Path("nothere")});
    ASSERT_EQ(run.exitStatus, 0) << run.stderrText;
    const std::string log = dir_.Read("etc/kavro.log");
    // The dot does not match a line end in this grammar, so the path has to stand on the line
    // directly after the warning. The ".* +" takes up whatever the log puts before the path.
    EXPECT_TRUE(std::regex_search(
        log,
        std::regex("  Warning: Unable to create reply packet file:\n.* +" + dir_.Path("nothere") +
                   "/KAVR[0-9A-F]{4}\\.PKT: No such file or directory\\.\n")))
        << log;
    // The missing packets folder costs the caller the reply packet but not the file: the exit
    // status is 0 and the list is still sent.
    EXPECT_EQ(SentFiles(), Lines{"+" + dir_.Path("nodes/NODELIST.Z11")});
}

}  // namespace
}  // namespace kavro::testing
