// The wildcard limit as a caller meets it: a request list with more
// different wildcard patterns than the configuration allows gets the served
// ones answered and every further one refused, each with its own log line
// and its own line in the reply.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "mailer.h"
#include "request_list_writer.h"

namespace kavro::testing {

using namespace formats;
namespace {

const std::regex kPacketLine("-KAVR[0-9A-F]{4}\\.PKT");

class WildcardLimitRun : public ::testing::Test {
  protected:
    WildcardLimitRun() {
        sys.setup->aliasPath = "C:\\FD\\ALIAS.LST";
        sys.WriteFile("C:\\FD\\ALIAS.LST", AliasListText({{"NODELIST", "C:\\NODES\\NODELIST.ZIP"},
                                                          {"FILES", "C:\\BBS\\ALLFILES.TXT"}}));
        sys.WriteFile("C:\\NODES\\NODELIST.ZIP", std::string(3000, 'N'));
        sys.WriteFile("C:\\BBS\\ALLFILES.TXT", std::string(100, 'F'));
    }

    // The text of the run's reply packet.
    std::string ReplyText() const {
        for (const std::string& name : lastRun.workFiles) {
            if (name.size() > 4 && name.substr(name.size() - 4) == ".PKT") {
                return sys.ReadFile(sys.paths.workDir + "\\" + name);
            }
        }
        return {};
    }

    MailerSystem sys;
    MailerResult lastRun;
};

TEST_F(WildcardLimitRun, PatternsBeyondTheLimitAreRefusedVisibly) {
    sys.config.extraLines = {"wildcards 2"};
    lastRun = sys.Run(
        RequestListText({{"*Q*"}, {"FIL*"}, {"NODE*"}, {"*Q*"}, {"NODELIST"}, {"NO*"}, {"FIL*"}}));
    ASSERT_EQ(lastRun.exitStatus, 0) << lastRun.console;

    // "*Q*" and "FIL*" are served, copies included; "NODE*" and "NO*" are
    // new patterns beyond the limit; the plain name is served. The file
    // that both copies of "FIL*" give is listed once, reported for each.
    const std::vector<std::string> lines = lastRun.ResponseLines();
    ASSERT_EQ(lines.size(), 3u) << lastRun.responseList;
    EXPECT_EQ(lines[0], "+C:\\NODES\\NODELIST.ZIP");
    EXPECT_EQ(lines[1], "+C:\\BBS\\ALLFILES.TXT");
    EXPECT_TRUE(std::regex_match(lines[2], kPacketLine)) << lines[2];
    EXPECT_EQ(lastRun.LogMessages(),
              (std::vector<std::string>{
                  "Requester: 2:250/1.0", "*Q* - No file(s).", "NODE* - Wildcard limit.",
                  "*Q* - No file(s).", "NO* - Wildcard limit.", "C:\\NODES\\NODELIST.ZIP - Okay.",
                  "C:\\BBS\\ALLFILES.TXT - Okay.", "C:\\BBS\\ALLFILES.TXT - Okay."}))
        << lastRun.log;

    const std::string reply = ReplyText();
    EXPECT_NE(reply.find("NODE*          [ Too many wildcard requests ].\r"), std::string::npos)
        << reply;
    EXPECT_NE(reply.find("NO*            [ Too many wildcard requests ].\r"), std::string::npos)
        << reply;
}

TEST_F(WildcardLimitRun, SixtyFourDifferentPatternsAreServedByDefault) {
    std::vector<RequestEntry> requests;
    for (int i = 0; i < 64; ++i) requests.push_back({"*Q" + std::to_string(i) + "*"});
    requests.push_back({"FIL*"});
    lastRun = sys.Run(RequestListText(requests));
    ASSERT_EQ(lastRun.exitStatus, 0) << lastRun.console;
    const std::vector<std::string> messages = lastRun.LogMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "FIL* - Wildcard limit."), 1)
        << lastRun.log;
    EXPECT_EQ(lastRun.ResponseLines().size(), 1u) << lastRun.responseList;
}

}  // namespace
}  // namespace kavro::testing
