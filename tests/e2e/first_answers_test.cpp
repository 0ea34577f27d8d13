// The first answers: requests for alias names, run as the mailer runs kavro,
// from the setup file through the request list to the response list and log.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "log_lines.h"
#include "mailer.h"
#include "request_list_writer.h"

namespace kavro::testing {

using namespace formats;
namespace {

// Four capital hex digits make the name eight letters before the dot. regex_match must cover the
// whole line, so nothing may follow ".PKT".
const std::regex kPacketLine("-KAVR[0-9A-F]{4}\\.PKT");

// A system whose mailer names an alias list of two files.
class FirstAnswers : public ::testing::Test {
  protected:
    FirstAnswers() {
        // The setup file spells the list's name in mixed case and the disk has capitals; likewise
        // the second alias is in small letters but is answered in capitals. Both show that case
        // does not count in DOS paths.
        sys.setup->aliasPath = "C:\\FD\\Alias.Lst";
        sys.WriteFile("C:\\FD\\ALIAS.LST", AliasListText({{"NODELIST", "C:\\NODES\\NODELIST.ZIP"},
                                                          {"FILES", "c:\\bbs\\allfiles.txt"}}));
        sys.WriteFile("C:\\NODES\\NODELIST.ZIP", std::string(3000, 'N'));
        sys.WriteFile("C:\\BBS\\ALLFILES.TXT", std::string(100, 'F'));
    }

    // GoogleTest builds the fixture anew for each test, so changes to the system do not carry
    // over.
    MailerSystem sys;
};

TEST_F(FirstAnswers, AliasNamesAreAnsweredAndAnUnknownNameIsLogged) {
    // The names are asked for in the reverse of the alias list's order, and "files" in small
    // letters, so the order of the answer can only come from the list.
    const MailerResult r = sys.Run(RequestListText({{"files"}, {"NODELIST"}, {"NOSUCH.ZIP"}}));
    EXPECT_EQ(r.exitStatus, 0) << r.console;

    // The files in the order of the alias list, then the reply packet.
    const std::vector<std::string> lines = r.ResponseLines();
    ASSERT_EQ(lines.size(), 3u) << r.responseList;
    EXPECT_EQ(lines[0], "+C:\\NODES\\NODELIST.ZIP");
    EXPECT_EQ(lines[1], "+C:\\BBS\\ALLFILES.TXT");
    EXPECT_TRUE(std::regex_match(lines[2], kPacketLine)) << lines[2];

    // Every message line carries its time stamp; requests come before files.
    std::vector<std::string> messages;
    for (const LogLine& line : r.LogLines()) {
        // Lines without a stamp, such as the heading of a run, are left out.
        if (!line.stamp.empty()) messages.push_back(line.text);
    }
    // NOSUCH.ZIP was asked for last but is logged first, because it is settled while the requests
    // are matched, before the files are gone through.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Requester: 2:250/1.0", "NOSUCH.ZIP - No file(s).",
                            "C:\\NODES\\NODELIST.ZIP - Okay.", "C:\\BBS\\ALLFILES.TXT - Okay."}))
        << r.log;
    EXPECT_TRUE(r.requestListGone);
}

TEST_F(FirstAnswers, TheMatchLimitOfTheSetupFileStopsAWildcardAtOneFile) {
    // The star matches both aliases; with the limit set the search stops after NODELIST, leaving
    // one file and the reply packet.
    sys.setup->matchFlags = kSetupOneFilePerName;
    const MailerResult r = sys.Run(RequestListText({{"*"}}));
    EXPECT_EQ(r.exitStatus, 0) << r.console;
    const std::vector<std::string> lines = r.ResponseLines();
    ASSERT_EQ(lines.size(), 2u) << r.responseList;
    EXPECT_EQ(lines[0], "+C:\\NODES\\NODELIST.ZIP");
    EXPECT_EQ(r.LogMessages(), (std::vector<std::string>{"Requester: 2:250/1.0", "* - Match limit.",
                                                         "C:\\NODES\\NODELIST.ZIP - Okay."}))
        << r.log;
}

TEST_F(FirstAnswers, APasswordProtectedSessionUsesTheSecuredAliasList) {
    sys.call.kind = "S";
    sys.setup->securedAliasPath = "C:\\FD\\SECURE.LST";
    // FILES points to another file here than in the ordinary list, so the path in the answer tells
    // which list was used.
    sys.WriteFile("C:\\FD\\SECURE.LST", AliasListText({{"FILES", "C:\\NODES\\NODELIST.ZIP"}}));
    const MailerResult r = sys.Run(RequestListText({{"FILES"}}));
    EXPECT_EQ(r.exitStatus, 0) << r.console;
    ASSERT_FALSE(r.ResponseLines().empty());
    EXPECT_EQ(r.ResponseLines()[0], "+C:\\NODES\\NODELIST.ZIP");
}

TEST_F(FirstAnswers, WithoutASetupFileTheRunEndsBeforeTheRequests) {
    // With no setup value there is no SETUP.FD for the run to find.
    sys.setup.reset();
    const MailerResult r = sys.Run(RequestListText({{"FILES"}}));
    EXPECT_EQ(r.exitStatus, 1);
    const std::string error =
        "Error: Unable to open FrontDoor's (tm) setup file:\n"
        "       C:\\FD\\SETUP.FD.\n";
    // Joining the two texts checks that the error follows the requester line directly, with
    // nothing between.
    EXPECT_NE(r.console.find("Requester: 2:250/1.0\n" + error), std::string::npos) << r.console;
    EXPECT_EQ(r.LogMessages(),
              (std::vector<std::string>{"Requester: 2:250/1.0",
                                        "Error: Unable to open FrontDoor's (tm) setup file:",
                                        "       C:\\FD\\SETUP.FD."}));
    // A run that fails this early leaves the request list where it was; a completed one removes
    // it.
    EXPECT_FALSE(r.requestListGone);
    EXPECT_FALSE(r.responseListExists);
}

TEST_F(FirstAnswers, TheCurrentDirectorysSetupFileComesFirst) {
    // The mailer's directory holds a setup file without an alias list; the
    // run's own directory one with it.
    SetupFd plain = *sys.setup;
    // If the mailer's copy were the one read, FILES would have no alias and could not be answered.
    plain.aliasPath.clear();
    sys.WriteFile("C:\\FD\\SETUP.FD", SetupFdBytes(plain));
    // The setup with the alias list now belongs in the run's own directory, while the plain copy
    // stays in the mailer's.
    sys.paths.setup = sys.paths.workDir + "\\SETUP.FD";
    const MailerResult r = sys.Run(RequestListText({{"FILES"}}));
    EXPECT_EQ(r.exitStatus, 0) << r.console;
    ASSERT_FALSE(r.ResponseLines().empty());
    EXPECT_EQ(r.ResponseLines()[0], "+C:\\BBS\\ALLFILES.TXT");
}

TEST_F(FirstAnswers, AMissingRequestListEndsTheRun) {
    // No list is given to the run, though its setup is in order, so the error names the request
    // list. Comparing the whole log shows that nothing else was reported.
    const MailerResult r = sys.Run(std::nullopt);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.LogMessages(), (std::vector<std::string>{"Requester: 2:250/1.0",
                                                         "Error: Unable to open request list file:",
                                                         "       C:\\FD\\WORK\\KAVRO.REQ."}));
    EXPECT_FALSE(r.responseListExists);
}

}  // namespace
}  // namespace kavro::testing
