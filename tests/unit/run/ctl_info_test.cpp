// The mailer's settings taken from its setup file: where the file is found,
// what each field sets, and which of our addresses the requester is shown.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "case_names.h"
#include "fault_injection.h"
#include "harness.h"
#include "log_lines.h"
#include "run/ctl_info.h"
#include "scoped_env.h"
#include "setup_fd_writer.h"
#include "test_config.h"

namespace kavro {
namespace {

using formats::SetupFd;
using formats::SetupFdBytes;
using formats::SetupMatch;
using testing::LogCapture;
using testing::ScopedCwd;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TestConfig;

// zone:net/node.point, so that a failed comparison shows the addresses.
std::string Text(const Address& a) {
    return std::to_string(a.zone) + ':' + std::to_string(a.net) + '/' + std::to_string(a.node) +
           '.' + std::to_string(a.point);
}

constexpr Address kMain{2, 250, 10, 0};
constexpr Address kAka1{2, 251, 20, 0};
constexpr Address kAka2{1, 100, 30, 1};

// The run's current directory is CWD\ of a scratch directory, drive D: is
// its D\ folder, and FD is unset unless a test sets it.
class LoadCtlInfoTest : public ::testing::Test {
  protected:
    LoadCtlInfoTest() {
        dir.MakeDir("CWD");
        dir.MakeDir("D/FD");
        cwd.emplace(dir.Path("CWD"));
        setup.addresses = {kMain, kAka1, kAka2};
        setup.systemDir = "d:\\fd\\";
    }

    // Writes SETUP.FD in the current directory (rel "CWD/SETUP.FD") or elsewhere.
    void Write(const SetupFd& fd, const std::string& rel = "CWD/SETUP.FD") {
        dir.Write(rel, SetupFdBytes(fd));
    }

    // Runs LoadCtlInfo and returns its messages.
    std::vector<std::string> Load(int expected = 1) {
        LogCapture log;
        EXPECT_EQ(LoadCtlInfo(cfg.get()), expected);
        return log.Finish();
    }

