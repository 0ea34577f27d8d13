/*
 * Runs lists of words through the real command line parser and compares the resulting record with
 * an expected one. Each table case starts from an empty record and sets only what its words should
 * change, so a setting touched by mistake shows up as a difference. The option scanner keeps its
 * position between calls, which is why every parse resets it first; the last test parses twice in
 * one process to hold that rule.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "getopt/getopt.h"
#include "run/command_line.h"

namespace kavro {
namespace {

// Parses the words (behind the program's own word) into a fresh record.
Config Parse(std::vector<std::string> words) {
    // argv[0] is the program's own word, which the parser does not treat as an option. It is
    // inserted before any pointer is taken, since growing the vector would leave earlier pointers
    // dangling.
    words.insert(words.begin(), "kavro");
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    // argv ends in a null pointer as in a real program start; the count passed below comes from
    // words and leaves it out.
    argv.push_back(nullptr);
    Config cfg{};
    ResetOptionScanner();
    // Success is expected for all words given here, unknown options and missing values included:
    // the parser passes over them.
    EXPECT_EQ(ParseCommandLine(static_cast<int>(words.size()), argv.data(), &cfg), 1);
    // The words end with this call, so the record returned must not point into them.
    return cfg;
}

// Compares the fields that the options set. A setting not named here goes unchecked in the whole
// table, so a new option needs its line.
void ExpectSameSettings(const Config& got, const Config& want) {
    EXPECT_EQ(got.reqAddr.zone, want.reqAddr.zone);
    EXPECT_EQ(got.reqAddr.net, want.reqAddr.net);
    EXPECT_EQ(got.reqAddr.node, want.reqAddr.node);
    EXPECT_EQ(got.reqAddr.point, want.reqAddr.point);
    EXPECT_EQ(got.baudRate, want.baudRate);
    EXPECT_EQ(got.secure, want.secure);
    EXPECT_EQ(got.cfgPath, want.cfgPath);
    EXPECT_EQ(got.extraPath, want.extraPath);
    EXPECT_EQ(got.logPath, want.logPath);
    EXPECT_EQ(got.sysopName, want.sysopName);
    EXPECT_EQ(got.reqListPath, want.reqListPath);
    EXPECT_EQ(got.rspListPath, want.rspListPath);
}

struct CommandLineCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> words;
    std::function<void(Config&)> expect;  // sets what differs from an empty record
};

class CommandLineTable : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTable, FillsTheRecord) {
    const CommandLineCase& c = GetParam();
    Config want{};
    c.expect(want);
    ExpectSameSettings(Parse(c.words), want);
}

// Speeds outside the 32-bit range are held at these limits, whatever the width of long on the
// host.
constexpr std::int32_t kMaxLong = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinLong = std::numeric_limits<std::int32_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTable,
    ::testing::Values(
        CommandLineCase{
            "MailerRun",
            {"-R", "c:\\fd\\in.req", "-T", "c:\\fd\\out.rsp", "-A", "2:250/1.7", "-B", "9600",
             "-XS", "-c", "kavro.cfg", "-L", "run.log", "-O", "Mixed_Case", "-f", "extra.txt"},
            [](Config& c) {
                // Paths are upper-cased, but the sysop's name keeps its case.
                c.reqListPath = "C:\\FD\\IN.REQ";
                c.rspListPath = "C:\\FD\\OUT.RSP";
                c.reqAddr = {2, 250, 1, 7};
                c.baudRate = 9600;
                c.secure = 1;
                c.cfgPath = "KAVRO.CFG";
                c.logPath = "RUN.LOG";
                c.sysopName = "Mixed_Case";
                c.extraPath = "EXTRA.TXT";
            }},
        CommandLineCase{"FirstPathWins",
                        {"-R", "a.req", "-r", "b.req", "-Cone", "-Ctwo", "-Ojoe", "-Oann"},
                        [](Config& c) {
                            // Option letters work in either case, so "-r" is a second "-R" and its
                            // b.req is dropped; "two" and "ann" go the same way.
                            c.reqListPath = "A.REQ";
                            c.cfgPath = "ONE";
                            c.sysopName = "joe";
                        }},
        CommandLineCase{"LaterNumbersOverwrite",
                        {"-A", "2:250/1.5", "-A", "3:100/2", "-B", "2400", "-B", "14400"},
                        [](Config& c) {
                            // The second address has no point, so the 5 of the first one stays;
                            // the other parts and the speed are overwritten.
                            c.reqAddr = {3, 100, 2, 5};
                            c.baudRate = 14400;
                        }},
        CommandLineCase{"ValueInTheOptionWord",
                        {"-rin.req", "/Tout.rsp"},
                        [](Config& c) {
                            // "/" starts an option just as "-" does.
                            c.reqListPath = "IN.REQ";
                            c.rspListPath = "OUT.RSP";
                        }},
        CommandLineCase{"OnlyLettersAreUpperCased",
                        {"-R", "\xe9t\xe9~_a.req"},
                        [](Config& c) { c.reqListPath = "\xe9T\xe9~_A.REQ"; }},
        CommandLineCase{"AddressWithoutPoint",
                        {"-A", "2:250/1"},
                        [](Config& c) {
                            c.reqAddr = {2, 250, 1, 0};
                        }},
        CommandLineCase{"AddressStopsAtFirstBadPart",
                        {"-A", "250/1"},
                        [](Config& c) {
                            // 250 is read as the zone; a ":" must follow, but "/" does, so reading
                            // stops and the 1 is never reached.
                            c.reqAddr = {250, 0, 0, 0};
                        }},
        CommandLineCase{"AddressKeepsUnreadParts",
                        {"-A", "1:2/3.4", "-A", "5:6/x.9"},
                        [](Config& c) {
                            // Zone 5 and net 6 are stored, then "x" is no number: node 3 and point
                            // 4 stay from the first address, and the ".9" is not read.
                            c.reqAddr = {5, 6, 3, 4};
                        }},
        CommandLineCase{"AddressPartsSkipBlanksAndTakeSigns",
                        {"-A", " 2: +250/ 1.-1"},
                        [](Config& c) {
                            // Blanks before a number are skipped and a sign is taken; -1 in 16
                            // bits is 65535.
                            c.reqAddr = {2, 250, 1, 65535};
                        }},
        CommandLineCase{"AddressSeparatorMustFollowDirectly",
                        {"-A", "2 :250/1"},
                        [](Config& c) {
                            // The blank stands where the ":" should be, so only the zone is read.
                            c.reqAddr = {2, 0, 0, 0};
                        }},
        CommandLineCase{"AddressPartsKeepLow16Bits",
                        {"-A", "65537:99999999999999999999/0.70000"},
                        [](Config& c) {
                            // 65537 - 65536 = 1 and 70000 - 65536 = 4464. The net is too large for
                            // any integer and ends up with all of its low 16 bits set, 65535.
                            c.reqAddr = {1, 65535, 0, 4464};
                        }},
        CommandLineCase{
            "SpeedLikeAtol", {"-B", " \t+19200bps"}, [](Config& c) { c.baudRate = 19200; }},
        CommandLineCase{"SpeedNegative", {"-B", "-300"}, [](Config& c) { c.baudRate = -300; }},
        CommandLineCase{
            "SpeedWithoutDigits", {"-B", "9600", "-B", "fast"}, [](Config& c) { c.baudRate = 0; }},
        CommandLineCase{"SpeedTooLargeIsHeld",
                        {"-B", "99999999999999999999999"},
                        [](Config& c) { c.baudRate = kMaxLong; }},
        CommandLineCase{
            "SpeedTooSmallIsHeld", {"-B", "-2147483649"}, [](Config& c) { c.baudRate = kMinLong; }},
        CommandLineCase{
            "SpeedLimitsExactly", {"-B", "2147483647"}, [](Config& c) { c.baudRate = kMaxLong; }},
        CommandLineCase{"SecureByUpperS", {"-XS"}, [](Config& c) { c.secure = 1; }},
        CommandLineCase{"LowerSLeavesSecure", {"-Xs"}, [](Config&) {}},
        CommandLineCase{"LowerSKeepsEarlierS", {"-XS", "-Xs"}, [](Config& c) { c.secure = 1; }},
        CommandLineCase{"LowerIKeepsEarlierS", {"-XS", "-Xi"}, [](Config& c) { c.secure = 1; }},
        CommandLineCase{
            "EmptyKindKeepsEarlierS", {"-XS", "-X", ""}, [](Config& c) { c.secure = 1; }},
        CommandLineCase{"LowerUClears", {"-XS", "-Xu"}, [](Config&) {}},
        CommandLineCase{"UpperIClears", {"-XSecure", "-xInsecure"}, [](Config&) {}},
        CommandLineCase{
            "NextWordIsTheValue", {"-R", "-T"}, [](Config& c) { c.reqListPath = "-T"; }},
        CommandLineCase{
            "MissingValueIsPassedOver", {"-R", "x", "-L"}, [](Config& c) { c.reqListPath = "X"; }},
        CommandLineCase{
            "UnknownLetterThenOption", {"-Zrx"}, [](Config& c) { c.reqListPath = "X"; }},
        CommandLineCase{"UnknownOptionsAreIgnored",
                        {"-Q", "-?", "-:", "-Rx"},
                        [](Config& c) { c.reqListPath = "X"; }},
        CommandLineCase{
            "DoubleDashEnds", {"-Ra", "--", "-Tb"}, [](Config& c) { c.reqListPath = "A"; }},
        CommandLineCase{"LoneDashEnds", {"-", "-Tb"}, [](Config&) {}},
        CommandLineCase{"OrdinaryWordEnds", {"in.req", "-Tb"}, [](Config&) {}}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) {
        return std::string(info.param.name);
    });

// A second run in the same process must not pick up where the first stopped.
TEST(CommandLine, ScannerRestartsForEveryParse) {
    // This parse stops at the ordinary word, leaving the scanner at index 2.
    ExpectSameSettings(Parse({"-Ra", "in.req"}), [] {
        Config c{};
        c.reqListPath = "A";
        return c;
    }());
    // Only two words this time: a scanner still at index 2 would find nothing left and miss "-Tb".
    // The expected record also has no request list, so nothing of the first run may remain.
    ExpectSameSettings(Parse({"-Tb"}), [] {
        Config c{};
        c.rspListPath = "B";
        return c;
    }());
}

}  // namespace
}  // namespace kavro
