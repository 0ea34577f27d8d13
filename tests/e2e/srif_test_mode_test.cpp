// kavro-srif --test tells what a caller would get. Its prediction is held
// against the program itself: for each call of a table, the test run's
// verdicts and the outcomes the real call logs must be the same, and the
// test run must leave every file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bbs.h"
#include "harness.h"
#include "list_text_writer.h"
#include "log_lines.h"
#include "srif_writer.h"

namespace kavro::testing {

using formats::AliasListText;

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr std::int64_t kFileTime = 740000000;

// What one call sends: the caller's side, as binkd would see it.
struct TestCase {
    const char* label;
    bool protectedSession;
    std::int32_t baud;
    std::int32_t minutes;  // -1: no limit
    Lines requests;
};

// A binkd system: the Maximus base on C:, kavro-srif's keywords, file
// passwords, aliases and the limits of a call.
class System {
  public:
    System() {
        bbs_ = BuildBbs(
            dir_,
            {
                {.dir = "C:\\BBS\\PUBLIC\\",
                 .priv = 2,  // NORMAL
                 .files = {{"SMALL.TXT", 500, kFileTime, "A small text"},
                           {"KEEP.TXT", 700, kFileTime, "Guarded by a password"},
                           {"BIG.ZIP", 300000, kFileTime, "Takes a while"},
                           {"GONE.TXT", 10, kFileTime, "Indexed, not on disk", false}}},
                {.dir = "C:\\BBS\\WORTHY\\", .priv = 3, .files = {{"WORTHY.ZIP", 900, kFileTime}}},
                {.dir = "C:\\BBS\\BARRED\\",
                 .priv = 2,
                 .files = {{"BARRED.ZIP", 100, kFileTime}},
                 .barricadePath = "C:\\BBS\\BARRED.BAR",
                 .barricadeText = "OPENUP SYSOP\r\n!Ann TWIT\r\n"},
            });
        dir_.Write("etc/alias.lst", AliasListText({{"FILES", "C:\\BBS\\PUBLIC\\SMALL.TXT"}}));
        dir_.Write("etc/secure.lst", AliasListText({{"SECRET", "C:\\BBS\\WORTHY\\WORTHY.ZIP"}}));
        dir_.Write("etc/passwords", "keep.txt SeCrEt\n");
        std::string cfg;
        for (const std::string& line : {
                 "index " + bbs_.indexPath,
                 "areas " + bbs_.areasPath,
                 "log " + dir_.Path("etc/kavro.log"),
                 std::string("describe"),
                 std::string("barricade"),
                 std::string("priv NORMAL"),
                 std::string("secpriv WORTHY"),
                 std::string("address 2:250/10"),
                 "alias " + dir_.Path("etc/alias.lst"),
                 "secalias " + dir_.Path("etc/secure.lst"),
                 "passwords " + dir_.Path("etc/passwords"),
                 std::string("filelimit 4"),
                 std::string("timelimit 1"),
                 std::string("wildcards 2"),
             }) {
            cfg += line + "\n";
        }
        dir_.Write("etc/kavro.cfg", cfg);
        dir_.MakeDir("in");
        dir_.MakeDir("out");
        dir_.MakeDir("work");
    }

    // kavro-srif --test with the call on its command line.
    ProcessResult Test(const TestCase& call) const {
        Lines args = {"--test",
                      "-C",
                      dir_.Path("etc/kavro.cfg"),
                      "-A",
                      "2:5020/1",
                      "-X",
                      call.protectedSession ? "S" : "U",
                      "-B",
                      std::to_string(call.baud),
                      "-O",
                      "Ann",
                      "-M",
                      std::to_string(call.minutes)};
        args.insert(args.end(), call.requests.begin(), call.requests.end());
        return RunKavroSrifProcess(args, dir_.Path("work"), bbs_.env);
    }

