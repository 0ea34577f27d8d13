#include "base/log.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/clock.h"

namespace kavro {
namespace {

// Wednesday, 15 December 1993, 09:05:07 UTC.
std::int64_t FixedClock() {
    return 755946307;
}

class LogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        SetClockSource(FixedClock);
    }
    void TearDown() override {
        EndLogging();
        SetClockSource(nullptr);
    }
    std::optional<std::string> LogPath() const { return dir_.Path("kavro.log"); }
    std::string LogText() const { return dir_.Read("kavro.log"); }

    testing::TempDir dir_;
};

constexpr const char* kStartLine = "\r\n----------  Wed 15 Dec 93, KAVRO V1.00.0;\r\n";

TEST_F(LogTest, WritesStampedDosLines) {
    StartLogging(LogPath(), "%s V%s;\n", "KAVRO", "1.00.0");
    ::testing::internal::CaptureStderr();
    LogErr("Warning: Unable to open %s:\n", "alias list");
    LogErr("         %s.\n", "C:\\FD\\ALIAS.LST");
    Log("%s - Okay.\n", "C:\\FILES\\A.ZIP");
    const std::string console = ::testing::internal::GetCapturedStderr();
    EndLogging();

    EXPECT_EQ(LogText(), std::string(kStartLine) +
                             "  09:05:07  Warning: Unable to open alias list:\r\n"
                             "  09:05:07           C:\\FD\\ALIAS.LST.\r\n"
                             "  09:05:07  C:\\FILES\\A.ZIP - Okay.\r\n");
    // The console shows the messages of LogErr only, without the stamp.
    EXPECT_EQ(console, "Warning: Unable to open alias list:\n         C:\\FD\\ALIAS.LST.\n");
}

TEST_F(LogTest, RunsAppendOneAfterAnother) {
    for (int run = 0; run < 2; ++run) {
        StartLogging(LogPath(), "%s V%s;\n", "KAVRO", "1.00.0");
        Log("run %d\n", run);
        EndLogging();
    }
    const std::string oneRun = std::string(kStartLine) + "  09:05:07  run ";
    EXPECT_EQ(LogText(), oneRun + "0\r\n" + oneRun + "1\r\n");
}

TEST_F(LogTest, StartLineDateFields) {
    // Sunday, 2 January 2000, 23:59:59 UTC: two-digit day and year.
    SetClockSource([]() -> std::int64_t { return 946857599; });
    StartLogging(LogPath(), "x\n");
    Log("late\n");
    EndLogging();
    EXPECT_EQ(LogText(), "\r\n----------  Sun 02 Jan 00, x\r\n  23:59:59  late\r\n");
}

TEST_F(LogTest, WithoutPathNothingIsWritten) {
    StartLogging(std::nullopt, "%s V%s;\n", "KAVRO", "1.00.0");
    ::testing::internal::CaptureStderr();
    LogErr("Error: shown anyway\n");
    Log("dropped\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: shown anyway\n");
    EndLogging();
    EXPECT_TRUE(dir_.List().empty());
}

TEST_F(LogTest, UnopenableLogIsPassedOver) {
    StartLogging(dir_.Path("no/such/dir/kavro.log"), "x\n");
    ::testing::internal::CaptureStderr();
    LogErr("Error: still shown\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: still shown\n");
    EndLogging();
    EXPECT_TRUE(dir_.List().empty());
}

TEST_F(LogTest, MessagesBeforeStartReachTheConsoleOnly) {
    ::testing::internal::CaptureStderr();
    LogErr("Error: early\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: early\n");
    StartLogging(LogPath(), "x\n");
    EndLogging();
    EXPECT_EQ(LogText(), "\r\n----------  Wed 15 Dec 93, x\r\n");
}