    TempDir dir;
    ScopedEnv fd{"FD", std::nullopt};
    ScopedEnv drive{"KAVRO_DRIVE_D", dir.Path("D")};
    std::optional<ScopedCwd> cwd;
    SetupFd setup;
    TestConfig cfg;
};

TEST_F(LoadCtlInfoTest, NamesTheRequesterAndTakesEveryField) {
    cfg->reqAddr = {2, 250, 1, 3};
    setup.aliasPath = "d:\\fd\\Alias.Lst";
    setup.securedAliasPath = "d:\\fd\\Secure.Lst";
    setup.badReqPath = "d:\\fd\\bad.txt";
    setup.matchFlags = 0x10;
    setup.fileLimit = 200;
    setup.timeLimit = 0x1234;
    setup.kbyteLimit = 0xFEDC;
    Write(setup);

    EXPECT_EQ(Load(), (std::vector<std::string>{"Requester: 2:250/1.3"}));
    EXPECT_EQ(cfg->aliasPath, "d:\\fd\\Alias.Lst");  // case kept
    EXPECT_EQ(cfg->securityPath, "D:\\FD\\REQUEST.FD");
    EXPECT_EQ(cfg->badReqPath, "D:\\FD\\BAD.TXT");
    EXPECT_EQ(cfg->matchLimit, 1);
    EXPECT_EQ(cfg->fileLimit, 200);
    EXPECT_EQ(cfg->timeLimit, 0x1234);
    EXPECT_EQ(cfg->kbyteLimit, 0xFEDC);
    EXPECT_EQ(Text(cfg->ourAddr), Text(kMain));
}

TEST_F(LoadCtlInfoTest, APasswordProtectedSessionTakesTheSecuredAliasList) {
    setup.aliasPath = "D:\\OPEN.LST";
    setup.securedAliasPath = "D:\\Secure.Lst";
    Write(setup);
    cfg->secure = 1;
    Load();
    EXPECT_EQ(cfg->aliasPath, "D:\\Secure.Lst");
}

TEST_F(LoadCtlInfoTest, EarlierSourcesWin) {
    setup.aliasPath = "D:\\OPEN.LST";
    setup.badReqPath = "D:\\BAD.TXT";
    Write(setup);
    cfg->aliasPath = "x:\\mine.lst";
    cfg->badReqPath = "";  // "badfreq" without a value in the configuration file
    Load();
    EXPECT_EQ(cfg->aliasPath, "x:\\mine.lst");
    EXPECT_EQ(cfg->badReqPath, "");
}

TEST_F(LoadCtlInfoTest, OnlyBitFourOfTheFlagsLimitsMatches) {
    setup.matchFlags = 0xEF;
    Write(setup);
    Load();
    EXPECT_EQ(cfg->matchLimit, 0);
}

TEST_F(LoadCtlInfoTest, TheSystemDirectoryIsTakenAsItStands) {
    setup.systemDir = "d:\\fd";  // no closing backslash
    Write(setup);
    Load();
    EXPECT_EQ(cfg->securityPath, "D:\\FDREQUEST.FD");
}

TEST_F(LoadCtlInfoTest, ALongSystemDirectoryIsKeptWhole) {
    // 70 characters and REQUEST.FD go beyond the 79 of a DOS path; cutting
    // the path would name another file.
    setup.systemDir = "D:\\" + std::string(66, 'S') + "\\";
    ASSERT_EQ(setup.systemDir.size(), 70u);
    Write(setup);
    Load();
    EXPECT_EQ(cfg->securityPath, setup.systemDir + "REQUEST.FD");
}

TEST_F(LoadCtlInfoTest, AShortFileReadsAsZeros) {
    setup.aliasPath = "D:\\OPEN.LST";
    setup.kbyteLimit = 500;
    setup.length = 1200;  // the alias path is there, the rest is cut off
    Write(setup);
    cfg->reqAddr = {2, 250, 1, 0};
    Load();
    EXPECT_EQ(cfg->aliasPath, "D:\\OPEN.LST");
    EXPECT_EQ(cfg->badReqPath, "");
    EXPECT_EQ(cfg->securityPath, "REQUEST.FD");
    EXPECT_EQ(cfg->kbyteLimit, 0);
    EXPECT_EQ(Text(cfg->ourAddr), "0:0/0.0");
}

TEST_F(LoadCtlInfoTest, AnUnterminatedTextEndsAtItsField) {
    setup.badReqPath = "D:\\BAD.TXT";
    std::string bytes = SetupFdBytes(setup);
    bytes.replace(1131, 71, std::string(71, 'A'));  // fills the field to the next one
    dir.Write("CWD/SETUP.FD", bytes);
    Load();
    EXPECT_EQ(cfg->aliasPath, std::string(71, 'A'));
    EXPECT_EQ(cfg->badReqPath, "D:\\BAD.TXT");
}

// ---- Where the setup file is found ---------------------------------------------

TEST_F(LoadCtlInfoTest, TheCurrentDirectoryComesBeforeFd) {
    setup.aliasPath = "HERE";
    Write(setup);
    setup.aliasPath = "THERE";
    Write(setup, "D/FD/SETUP.FD");
    ScopedEnv fdSet("FD", "D:\\FD");
    Load();
    EXPECT_EQ(cfg->aliasPath, "HERE");
}

TEST_F(LoadCtlInfoTest, FdWithOrWithoutItsClosingBackslash) {
    setup.aliasPath = "THERE";
    Write(setup, "D/FD/SETUP.FD");
    for (const char* value : {"D:\\FD", "D:\\FD\\"}) {
        SCOPED_TRACE(value);
        ScopedEnv fdSet("FD", std::string(value));
        cfg->aliasPath.reset();
        Load();
        EXPECT_EQ(cfg->aliasPath, "THERE");
    }
}

TEST_F(LoadCtlInfoTest, NoSetupFileAnywhere) {
    cfg->reqAddr = {1, 2, 3, 4};
    EXPECT_EQ(Load(0),
              (std::vector<std::string>{
                  "Requester: 1:2/3.4",
                  "Error: Unable to open FrontDoor's (tm) setup file:", "       SETUP.FD."}));
    ScopedEnv fdSet("FD", "D:\\FD");
    EXPECT_EQ(Load(0),
              (std::vector<std::string>{"Requester: 1:2/3.4",
                                        "Error: Unable to open FrontDoor's (tm) setup file:",
                                        "       D:\\FD\\SETUP.FD."}));
    EXPECT_FALSE(cfg->aliasPath.has_value());
    EXPECT_FALSE(cfg->securityPath.has_value());
}

TEST_F(LoadCtlInfoTest, AnEmptyFdNamesNoDirectory) {
    ScopedEnv fdSet("FD", std::string());
    EXPECT_EQ(Load(0).back(), "       SETUP.FD.");
}

TEST_F(LoadCtlInfoTest, ASetupPathBeyond79CharactersIsNotOpened) {
    // D:\ and a directory name, then \SETUP.FD: 79 characters are opened,
    // 80 are not, and the path is reported whole.
    const std::string fits(79 - 3 - 9, 'F');
    const std::string tooLong(fits.size() + 1, 'F');
    Write(setup, "D/" + fits + "/SETUP.FD");
    Write(setup, "D/" + tooLong + "/SETUP.FD");
    {
        ScopedEnv fdSet("FD", "D:\\" + fits);
        Load(1);
    }
    ScopedEnv fdSet("FD", "D:\\" + tooLong);
    EXPECT_EQ(Load(0).back(), "       D:\\" + tooLong + "\\SETUP.FD.");
}

// ---- Our address for this requester ---------------------------------------------

struct AddressCase {
    const char* what;
    Address requester;
    std::vector<SetupMatch> matching;
    Address expected;
};

class OurAddressTest : public LoadCtlInfoTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(OurAddressTest, PicksFromTheMatchingTable) {
    const AddressCase& c = GetParam();
    setup.matching = c.matching;
    Write(setup);
    cfg->reqAddr = c.requester;
    Load();
    EXPECT_EQ(Text(cfg->ourAddr), Text(c.expected)) << c.what;
}

constexpr Address k2_250{2, 250, 1, 0};

INSTANTIATE_TEST_SUITE_P(
    Matching, OurAddressTest,
    ::testing::Values(
        AddressCase{"second entry, any net", k2_250, {{9, 9, 2}, {2, 0, 1}}, kAka1},
        AddressCase{"first entry never takes effect", k2_250, {{2, 0, 1}}, kMain},
        AddressCase{"first entry skipped, a later one wins",
                    k2_250,
                    {{2, 0, 1}, {1, 0, 1}, {2, 250, 2}},
                    kAka2},
        AddressCase{
            "the earlier of two matches", k2_250, {{0, 0, 0}, {2, 250, 2}, {2, 0, 1}}, kAka2},
        AddressCase{"another net", k2_250, {{0, 0, 0}, {2, 251, 1}}, kMain},
        AddressCase{"another zone", k2_250, {{0, 0, 0}, {1, 0, 1}}, kMain},
        AddressCase{"zone 0 skips the matching", {0, 0, 0, 0}, {{0, 0, 0}, {0, 0, 1}}, kMain},
        AddressCase{
            "the twentieth entry",
            k2_250,
            {{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {2, 0, 2}},
            kAka2},
        AddressCase{"an entry beyond the file is passed over",
                    k2_250,
                    {{0, 0, 0}, {2, 0, 590}, {2, 0, 1}},
                    kAka1}),
    [](const auto& info) { return testing::CaseName(info.param.what); });

TEST_F(LoadCtlInfoTest, TheLastWholeEntryInTheImageIsFollowed) {
    // Entry 589 holds the last 8 bytes that end inside the 14699-byte image.
    setup.matching = {{}, {2, 0, 589}};
    std::string bytes = SetupFdBytes(setup);
    const std::size_t at = 9976 + 589 * 8;
    const char entry[] = {3, 0, 4, 0, 5, 0, 6, 0};
    bytes.replace(at, 8, entry, 8);
    dir.Write("CWD/SETUP.FD", bytes);
    cfg->reqAddr = k2_250;
    Load();
    EXPECT_EQ(Text(cfg->ourAddr), "3:4/5.6");
}

// A short setup file is no error; a failed read is: a zeroed system folder
// would lose the security file and every file password with it.
TEST_F(LoadCtlInfoTest, AReadErrorEndsTheRun) {
    Write(setup);
    cfg->reqAddr = {1, 2, 3, 4};
    InjectFault({"SETUP.FD", 4096});
    const std::vector<std::string> messages = Load(0);
    ClearFault();
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "Requester: 1:2/3.4",
                  "Error: Unable to read FrontDoor's (tm) setup file:", "       SETUP.FD."}));
    EXPECT_FALSE(cfg->securityPath.has_value());
}

}  // namespace
}  // namespace kavro
