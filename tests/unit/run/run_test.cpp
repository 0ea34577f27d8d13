#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "config_file_writer.h"
#include "harness.h"
#include "run/run_record.h"
#include "run/run_sequence.h"
#include "srif/srif.h"

namespace kavro {
namespace {

int RunWords(std::vector<std::string> words) {
    words.insert(words.begin(), "kavro");
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return RunKavro(static_cast<int>(words.size()), argv.data());
}

TEST(CreateConfig, EmptyRecordWithTwoEmptyLists) {
    Config* cfg = nullptr;
    ASSERT_EQ(CreateConfig(&cfg), 1);
    ASSERT_NE(cfg, nullptr);
    ASSERT_NE(cfg->reqList, nullptr);
    ASSERT_NE(cfg->rspList, nullptr);
    EXPECT_EQ(cfg->reqList->count, 0);
    EXPECT_EQ(cfg->rspList->count, 0);
    EXPECT_EQ(cfg->priv, 0);
    EXPECT_FALSE(cfg->logPath.has_value());
    DestroyConfig(cfg);
    DestroyConfig(nullptr);
}

// One process may run several requests (as a fuzz driver does): nothing of
// the first run's command line or log may carry over to the second.
TEST(RunKavro, SecondRunStartsFresh) {
    unsetenv("FD");
    testing::TempDir dir;
    formats::ConfigFileFields first;
    dir.Write("first.cfg", formats::ConfigFileText(first));
    formats::ConfigFileFields second;
    second.log = dir.Path("second.log");
    dir.Write("second.cfg", formats::ConfigFileText(second));

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunWords({"-C", dir.Path("first.cfg"), "-L", dir.Path("first.log"), "-Xs"}), 1);
    EXPECT_EQ(RunWords({"-C", dir.Path("second.cfg")}), 1);
    ::testing::internal::GetCapturedStderr();

    // The host paths were upper-cased like every path of the command line,
    // and the last component is created as written.
    const std::vector<std::string> files = dir.List();
    EXPECT_EQ(files,
              (std::vector<std::string>{"FIRST.LOG", "SECOND.LOG", "first.cfg", "second.cfg"}));
    EXPECT_EQ(dir.Read("FIRST.LOG").rfind("\r\n----------  ", 0), 0u);
    EXPECT_EQ(dir.Read("SECOND.LOG").rfind("\r\n----------  ", 0), 0u);
}

// The SRIF front end writes its log in Unix text; a kavro run after it in
// the same process writes DOS text again, whichever way the first run ended.
TEST(RunKavro, LogTextOfAnEarlierSrifRunDoesNotCarryOver) {
    unsetenv("FD");
    testing::TempDir dir;
    formats::ConfigFileFields fields;
    fields.log = dir.Path("kavro.log");
    dir.Write("kavro.cfg", formats::ConfigFileText(fields));

    std::vector<std::string> srifWords{"kavro-srif", "-C", dir.Path("kavro.cfg"),
                                       dir.Path("missing.srif")};
    std::vector<char*> srifArgv;
    for (auto& w : srifWords) srifArgv.push_back(w.data());
    srifArgv.push_back(nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(srif::RunKavroSrif(static_cast<int>(srifWords.size()), srifArgv.data()), 1);
    EXPECT_EQ(RunWords({"-C", dir.Path("kavro.cfg")}), 1);
    ::testing::internal::GetCapturedStderr();

    const std::string log = dir.Read("kavro.log");
    const std::size_t kavroRun = log.rfind("----------  ");
    ASSERT_NE(kavroRun, std::string::npos);
    EXPECT_NE(log.find("KAVRO V1.00.0;\r\n", kavroRun), std::string::npos) << log;
}

}  // namespace
}  // namespace kavro
