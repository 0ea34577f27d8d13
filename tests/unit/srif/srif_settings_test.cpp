/*
 * Checks how configuration lines turn into SrifSettings. Most tests feed lines one at a time
 * through ApplySrifLine into one fresh object, then look at its fields and at badLines, where
 * faulty lines are kept as text. The last test goes through LoadSrifSettings with a real file in a
 * temporary folder, once with an injected read fault and once without. The settings object carries
 * what earlier lines set, so the order of lines matters wherever the first one is to win.
 */
#include "srif/srif_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_injection.h"
#include "harness.h"
#include "log_lines.h"
#include "srif_settings_reading.h"

namespace kavro::srif {
namespace {

using testing::ApplySrifLine;
using testing::LoadSrifSettings;

SrifSettings Apply(std::initializer_list<const char*> lines) {
    SrifSettings settings;
    for (const char* line : lines) ApplySrifLine(line, settings);
    return settings;
}

TEST(SrifSettingsTest, ReadsEveryKeywordCaseBlindAndKeepsThePathsCase) {
    const SrifSettings s =
        Apply({"Address 2:250/10\n", "ADDRESS 1:104/57.1@fidonet\n", "alias /etc/kavro/Alias.lst\n",
               "SecAlias /etc/kavro/Secure.lst\n", "passwords /etc/kavro/Passwords\n",
               "packets /var/spool/Pkt\n", "log /var/log/Kavro.log\n", "filelimit 8\n",
               "KByteLimit 400\n", "timelimit 15\n", "OneFile\n"});
    ASSERT_EQ(s.ourAddrs.size(), 2u);
    // Addresses add up in the order of their lines instead of the first one winning, so index 1 is
    // the "ADDRESS" line: 1:104/57.1 gives zone 1 and point 1.
    EXPECT_EQ(s.ourAddrs[1].zone, 1);
    EXPECT_EQ(s.ourAddrs[1].point, 1);
    EXPECT_EQ(s.aliasPath, "/etc/kavro/Alias.lst");
    EXPECT_EQ(s.secAliasPath, "/etc/kavro/Secure.lst");
    EXPECT_EQ(s.passwordsPath, "/etc/kavro/Passwords");
    EXPECT_EQ(s.packetsDir, "/var/spool/Pkt");
    EXPECT_EQ(s.logPath, "/var/log/Kavro.log");
    EXPECT_EQ(s.fileLimit, 8);
    EXPECT_EQ(s.kbyteLimit, 400);
    EXPECT_EQ(s.timeLimit, 15);
    EXPECT_TRUE(s.oneFile);
    EXPECT_TRUE(s.badLines.empty());
}

TEST(SrifSettingsTest, KavrosOwnKeywordsCommentsAndUnknownLinesSetNothing) {
    // "addresses" begins with a real keyword, so a reader that compared only the beginning of a
    // word would wrongly take an address from it.
    const SrifSettings s = Apply({"index C:\\MAX\\MAXFILES.IDX\n", "; address 2:250/10\n",
                                  "priv NORMAL\n", "addresses 2:250/10\n", "\n"});
    EXPECT_TRUE(s.ourAddrs.empty());
    EXPECT_FALSE(s.aliasPath);
    EXPECT_FALSE(s.fileLimit);
    // Lines with a keyword unknown here are passed over without a report, because KAVRO's own
    // keywords stand in the same file.
    EXPECT_TRUE(s.badLines.empty());
}

TEST(SrifSettingsTest, TheFirstLineOfAPathOrLimitWins) {
    const SrifSettings s = Apply({"alias /a\n", "alias /b\n", "filelimit 3\n", "filelimit 5\n"});
    EXPECT_EQ(s.aliasPath, "/a");
    EXPECT_EQ(s.fileLimit, 3);
}

// A limit too large for its field is held at the field's largest value:
// wrapping could turn it into 0, which means no limit at all.
TEST(SrifSettingsTest, LimitsAreHeldToTheirFieldsAndBadValuesAreReported) {
    // The bare "filelimit" comes when that field is already set, so it is passed over and not
    // reported. Only the address, which lacks its node number, ends up in badLines.
    const SrifSettings s = Apply({"filelimit 256\n", "kbytelimit 65536\n",
                                  "timelimit 99999999999\n", "address 2:250\n", "filelimit\n"});
    EXPECT_EQ(s.fileLimit, 255);
    EXPECT_EQ(s.kbyteLimit, 65535);
    EXPECT_EQ(s.timeLimit, 65535);
    EXPECT_TRUE(s.ourAddrs.empty());
    EXPECT_EQ(s.badLines, (std::vector<std::string>{"address 2:250"}));

    const SrifSettings bad = Apply({"filelimit many\n", "timelimit -1\n"});
    EXPECT_FALSE(bad.fileLimit);
    EXPECT_FALSE(bad.timeLimit);
    EXPECT_EQ(bad.badLines.size(), 2u);
}

// The passwords file and the limits come from the configuration file: one
// that is not read whole ends the run.
TEST(SrifSettingsTest, AFileNotReadWholeIsAnError) {
    testing::TempDir dir;
    // The comment line takes 2 + 300 characters and a line end, so the passwords line starts at
    // byte 303, out of reach of a read that breaks off early.
    dir.Write("kavro.cfg", "; " + std::string(300, '-') + "\npasswords /etc/kavro/passwords\n");
    SrifSettings settings;
    testing::LogCapture log;
    InjectFault({"kavro.cfg", 200});
    const bool read = LoadSrifSettings(dir.Path("kavro.cfg"), settings);
    // Cleared before the checks, because the second load below reads the same file and has to
    // succeed.
    ClearFault();
    EXPECT_FALSE(read);
    EXPECT_EQ(log.Finish(), (std::vector<std::string>{"Error: Unable to read configuration file:",
                                                      "       " + dir.Path("kavro.cfg") + "."}));

    SrifSettings whole;
    EXPECT_TRUE(LoadSrifSettings(dir.Path("kavro.cfg"), whole));
    EXPECT_EQ(whole.passwordsPath, "/etc/kavro/passwords");
}

}  // namespace
}  // namespace kavro::srif
