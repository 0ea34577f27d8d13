// Which spelling the limits look a candidate up by, over host files in
// memory whose table says where each spelling leads: a path the sysop wrote
// is found as written, and where the mailer is handed the upper-cased form,
// that form must lead to the same file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks/checks.h"
#include "memory_host_files.h"
#include "request/request.h"
#include "test_config.h"

namespace kavro {
namespace {

using testing::MemoryHostFiles;

struct SpellingCase {
    const char* name;
    bool mailerTakesHostPaths;  // kavro-srif's hooks; else FrontDoor's form
    bool upperLeadsToATwin;     // /X/PUB/README.TXT is another file
    int status;
    std::vector<std::string> asked;
};

class LimitsSpelling : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(LimitsSpelling, TheSysopsSpellingDecides) {
    const SpellingCase& c = GetParam();
    MemoryHostFiles files;
    files.AddFile("/x/Pub/readme.txt", "/x/Pub/readme.txt", 100);
    if (c.upperLeadsToATwin) {
        files.AddFile("/X/PUB/README.TXT", "/x/PUB/README.TXT", 100);
    } else {
        files.AddPath("/X/PUB/README.TXT", "/x/Pub/readme.txt");
    }
    testing::TestConfig cfg;
    cfg->files = &files;
    ReqInfo* req = cfg.AddRequest("PUBREADME");
    RspInfo* rsp = cfg.AddCandidate("/x/Pub/readme.txt", req);
    cfg->writtenPaths.emplace(rsp, "/x/Pub/readme.txt");
    std::vector<std::string> admitted;
    HostPathHooks hooks;
    if (c.mailerTakesHostPaths) {
        hooks.test = [](const RspInfo&, const std::string&) { return true; };
        hooks.admitted = [&admitted](const RspInfo&, const std::string& host, std::int64_t) {
            admitted.push_back(host);
        };
    }
    EXPECT_EQ(CheckLimits(cfg.get(), hooks), 1);
    EXPECT_EQ(rsp->path, "/X/PUB/README.TXT");  // the candidate holds the DOS form
    EXPECT_EQ(rsp->status, c.status);
    EXPECT_EQ(files.asked, c.asked);
    if (c.mailerTakesHostPaths) {
        EXPECT_EQ(admitted, std::vector<std::string>{"/x/Pub/readme.txt"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LimitsSpelling,
    ::testing::Values(
        SpellingCase{"HostPathsWithATwin", true, true, Okay, {"find /x/Pub/readme.txt"}},
        SpellingCase{"HostPathsWithoutATwin", true, false, Okay, {"find /x/Pub/readme.txt"}},
        SpellingCase{"DosFormLeadingToATwin",
                     false,
                     true,
                     Missing,
                     {"find /x/Pub/readme.txt", "find /X/PUB/README.TXT"}},
        SpellingCase{"DosFormLeadingToTheFile",
                     false,
                     false,
                     Okay,
                     {"find /x/Pub/readme.txt", "find /X/PUB/README.TXT"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file of the areas has no spelling of its own: it is looked up once, by
// the path the area search made.
TEST(LimitsSpelling, AFileOfTheAreasIsLookedUpByItsPath) {
    MemoryHostFiles files;
    files.AddFile("C:\\FILES\\A.ZIP", "/srv/files/a.zip", 100);
    testing::TestConfig cfg;
    cfg->files = &files;
    ReqInfo* req = cfg.AddRequest("A.ZIP");
    RspInfo* rsp = cfg.AddCandidate("C:\\FILES\\A.ZIP", req, 7, 0);
    EXPECT_EQ(CheckLimits(cfg.get()), 1);
    EXPECT_EQ(rsp->status, Okay);
    EXPECT_EQ(files.asked, std::vector<std::string>{"find C:\\FILES\\A.ZIP"});
}

}  // namespace
}  // namespace kavro