// A message beyond the 256-byte line is cut, and the cut line still ends
// with its line end: 12 stamp characters, 242 of the message, "\n".
TEST_F(LogTest, OverlongMessagesAreCutAtTheLine) {
    const std::string name(400, 'N');
    StartLogging(LogPath(), "%s\n", name.c_str());
    ::testing::internal::CaptureStderr();
    LogErr("Warning: %s\n", name.c_str());
    const std::string console = ::testing::internal::GetCapturedStderr();
    Log("%s\n", name.c_str());
    Log("%s\n", std::string(242, 'f').c_str());  // exactly fits, line end included
    Log("after\n");
    EndLogging();

    const std::string header = "\r\n----------  Wed 15 Dec 93, ";
    const std::string expected = header + std::string(255 - 28 - 1, 'N') + "\r\n" +
                                 "  09:05:07  Warning: " + std::string(242 - 9, 'N') + "\r\n" +
                                 "  09:05:07  " + std::string(242, 'N') + "\r\n" + "  09:05:07  " +
                                 std::string(242, 'f') + "\r\n" + "  09:05:07  after\r\n";
    EXPECT_EQ(LogText(), expected);
    EXPECT_EQ(console, "Warning: " + std::string(242 - 9, 'N') + "\n");
}

// The start line and LogErr's lines reach the file as soon as the call
// returns; outcome lines wait for the next of those (or the end of the log),
// and the file holds every line in the order of the calls.
TEST_F(LogTest, OutcomeLinesWaitForTheNextLineThatGoesOutAtOnce) {
    StartLogging(LogPath(), "%s V%s;\n", "KAVRO", "1.00.0");
    EXPECT_EQ(LogText(), kStartLine);
    Log("%s - No file(s).\n", "N17_234");
    EXPECT_EQ(LogText(), kStartLine);
    ::testing::internal::CaptureStderr();
    LogErr("Error: %s\n", "shown");
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(LogText(), std::string(kStartLine) +
                             "  09:05:07  N17_234 - No file(s).\r\n"
                             "  09:05:07  Error: shown\r\n");
    Log("last\n");
    EndLogging();
    EXPECT_EQ(LogText(), std::string(kStartLine) +
                             "  09:05:07  N17_234 - No file(s).\r\n"
                             "  09:05:07  Error: shown\r\n"
                             "  09:05:07  last\r\n");
}

struct LongRunCase {
    const char* name;
    kavro::LogText form;
    const char* lineEnd;
};

class LongRunLog : public LogTest, public ::testing::WithParamInterface<LongRunCase> {};

