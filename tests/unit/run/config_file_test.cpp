#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/privilege.h"
#include "case_names.h"
#include "config_file_writer.h"
#include "fault_injection.h"
#include "harness.h"
#include "log_lines.h"
#include "run/config_file.h"

namespace kavro {
namespace {

using formats::ConfigFileFields;
using formats::ConfigFileText;

// Shared by the plain tests and, through ConfigPrivTable, by the table of privilege levels.
class LoadConfigTest : public ::testing::Test {
  protected:
    // Loads the text as the configuration file into a record whose command
    // line said `secure`; cfg_ keeps what the command line set beforehand.
    int Load(const std::string& text, std::uint8_t secure = 0) {
        dir_.Write("kavro.cfg", text);
        // Set anew for every load, because a successful load clears the path.
        cfg_.cfgPath = dir_.Path("kavro.cfg");
        cfg_.secure = secure;
        return LoadConfig(&cfg_);
    }
    // Builds the file's text from named fields, for tests that care about values and not about how
    // lines are written.
    int Load(const ConfigFileFields& fields, std::uint8_t secure = 0) {
        return Load(ConfigFileText(fields), secure);
    }

    testing::TempDir dir_;
    Config cfg_{};
};

TEST_F(LoadConfigTest, AppliesEveryKeyword) {
    ConfigFileFields f;
    f.index = "c:\\max\\file\\maxfiles.idx";
    f.areas = "c:\\max\\area.dat";
    f.log = "c:\\fd\\kavro.log";
    f.badfreq = "c:\\fd\\badreq.txt";
    f.describe = true;
    f.barricade = true;
    f.priv = "Worthy";
    ASSERT_EQ(Load(f), 1);
    EXPECT_EQ(cfg_.indexPath, "C:\\MAX\\FILE\\MAXFILES.IDX");
    EXPECT_EQ(cfg_.areasPath, "C:\\MAX\\AREA.DAT");
    EXPECT_EQ(cfg_.logPath, "C:\\FD\\KAVRO.LOG");
    EXPECT_EQ(cfg_.badReqPath, "C:\\FD\\BADREQ.TXT");
    EXPECT_EQ(cfg_.describe, 1);
    EXPECT_EQ(cfg_.barricade, 1);
    EXPECT_EQ(cfg_.priv, 3);
    // The path is given up once the file has been read; after a failed open it stays, as
    // MissingFileFails shows.
    EXPECT_FALSE(cfg_.cfgPath.has_value());
}

// kavro-index's keywords stand in the same file; KAVRO passes over them, so
// a record loaded with them equals one loaded without them.
TEST_F(LoadConfigTest, IndexerKeywordsChangeNothing) {
    ConfigFileFields f;
    f.index = "c:\\max\\maxfiles.idx";
    f.areas = "c:\\max\\area.dat";
    f.describe = true;
    f.priv = "NORMAL";
    ASSERT_EQ(Load(f), 1);
    const Config plain = std::move(cfg_);

    cfg_ = Config{};
    f.extraLines = {"catalogues c:\\max\\cat", "filearea 0 c:\\files\\misc SYSOP c:\\x.bar",
                    "FileArea 1 index priv", "catalogues"};
    ASSERT_EQ(Load(f), 1);
    EXPECT_EQ(cfg_.indexPath, plain.indexPath);
    EXPECT_EQ(cfg_.areasPath, plain.areasPath);
    EXPECT_EQ(cfg_.logPath, plain.logPath);
    EXPECT_EQ(cfg_.badReqPath, plain.badReqPath);
    EXPECT_EQ(cfg_.describe, plain.describe);
    EXPECT_EQ(cfg_.barricade, plain.barricade);
    EXPECT_EQ(cfg_.priv, plain.priv);
}

// "wildcards" (the most different wildcard patterns served in one run) and
// "resultlines" (the result lines shown before the rest is counted) are
// counts: a value that is not a number keeps what was there, 0 lifts the
// limit, a larger one is held at 65535.
TEST_F(LoadConfigTest, CountKeywords) {
    struct Keyword {
        std::string name;
        std::uint16_t Config::*field;
        std::uint16_t byDefault;
    };
    const Keyword keywords[] = {{"wildcards", &Config::wildcardLimit, kDefaultWildcardLimit},
                                {"resultlines", &Config::resultLines, kDefaultResultLines}};
    for (const Keyword& k : keywords) {
        const std::string upper = k.name == "wildcards" ? "WILDCARDS" : "RESULTLINES";
        const struct {
            std::string text;
            std::uint16_t value;
        } cases[] = {
            {"", k.byDefault},
            {k.name + " 100\r\n", 100},
            {upper + " 0\r\n", 0},
            {k.name + " 99999999\r\n", 65535},
            {k.name + " ten\r\n", k.byDefault},
            {k.name + " 12x\r\n", k.byDefault},
            {k.name + "\r\n", k.byDefault},
            {k.name + " 5\r\n" + k.name + " 7\r\n", 7},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            cfg_ = Config{};
            ASSERT_EQ(Load(c.text), 1);
            EXPECT_EQ(cfg_.*k.field, c.value);
        }
    }
}

TEST_F(LoadConfigTest, NothingIsDefaulted) {
    ASSERT_EQ(Load("; nothing but a comment\r\n\r\n"), 1);
    EXPECT_FALSE(cfg_.indexPath || cfg_.areasPath || cfg_.logPath || cfg_.badReqPath);
    EXPECT_EQ(cfg_.describe, 0);
    EXPECT_EQ(cfg_.barricade, 0);
    // 0 is also the level of the name "Disgrace", so a file without a priv line gives that level.
    EXPECT_EQ(cfg_.priv, 0);
}

TEST_F(LoadConfigTest, FirstPathWinsAndCommandLineComesFirst) {
    cfg_.logPath = "RUN.LOG";  // option L
    // The log line loses to the path already in the record; for index and badfreq the first of two
    // lines stays.
    ASSERT_EQ(Load("index one.idx\nindex two.idx\nlog cfg.log\nbadfreq a.txt\nbadfreq b.txt\n"), 1);
    EXPECT_EQ(cfg_.indexPath, "ONE.IDX");
    EXPECT_EQ(cfg_.logPath, "RUN.LOG");
    EXPECT_EQ(cfg_.badReqPath, "A.TXT");
}

TEST_F(LoadConfigTest, BadfreqAloneIsEmptyText) {
    ConfigFileFields f;
    f.badfreq = "";
    ASSERT_EQ(Load(f), 1);
    // Present but empty, whereas index, areas and log without a value stay absent. Checked with
    // ASSERT because the next line reads the value.
    ASSERT_TRUE(cfg_.badReqPath.has_value());
    EXPECT_EQ(*cfg_.badReqPath, "");
}

// A path keyword without a value sets nothing, so a later line still can.
TEST_F(LoadConfigTest, PathKeywordWithoutValueLeavesFieldAbsent) {
    // The bare "areas" must not count as the first value, or the line with area.dat would come too
    // late.
    ASSERT_EQ(Load("index\nareas\nlog\nareas area.dat\n"), 1);
    EXPECT_FALSE(cfg_.indexPath.has_value());
    EXPECT_FALSE(cfg_.logPath.has_value());
    EXPECT_EQ(cfg_.areasPath, "AREA.DAT");
}

TEST_F(LoadConfigTest, WordsAndComments) {
    // A switch ignores what follows it, so "Describe no" turns it on. A semicolon starts a comment
    // only as the first thing on a line, after blanks at most: "index ; x" takes ";" as its path.
    // Vertical tab and form feed separate words like blanks; the string is split behind them
    // because the letters a and b would otherwise be read as part of the hex escape.
    ASSERT_EQ(Load("Describe no\n"
                   "  ; barricade\n"
                   "describe;note\n"
                   "index ; x\n"
                   "\tAREAS\x0b"
                   "a.dat\x0c"
                   "b.dat extra words\r\n"
                   "unknown keyword here\n"),
              1);
    EXPECT_EQ(cfg_.describe, 1);
    EXPECT_EQ(cfg_.barricade, 0);
    EXPECT_EQ(cfg_.indexPath, ";");
    EXPECT_EQ(cfg_.areasPath, "A.DAT");
}

TEST_F(LoadConfigTest, LongLineIsReadInPiecesOf127) {
    // The comment's piece ends after 127 characters; the rest is a line of
    // its own whose first word is a keyword.
    std::string text = ";" + std::string(126, 'x') + "barricade" + std::string(64, ' ') + "\n";
    // A path cut after 127 characters; its tail is an unknown keyword.
    text += "index " + std::string(121, 'p') + "tail\n";
    // The semicolon and 126 x fill the first piece exactly. "index " is 6 characters, so 121 of
    // the path fit before the cut and "tail" starts the next piece.
    ASSERT_EQ(Load(text), 1);
    EXPECT_EQ(cfg_.barricade, 1);
    EXPECT_EQ(cfg_.indexPath, std::string(121, 'P'));
}

TEST_F(LoadConfigTest, CtrlZEndsTheFile) {
    // The string is split behind \x1a because "ba" are hex digits and would join the escape.
    ASSERT_EQ(Load("describe\r\n\x1a"
                   "barricade\r\n"),
              1);
    EXPECT_EQ(cfg_.describe, 1);
    EXPECT_EQ(cfg_.barricade, 0);
}

// The lines of the file, whether the session is a protected one, and the level that must result.
struct PrivCase {
    const char* lines;
    std::uint8_t secure;
    Priv expected;
};

class ConfigPrivTable : public LoadConfigTest, public ::testing::WithParamInterface<PrivCase> {};

// The secure flag goes into the record before the load, since it decides whether a secpriv line
// counts.
TEST_P(ConfigPrivTable, SetsTheLevel) {
    ASSERT_EQ(Load(GetParam().lines, GetParam().secure), 1);
    EXPECT_EQ(cfg_.priv, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigPrivTable,
    ::testing::Values(PrivCase{"priv sysop\n", 0, 10}, PrivCase{"priv TWIT\n", 0, -2},
                      PrivCase{"priv 5\npriv -2\n", 0, 5},  // a sign makes it a name
                      PrivCase{"priv 7\n", 0, 7}, PrivCase{"priv 12abc\n", 0, 12},
                      PrivCase{"priv 32767\n", 0, 32767}, PrivCase{"priv 00010\n", 0, 10},
                      PrivCase{"priv 3\npriv nobody\n", 0, 3}, PrivCase{"priv 3\npriv\n", 0, 3},
                      PrivCase{"priv 2\npriv 5\n", 0, 5},  // the last line wins
                      PrivCase{"secpriv SYSOP\n", 0, 0},   // not a protected session
                      PrivCase{"secpriv SYSOP\npriv 2\n", 1, 10},
                      PrivCase{"PRIV normal\nSecPriv extra\n", 1, 6},
                      PrivCase{"PRIV normal\nSecPriv extra\n", 0, 2}),
    [](const auto& info) {
        return testing::CaseName(info.param.lines) + (info.param.secure ? "_protected" : "");
    });

// Kept to its low 16 bits, "priv 65546" would read as SYSOP: a level beyond
// the field refuses the file, on every kind of session, whether the line
// applies to it or not.
TEST_F(LoadConfigTest, ALevelBeyondTheFieldRefusesTheFile) {
    for (const char* lines : {"priv 65546\n", "priv 40000\n", "priv 32768x\n",
                              "priv 99999999999999999999\n", "priv 2\nsecpriv 65535\n"}) {
        for (const std::uint8_t secure : {0, 1}) {
            cfg_ = Config{};
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(Load(lines, secure), 0) << lines;
            const std::string line =
                std::string(lines).find("secpriv") == std::string::npos ? "1" : "2";
            EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                      "Error: Privilege level beyond 32767 on line " + line +
                          " of configuration file:\n       " + dir_.Path("kavro.cfg") + ".\n")
                << lines;
        }
    }
}

TEST_F(LoadConfigTest, MissingFileFails) {
    cfg_.cfgPath = dir_.Path("none.cfg");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadConfig(&cfg_), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error: Unable to open configuration file:\n       " + dir_.Path("none.cfg") + ".\n");
    // The path survives the failure.
    EXPECT_EQ(cfg_.cfgPath, dir_.Path("none.cfg"));
}

TEST_F(LoadConfigTest, NoPathFails) {
    ::testing::internal::CaptureStderr();
    // No path was ever set; it is reported like a file that cannot be opened, with "(null)" in the
    // path's place.
    EXPECT_EQ(LoadConfig(&cfg_), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error: Unable to open configuration file:\n       (null).\n");
}

TEST(StrToPriv, LooksUpEveryNameWithoutRegardToCase) {
    const std::vector<std::pair<const char*, Priv>> names = {
        {"twit", -2},  {"Disgrace", 0},  {"LIMITED", 1}, {"normal", 2},
        {"Worthy", 3}, {"privil", 4},    {"FAVORED", 5}, {"extra", 6},
        {"Clerk", 7},  {"asstsysop", 8}, {"SySoP", 10},  {"hidden", 11}};
    // 99 is no level, so a name that is not found cannot pass by accident. The levels have a gap:
    // 8 is followed by 10.
    for (const auto& [name, level] : names) EXPECT_EQ(StrToPriv(99, name), level) << name;
}

TEST(StrToPriv, DefaultForAnythingElse) {
    // Only a whole name matches: a trailing blank, a shortened name and a longer one all give the
    // default. So do digits, since numbers are not handled by this lookup.
    for (const char* name : {"", "SYSOP ", "SYS", "9", "-2", "PRIVILEGED"}) {
        EXPECT_EQ(StrToPriv(42, name), 42) << name;
    }
    // A null name is allowed and gives the default too.
    EXPECT_EQ(StrToPriv(10, nullptr), 10);
}

// The levels and the barricade switch come from this file: one not read
// whole ends the run.
TEST_F(LoadConfigTest, AReadErrorEndsTheRun) {
    // The comment line is 304 bytes long, so the fault at 200 falls inside it and neither keyword
    // behind it has been read.
    std::string text = "; " + std::string(300, '-') + "\r\n";
    text += "priv sysop\r\nbarricade\r\n";
    // Has to exist before the load, so that it catches the error lines.
    testing::LogCapture log;
    InjectFault({"kavro.cfg", 200});
    const int result = Load(text);
    // Cleared before the checks so that the fault does not reach a later test.
    ClearFault();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log.Finish(), (std::vector<std::string>{"Error: Unable to read configuration file:",
                                                      "       " + dir_.Path("kavro.cfg") + "."}));
}

}  // namespace
}  // namespace kavro
