// The passwords file of kavro-srif: a file that is named but not read whole
// ends the run, since any guarded file could otherwise go out without its
// password.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fault_injection.h"
#include "harness.h"
#include "log_lines.h"
#include "request/request.h"
#include "srif/srif.h"
#include "test_config.h"

namespace kavro::srif {
namespace {

using Lines = std::vector<std::string>;

struct PasswordsCase {
    const char* name;
    std::optional<std::string> text;  // the file's bytes; nothing: no file at all
    std::uint64_t readableBytes;      // a read beyond them fails; 0: none fails
    int result;
    int keepStatus;  // of a request for KEEP.TXT without a password
    Lines log;
};

TEST(CheckPasswordsTest, AFileNotReadWholeEndsTheRunAndAByteOrderMarkIsSkipped) {
    const std::string guarded = "; file passwords\nkeep.txt secret\n";
    std::string longFile;
    for (int i = 0; i < 200; ++i) longFile += "free" + std::to_string(i) + ".txt pw\n";
    longFile += "keep.txt secret\n";
    const PasswordsCase cases[] = {
        {"plain", guarded, 0, 1, BadPassword, {}},
        // The mark an editor puts in front of UTF-8 text lost the first entry.
        {"byte-order mark", "\xEF\xBB\xBFkeep.txt secret\n", 0, 1, BadPassword, {}},
        // Only at the start: elsewhere it is part of a name as written.
        {"mark on a later line", "; x\n\xEF\xBB\xBFkeep.txt secret\n", 0, 1, Okay, {}},
        {"missing",
         std::nullopt,
         0,
         0,
         Okay,
         {"Error: Unable to open passwords file:", "       {path}."}},
        {"read error before the guarding line",
         longFile,
         1000,
         0,
         Okay,
         {"Error: Unable to read passwords file:", "       {path}."}},
    };
    for (const PasswordsCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const std::string path = dir.Path("passwords");
        if (c.text) dir.Write("passwords", *c.text);
        testing::TestConfig cfg;
        ReqInfo* req = cfg.AddRequest("KEEP.TXT");
        cfg.AddCandidate("C:\\BBS\\PUBLIC\\KEEP.TXT", req);

        testing::LogCapture log;
        if (c.readableBytes != 0) InjectFault({"passwords", c.readableBytes});
        const int result = CheckPasswords(cfg.get(), path);
        ClearFault();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(cfg.Candidates().front()->status, c.keepStatus);
        Lines expected = c.log;
        for (std::string& line : expected) {
            const std::size_t at = line.find("{path}");
            if (at != std::string::npos) line.replace(at, 6, path);
        }
        EXPECT_EQ(log.Finish(), expected);
    }
}

TEST(CheckPasswordsTest, AFolderNamedAsThePasswordsFileEndsTheRun) {
    testing::TempDir dir;
    dir.MakeDir("passwords");
    testing::TestConfig cfg;
    cfg.AddCandidate("C:\\BBS\\PUBLIC\\KEEP.TXT", cfg.AddRequest("KEEP.TXT"));
    testing::LogCapture log;
    EXPECT_EQ(CheckPasswords(cfg.get(), dir.Path("passwords")), 0);
    EXPECT_EQ(log.Finish().front(), "Error: Unable to open passwords file:");
}

TEST(CheckPasswordsTest, WithoutAPasswordsFileNothingChanges) {
    testing::TestConfig cfg;
    cfg.AddCandidate("C:\\BBS\\PUBLIC\\KEEP.TXT", cfg.AddRequest("KEEP.TXT"));
    EXPECT_EQ(CheckPasswords(cfg.get(), std::nullopt), 1);
    EXPECT_EQ(cfg.Candidates().front()->status, Okay);
}

}  // namespace
}  // namespace kavro::srif
