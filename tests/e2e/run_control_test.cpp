// The run as the mailer starts it: banner, configuration file, log.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "config_file_writer.h"
#include "harness.h"

namespace kavro::testing {

using namespace formats;
namespace {

constexpr const char* kBanner =
    "KAVRO V1.00.0\n"
    "File request processor for FrontDoor and Maximus.\n"
    "Answers one request per run; see the log for results.\n";

// The start line of a run, as the first line of a run's part of the log.
const std::regex kStartLine(
    "----------  (Sun|Mon|Tue|Wed|Thu|Fri|Sat) [0-3][0-9] "
    "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9][0-9], KAVRO V1\\.00\\.0;");

// Every line feed of a DOS text file stands behind a carriage return, and
// the file ends with a line end.
void ExpectDosText(const std::string& text) {
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(text[i - 1], '\r') << "at byte " << i;
        }
    }
}

TEST(RunControl, WithoutArgumentsReportsTheMissingConfiguration) {
    TempDir dir;
    const ProcessResult r = RunKavroProcess({}, dir.root());
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.stdoutText, "");
    EXPECT_EQ(r.stderrText, std::string(kBanner) +
                                "Error: Unable to open configuration file:\n"
                                "       (null).\n");
    EXPECT_TRUE(dir.List().empty());
}

TEST(RunControl, MissingConfigurationLeavesNoLog) {
    TempDir dir;
    const ProcessResult r = RunKavroProcess({"-C", "kavro.cfg", "-L", "run.log"}, dir.root());
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.stderrText, std::string(kBanner) +
                                "Error: Unable to open configuration file:\n"
                                "       KAVRO.CFG.\n");
    EXPECT_TRUE(dir.List().empty());
}

TEST(RunControl, LogStartsWithItsStartLine) {
    TempDir dir;
    dir.Write("kavro.cfg", ConfigFileText({}));
    for (int run = 0; run < 2; ++run) {
        const ProcessResult r = RunKavroProcess({"-C", "kavro.cfg", "-L", "run.log"}, dir.root());
        EXPECT_EQ(r.exitStatus, 1);  // nothing else is there to answer a request
        EXPECT_EQ(r.stdoutText, "");
        EXPECT_EQ(r.stderrText.rfind(kBanner, 0), 0u);
    }
    // The path was upper-cased like every path of the command line.
    ASSERT_TRUE(dir.Exists("RUN.LOG"));
    const std::string log = dir.Read("RUN.LOG");
    ExpectDosText(log);

    // Each run begins with an empty line and its start line.
    const std::vector<std::string> lines = SplitCrLf(log);
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (std::regex_match(lines[i], kStartLine)) starts.push_back(i);
    }
    ASSERT_EQ(starts.size(), 2u) << log;
    EXPECT_EQ(starts[0], 1u);
    for (std::size_t s : starts) EXPECT_EQ(lines[s - 1], "");
    EXPECT_EQ(log.rfind("\r\n----------  ", 0), 0u);
}

TEST(RunControl, CommandLineLogComesBeforeTheConfiguredOne) {
    TempDir dir;
    ConfigFileFields fields;
    fields.log = "cfg.log";
    dir.Write("kavro.cfg", ConfigFileText(fields));
    RunKavroProcess({"-C", "kavro.cfg", "-L", "run.log"}, dir.root());
    EXPECT_TRUE(dir.Exists("RUN.LOG"));
    EXPECT_FALSE(dir.Exists("CFG.LOG"));

    RunKavroProcess({"/ckavro.cfg"}, dir.root());
    ASSERT_TRUE(dir.Exists("CFG.LOG"));
    ExpectDosText(dir.Read("CFG.LOG"));
}

}  // namespace
}  // namespace kavro::testing