    // The real call, as binkd makes it.
    ProcessResult Call(const TestCase& call) const {
        std::string req;
        for (const std::string& line : call.requests) req += line + "\r\n";
        dir_.Write("in/call.req", req);
        dir_.Write("out/call.srf", srif::SrifText({.sysop = "Ann",
                                                   .akas = {"2:5020/1@fidonet"},
                                                   .baud = call.baud,
                                                   .minutes = call.minutes,
                                                   .requestList = dir_.Path("in/call.req"),
                                                   .responseList = dir_.Path("out/call.rsp"),
                                                   .protectedSession = call.protectedSession}));
        return RunKavroSrifProcess({"-C", dir_.Path("etc/kavro.cfg"), dir_.Path("out/call.srf")},
                                   dir_.Path("work"), bbs_.env);
    }

    const TempDir& dir() const { return dir_; }

  private:
    TempDir dir_;
    BbsPaths bbs_;
};

// The log's word for each verdict of the test run.
const std::map<std::string, std::string> kLogWord = {
    {"sent", "Okay"},
    {"missing", "Missing"},
    {"update", "No update"},
    {"password", "Password"},
    {"privilege", "Privelage"},
    {"barricade", "Privelage"},
    {"file-limit", "File limit"},
    {"kbyte-limit", "KByte limit"},
    {"time-limit", "Time limit"},
    {"nothing", "No file(s)"},
    {"match-limit", "Match limit"},
    {"wildcards", "Wildcard limit"},
    {"too-many", "Too many matches"},
    {"quota", "Daily quota"},
};

std::string Bare(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The test run's verdicts as "NAME - Outcome", NAME the file's bare name
// (or the request's, for a request answered on its own), sorted.
Lines Predicted(const std::string& out) {
    Lines outcomes;
    std::istringstream lines(out);
    std::string line;
    std::string request;
    while (std::getline(lines, line)) {
        if (line.rfind("  ", 0) != 0) {
            request = line;
            continue;
        }
        std::istringstream words(line);
        std::string first;
        std::string second;
        words >> first >> second;
        // A request answered on its own has no file name in its line.
        const bool alone =
            kLogWord.count(first) != 0 && line.compare(2, 12, std::string(12, ' ')) == 0;
        const std::string name = alone ? request : first;
        const std::string word = alone ? first : second;
        const auto log = kLogWord.find(word);
        outcomes.push_back(name + " - " + (log == kLogWord.end() ? "?" + word : log->second));
    }
    std::sort(outcomes.begin(), outcomes.end());
    return outcomes;
}

// The real call's outcome lines, the same way (kavro-srif's log is Unix
// text).
Lines Logged(const std::string& log) {
    std::string dosText;
    for (const char c : log) dosText += c == '\n' ? std::string("\r\n") : std::string(1, c);
    Lines outcomes;
    for (const std::string& message : LogMessages(dosText)) {
        const std::size_t dash = message.rfind(" - ");
        if (dash == std::string::npos || message.empty() || message.back() != '.') continue;
        std::string name = message.substr(0, dash);
        name.erase(0, name.find_first_not_of(' '));
        outcomes.push_back(Bare(name) + " - " +
                           message.substr(dash + 3, message.size() - dash - 4));
    }
    std::sort(outcomes.begin(), outcomes.end());
    return outcomes;
}

// Every file below the system's root with its size and time: what a test
// run must leave as it was.
Lines Snapshot(const TempDir& dir) {
    Lines files;
    for (const auto& entry : fs::recursive_directory_iterator(dir.root())) {
        std::ostringstream line;
        line << entry.path().string();
        if (entry.is_regular_file()) {
            line << " " << entry.file_size() << " "
                 << entry.last_write_time().time_since_epoch().count();
        }
        files.push_back(line.str());
    }
    std::sort(files.begin(), files.end());
    return files;
}

const TestCase kCases[] = {
    {"PlainNamesAndEachRule",
     false,
     115200,
     -1,
     {"SMALL.TXT", "KEEP.TXT", "WORTHY.ZIP", "BARRED.ZIP", "GONE.TXT", "NOPE.TXT", "FILES"}},
    {"FilePasswordGivenAndABarricadePassword",
     false,
     115200,
     -1,
     {"KEEP.TXT !secret", "BARRED.ZIP !openup", "WORTHY.ZIP !openup"}},
    {"AProtectedSessionWithItsSecureAliases",
     true,
     115200,
     -1,
     {"WORTHY.ZIP", "SECRET", "FILES", "BARRED.ZIP"}},
    {"UpdateTimes", false, 115200, -1, {"SMALL.TXT +700000000", "KEEP.TXT -800000000 !SeCrEt"}},
    {"WildcardsAndTheirLimit", false, 115200, -1, {"*.TXT", "*.ZIP", "W*"}},
    {"TheFileLimit", true, 115200, -1, {"*"}},
    {"TheTimeLimitAtASlowSpeed", false, 300, -1, {"SMALL.TXT", "BIG.ZIP"}},
    {"MinutesLeftInTheSession", false, 2400, 1, {"BIG.ZIP", "SMALL.TXT"}},
};

// A case shows by its label, not as a dump of its bytes.
void PrintTo(const TestCase& call, std::ostream* out) {
    *out << call.label;
}

class SrifTestMode : public ::testing::TestWithParam<TestCase> {};

TEST_P(SrifTestMode, TellsWhatTheCallItselfDoes) {
    const TestCase& call = GetParam();
    System sys;
    const Lines before = Snapshot(sys.dir());
    const ProcessResult test = sys.Test(call);
    ASSERT_EQ(test.exitStatus, 0) << test.stderrText;
    EXPECT_EQ(Snapshot(sys.dir()), before) << "the test run wrote something";

    const ProcessResult real = sys.Call(call);
    ASSERT_EQ(real.exitStatus, 0) << real.stderrText;
    const Lines predicted = Predicted(test.stdoutText);
    EXPECT_EQ(predicted, Logged(sys.dir().Read("etc/kavro.log"))) << test.stdoutText;
    EXPECT_FALSE(predicted.empty());
}

INSTANTIATE_TEST_SUITE_P(Calls, SrifTestMode, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SrifTestModeOutput, NamesTheHostPathAndTheRule) {
    System sys;
    const ProcessResult test =
        sys.Test({"", false, 115200, -1, {"SMALL.TXT", "WORTHY.ZIP", "KEEP.TXT"}});
    ASSERT_EQ(test.exitStatus, 0) << test.stderrText;
    const std::string& out = test.stdoutText;
    EXPECT_NE(out.find("SMALL.TXT    sent         " + sys.dir().Path("C/BBS/PUBLIC/SMALL.TXT") +
                       " (area 0)"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("WORTHY.ZIP   privilege    area 1 asks for more"), std::string::npos) << out;
    EXPECT_NE(out.find("KEEP.TXT     password"), std::string::npos) << out;

    // On a protected session the operator's "!" entry is believed: the
    // barricade, not the area's level, keeps the file back.
    const ProcessResult barred = sys.Test({"", true, 115200, -1, {"BARRED.ZIP"}});
    ASSERT_EQ(barred.exitStatus, 0) << barred.stderrText;
    EXPECT_NE(barred.stdoutText.find("BARRED.ZIP   barricade    area 2's barricade list gives"),
              std::string::npos)
        << barred.stdoutText;
}

TEST(SrifTestModeOutput, AWrongCommandLineSaysWhatIsWrong) {
    System sys;
    const std::string cfg = sys.dir().Path("etc/kavro.cfg");
    const Lines cases[] = {
        {"--test", "-C", cfg, "SMALL.TXT"},                       // no address
        {"--test", "-C", cfg, "-A", "0:1/2", "SMALL.TXT"},        // zone 0
        {"--test", "-C", cfg, "-A", "2:5020/1"},                  // no request
        {"--test", "-C", cfg, "-A", "2:5020/1", "-X", "P", "A"},  // no such kind
        {"--test", "-C", cfg, "-A", "2:5020/1", "-B", "fast", "A"},
        {"--test", "-C", cfg, "-A", "2:5020/1", "-M", "-2", "A"},
    };
    for (const Lines& args : cases) {
        const ProcessResult run = RunKavroSrifProcess(args, sys.dir().Path("work"), {});
        EXPECT_EQ(run.exitStatus, 1) << args.back();
        EXPECT_NE(run.stderrText.find("kavro-srif --test: "), std::string::npos) << run.stderrText;
        EXPECT_NE(run.stderrText.find("Usage: kavro-srif --test"), std::string::npos);
    }
}

}  // namespace

}  // namespace kavro::testing