// A long run: 300 outcome lines of every length, a LogErr line after every
// 37th. At every moment the file holds the lines of the calls so far in
// their order, all whole, and lacks at most the last 4096 bytes of them.
TEST_P(LongRunLog, IsWholeAndInCallOrderAtEveryMoment) {
    const LongRunCase& c = GetParam();
    SetLogText(c.form);
    StartLogging(LogPath(), "x\n");
    std::string expected = std::string(c.lineEnd) + "----------  Wed 15 Dec 93, x" + c.lineEnd;
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 300; ++i) {
        const std::string name =
            std::to_string(i) + std::string(static_cast<std::size_t>(i % 230), 'f');
        Log("%s - Okay.\n", name.c_str());
        expected += "  09:05:07  " + name + " - Okay." + c.lineEnd;
        if (i % 37 == 36) {
            LogErr("Warning: %d\n", i);
            expected += "  09:05:07  Warning: " + std::to_string(i) + c.lineEnd;
            EXPECT_EQ(LogText(), expected) << i;
        }
        const std::string now = LogText();
        ASSERT_EQ(now, expected.substr(0, now.size())) << i;
        EXPECT_TRUE(now.ends_with(c.lineEnd)) << i;
        EXPECT_LE(expected.size() - now.size(), 4096u) << i;
    }
    ::testing::internal::GetCapturedStderr();
    EndLogging();
    EXPECT_EQ(LogText(), expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, LongRunLog,
                         ::testing::Values(LongRunCase{"Dos", kavro::LogText::Dos, "\r\n"},
                                           LongRunCase{"Unix", kavro::LogText::Unix, "\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two processes appending to one log at the same time: every line of each
// stands whole, and each one's lines keep their order.
TEST_F(LogTest, TwoProcessesSharingALogNeverTearALine) {
    constexpr int kLines = 2000;
    std::vector<pid_t> children;
    for (const char writer : {'a', 'b'}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            StartLogging(LogPath(), "%c\n", writer);
            for (int i = 0; i < kLines; ++i) {
                Log("%c %d %s\n", writer, i,
                    std::string(static_cast<std::size_t>(i % 200), writer).c_str());
            }
            EndLogging();
            _exit(0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    int next[2] = {0, 0};
    for (const std::string& line : testing::SplitCrLf(LogText())) {
        if (line.empty() || line.starts_with("----------  ")) continue;
        const std::string stamp = "  09:05:07  ";
        ASSERT_TRUE(line.starts_with(stamp)) << "torn line: " << line;
        const char writer = line[stamp.size()];
        ASSERT_TRUE(writer == 'a' || writer == 'b') << "torn line: " << line;
        int& i = next[writer - 'a'];
        EXPECT_EQ(line, stamp + writer + " " + std::to_string(i) + " " +
                            std::string(static_cast<std::size_t>(i % 200), writer));
        ++i;
    }
    EXPECT_EQ(next[0], kLines);
    EXPECT_EQ(next[1], kLines);
}

// A line's message is what snprintf makes of its format, whether the format
// has only %s and %% (put together without snprintf) or anything else: texts
// of every length about the end of the line, none, a null one, numbers.
TEST_F(LogTest, MessagesAreWhatTheFormatMakes) {
    std::vector<std::string> texts = {"", "C:\\FILES\\A.ZIP", "100%"};
    for (std::size_t len = 225; len < 250; ++len) texts.push_back(std::string(len, 'N'));
    struct Line {
        std::string message;
        bool cut;
        std::function<void()> log;
    };
    std::vector<Line> lines;
    auto add = [&lines](auto... args) {
        char message[244];
        const int n = std::snprintf(message, sizeof message, args...);
        lines.push_back({message, n >= 244, [args...] { Log(args...); }});
    };
    for (const std::string& text : texts) {
        const char* t = text.c_str();
        add("%s - %s.\n", t, "Okay");
        add("%s\n", t);
        add("%s%s\n", t, t);
        add("%s 100%% - %d.\n", t, 7);
        add("no conversion %s at the end", t);
    }
    add("%%s is %s\n", "not read");
    add("%5s|%-3s|\n", "ab", "c");
    add("null: %s\n", static_cast<const char*>(nullptr));
    add("only literal text\n");

    StartLogging(LogPath(), "x\n");
    std::string expected = "\r\n----------  Wed 15 Dec 93, x\r\n";
    for (const Line& line : lines) {
        line.log();
        std::string message = line.message;
        if (line.cut) message.back() = '\n';  // the line end stays
        std::string dos;
        for (const char c : message) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
        expected += "  09:05:07  " + dos;
    }
    EndLogging();
    EXPECT_EQ(LogText(), expected);
}

// Plain formats (no conversion but %s and %%) are put together without
// vsnprintf; their twins with a precision on each %s are not, and give the
// same text. Both must leave the same bytes in the log, cut, blanked and in
// either line form: names with control bytes, line feeds, % and code page
// bytes, empty ones, and lengths about the 16-byte blocks of the blank scan
// and about the end of the 256-byte line.
TEST_F(LogTest, PlainFormatsWriteWhatVsnprintfWrites) {
    struct Format {
        const char* plain;
        const char* general;
    };
    const Format formats[] = {
        {"%s - %s.\n", "%.999s - %.999s.\n"},
        {"%s\n", "%.999s\n"},
        {"%s", "%.999s"},
        {"%s%s\n", "%.999s%.999s\n"},
        {"%s 100%% - %s.\n", "%.999s 100%% - %.999s.\n"},
        {"         %s.\n", "         %.999s.\n"},
        {"%%s is %s%%\n", "%%s is %.999s%%\n"},
    };
    std::vector<std::string> texts = {"",
                                      "C:\\FILES\\A.ZIP",
                                      "100%",
                                      "%s%d%n",
                                      "\x1b[2J\x07"
                                      "A\x01Z\x7f\xe4.ZIP",
                                      "two\nlines\n",
                                      "cr\rhere",
                                      "\n",
                                      "\x7f",
                                      "\xff\x80\xa0 code page"};
    for (const std::size_t len : {7, 8, 15, 16, 17, 31, 32, 33, 300}) {
        texts.push_back(std::string(len, 'N'));
        texts.push_back(std::string(len - 1, 'N') + "\x01");
    }
    for (std::size_t len = 225; len < 250; ++len) {
        texts.push_back(std::string(len, 'N'));
        texts.push_back(std::string(len - 1, 'N') + "\x01");
    }
    // A control byte and line feeds about the place where the line is cut.
    texts.push_back(std::string(229, 'N') + "\x01\n\x7f" + std::string(20, 'z'));
    texts.push_back(std::string(240, '\n'));
    const char* seconds[] = {"Okay", "", "\x07", "No file(s)", "%%"};

    const auto logAll = [&](bool plain) {
        std::size_t i = 0;
        for (const Format& f : formats) {
            for (const std::string& text : texts) {
                const char* second = seconds[i++ % std::size(seconds)];
                Log(plain ? f.plain : f.general, text.c_str(), second);
            }
        }
    };
    for (const kavro::LogText form : {kavro::LogText::Dos, kavro::LogText::Unix}) {
        std::string logs[2];
        for (const bool plain : {true, false}) {
            SetLogText(form);
            StartLogging(LogPath(), "x\n");
            logAll(plain);
            EndLogging();
            logs[plain] = LogText();
            std::remove(LogPath()->c_str());
        }
        EXPECT_GT(logs[true].size(), 40000u);
        EXPECT_EQ(logs[true], logs[false]) << (form == kavro::LogText::Dos ? "Dos" : "Unix");
    }
}

std::int64_t movingNow = 0;

// Each line has the stamp of its own second, also when many lines share one;
// a new log follows a zone changed since the last.
TEST_F(LogTest, StampsFollowTheClockAndTheZoneOfEachLog) {
    movingNow = FixedClock();
    SetClockSource([] { return movingNow; });
    StartLogging(LogPath(), "x\n");
    Log("a\n");
    Log("b\n");
    movingNow += 1;
    Log("c\n");
    movingNow += 3600;
    Log("d\n");
    EndLogging();
    setenv("TZ", "CET-1", 1);
    StartLogging(LogPath(), "y\n");
    Log("e\n");
    EndLogging();
    EXPECT_EQ(LogText(),
              "\r\n----------  Wed 15 Dec 93, x\r\n"
              "  09:05:07  a\r\n  09:05:07  b\r\n  09:05:08  c\r\n  10:05:08  d\r\n"
              "\r\n----------  Wed 15 Dec 93, y\r\n  11:05:08  e\r\n");
}

// Names the caller chose reach the log and the console: their control bytes
// (an ESC sequence, a bell) become blanks; CR, LF and code page bytes stay.
TEST_F(LogTest, ControlBytesOfMessagesBecomeBlanks) {
    StartLogging(LogPath(), "x\n");
    ::testing::internal::CaptureStderr();
    LogErr("%s\n",
           "\x1b[2J\x07"
           "A\x01Z\x7f\xe4.ZIP");
    const std::string console = ::testing::internal::GetCapturedStderr();
    Log("%s - No file(s).\n", "\x1b]0;owned\x07");
    EndLogging();
    EXPECT_EQ(console, " [2J A Z \xe4.ZIP\n");
    EXPECT_EQ(LogText(),
              "\r\n----------  Wed 15 Dec 93, x\r\n"
              "  09:05:07   [2J A Z \xe4.ZIP\r\n"
              "  09:05:07   ]0;owned  - No file(s).\r\n");
}

}  // namespace
}  // namespace kavro
