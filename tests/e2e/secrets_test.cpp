// Passwords stay secret: those of the requests, of the mailer's security file
// and of the barricade files are used to decide, but never written to the
// console, the log, the response list or the reply packet.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mailer.h"
#include "request_fd_writer.h"
#include "request_list_writer.h"

namespace kavro::testing {

using namespace formats;
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kFileTime = 740000000;

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

TEST(Secrets, NoPasswordReachesAnyOutput) {
    MailerSystem sys;
    sys.SetBbs({
        {.dir = "C:\\MAX\\FILES\\MISC\\",
         .priv = 0,
         .files = {{"GUARD.ZIP", 2000, kFileTime, "Guarded"},
                   {"OTHER.ZIP", 2000, kFileTime, "Also guarded"}}},
        {.dir = "C:\\MAX\\FILES\\MEMBERS\\",
         .priv = 6,  // EXTRA
         .files = {{"MEMBER.ZIP", 1000, kFileTime, "For members"}},
         .barricadePath = "C:\\MAX\\BAR\\MEMBERS.BAR",
         .barricadeText =
             "; members\r\nOpenSesame3 extra\r\nBarOnly6 sysop\r\n!Remote_Sysop extra\r\n"},
    });
    sys.config.priv = "NORMAL";
    sys.config.barricade = true;
    sys.config.describe = true;
    sys.setup->badReqPath = "C:\\FD\\BADREQ.TXT";
    sys.WriteFile("C:\\FD\\BADREQ.TXT", "Ask the sysop for passwords.\r\n");
    sys.WriteFile(sys.paths.security, RequestFdFile({{"GUARD.ZIP", "SWORDFISH7"},
                                                     {"OTHER.ZIP", "Correct8"},
                                                     {"UNUSED.ZIP", "hidden42x"}}));

    // Every kind of request password: right for the security file, wrong for
    // it, a barricade password, one for a file that is not there, and one
    // written in another case than the file's.
    const MailerResult r = sys.Run(RequestListText({{"GUARD.ZIP", "swordfish7"},
                                                    {"OTHER.ZIP", "WrongPass9"},
                                                    {"MEMBER.ZIP", "OPENSESAME3"},
                                                    {"NOSUCH.ZIP", "LostWord5", 12345},
                                                    {"*.ZIP", "Star0Pass"}}));
    ASSERT_EQ(r.exitStatus, 0) << r.console;

    // The passwords were used: one right, one wrong, one barricade.
    const std::vector<std::string> response = r.ResponseLines();
    ASSERT_GE(response.size(), 2u);
    EXPECT_EQ(response[0], "+C:\\MAX\\FILES\\MEMBERS\\MEMBER.ZIP");
    EXPECT_EQ(response[1], "+C:\\MAX\\FILES\\MISC\\GUARD.ZIP");
    EXPECT_NE(r.log.find("C:\\MAX\\FILES\\MISC\\OTHER.ZIP - Password."), std::string::npos)
        << r.log;

    // Every output of the run, the packet included.
    std::vector<std::pair<std::string, std::string>> outputs = {{"console", r.console},
                                                                {"standard output", r.stdoutText},
                                                                {"log", r.log},
                                                                {"response list", r.responseList}};
    for (const std::string& name : r.workFiles) {
        if (name.size() > 4 && name.substr(name.size() - 4) == ".PKT") {
            outputs.emplace_back(name, sys.ReadFile(sys.paths.workDir + "\\" + name));
        }
    }
    ASSERT_EQ(outputs.size(), 5u) << "no packet";

    for (const char* password : {"swordfish7", "wrongpass9", "opensesame3", "lostword5",
                                 "star0pass", "correct8", "hidden42x", "baronly6"}) {
        for (const auto& [what, text] : outputs) {
            EXPECT_EQ(Lower(text).find(password), std::string::npos)
                << "the " << what << " holds the password " << password;
        }
    }
}

}  // namespace
}  // namespace kavro::testing
