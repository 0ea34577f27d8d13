/*
 * Drives the option scanner over made-up command lines and checks what it returns together with
 * the globals it leaves behind. The table cases go through Scan, which records one Step per getopt
 * call until -1, and the parameterised test compares those steps and the final optind with the
 * expected ones. The remaining tests call getopt directly to look at state between calls. That
 * state (optind, clusterPos, optarg, optopt) outlives a scan, so every scan here starts with
 * ResetOptionScanner.
 */
#include "getopt/getopt.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kavro {
namespace {

// A colon marks the letter before it as taking a value. Upper and lower case are listed separately
// because the scanner returns the letter as it was typed. Z and Q are absent, which makes them the
// unknown letters of these tests.
constexpr const char* kMailerOptions = "A:a:B:b:C:c:F:f:L:l:O:o:R:r:T:t:X:x:";

// One result of the scanner: what it returned, the value it handed over
// (absent for null) and the character it examined.
struct Step {
    int result;
    std::optional<std::string> value;
    // In an expected step, 0 means the character is not compared; the final -1 steps use it.
    int examined;
};

struct ScanCase {
    const char* name;
    std::vector<std::string> words;  // behind the program's own word
    const char* optstring;
    std::vector<Step> steps;  // up to and including the final -1
    // Counted with the program's word at index 0, so a single consumed word gives 2.
    int finalOptind;
};

// Runs the scanner over the words until it returns -1 (or far too often).
std::vector<Step> Scan(std::vector<std::string> words, const char* optstring, int& finalOptind) {
    // The program's word goes in before any pointer is taken, because inserting may move the
    // strings and leave earlier pointers dangling.
    words.insert(words.begin(), "kavro");
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    // A null pointer closes the vector as in main's argv; argc does not count it.
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    ResetOptionScanner();
    std::vector<Step> steps;
    // A scanner that never returned -1 would leave 20 steps and fail the size comparison instead
    // of hanging the test.
    for (int guard = 0; guard < 20; ++guard) {
        const int r = getopt(argc, argv.data(), optstring);
        Step step{r, std::nullopt, optopt};
        // After '?' optarg may still hold the previous option's value, so it is recorded only for
        // a recognised option.
        if (r != -1 && r != '?' && optarg != nullptr) step.value = optarg;
        steps.push_back(step);
        if (r == -1) break;
    }
    finalOptind = optind;
    return steps;
}

class GetoptTable : public ::testing::TestWithParam<ScanCase> {};

TEST_P(GetoptTable, ScansAsTheMailerWritesIt) {
    const ScanCase& c = GetParam();
    int finalOptind = 0;
    const std::vector<Step> steps = Scan(c.words, c.optstring, finalOptind);
    // The loop below indexes both vectors, so unequal lengths have to end the test first.
    ASSERT_EQ(steps.size(), c.steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(steps[i].result, c.steps[i].result);
        EXPECT_EQ(steps[i].value, c.steps[i].value);
        if (c.steps[i].examined != 0) {
            EXPECT_EQ(steps[i].examined, c.steps[i].examined);
        }
    }
    EXPECT_EQ(finalOptind, c.finalOptind);
}

const std::optional<std::string> kNone;

// In "-Zrx" the unknown Z yields '?', yet the scan stays in the word and takes r with value "x". A
// lone "-" leaves optind at 1, while "--" is consumed and leaves 2. In "//" the second slash is
// examined as an option letter, so the scan carries on with the next word.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetoptTable,
    ::testing::Values(
        ScanCase{"ValueInSameWord",
                 {"-rin.req"},
                 kMailerOptions,
                 {{'r', "in.req", 'r'}, {-1, kNone, 0}},
                 2},
        ScanCase{"SlashIntroducesOptions",
                 {"/Tout.rsp", "/c", "k.cfg"},
                 kMailerOptions,
                 {{'T', "out.rsp", 'T'}, {'c', "k.cfg", 'c'}, {-1, kNone, 0}},
                 4},
        ScanCase{"NextWordIsValueWhateverItBegins",
                 {"-R", "-T", "x"},
                 kMailerOptions,
                 {{'R', "-T", 'R'}, {-1, kNone, 0}},
                 3},
        ScanCase{"UnknownLetterThenValueOption",
                 {"-Zrx"},
                 kMailerOptions,
                 {{'?', kNone, 'Z'}, {'r', "x", 'r'}, {-1, kNone, 0}},
                 2},
        ScanCase{"DoubleDashEndsAndIsConsumed", {"--", "-Rx"}, kMailerOptions, {{-1, kNone, 0}}, 2},
        ScanCase{"LoneDashEndsAndStays", {"-", "-Rx"}, kMailerOptions, {{-1, kNone, 0}}, 1},
        ScanCase{"LoneSlashEndsAndStays", {"/", "-Rx"}, kMailerOptions, {{-1, kNone, 0}}, 1},
        ScanCase{"OrdinaryWordEndsTheScan",
                 {"-Ba", "in.req", "-Rx"},
                 kMailerOptions,
                 {{'B', "a", 'B'}, {-1, kNone, 0}},
                 2},
        ScanCase{"DoubleSlashIsAnOptionWord",
                 {"//", "-Rx"},
                 kMailerOptions,
                 {{'?', kNone, '/'}, {'R', "x", 'R'}, {-1, kNone, 0}},
                 3},
        ScanCase{"MissingValueConsumesTheWord",
                 {"-Rx", "-L"},
                 kMailerOptions,
                 {{'R', "x", 'R'}, {'?', kNone, 'L'}, {-1, kNone, 0}},
                 3},
        ScanCase{
            "ColonIsNeverAnOption", {"-:"}, kMailerOptions, {{'?', kNone, ':'}, {-1, kNone, 0}}, 2},
        ScanCase{"ClusterOfPlainOptions",
                 {"-ab", "-c"},
                 "abc",
                 {{'a', kNone, 'a'}, {'b', kNone, 'b'}, {'c', kNone, 'c'}, {-1, kNone, 0}},
                 3},
        ScanCase{"PlainOptionThenValueInCluster",
                 {"-abvalue"},
                 "ab:",
                 {{'a', kNone, 'a'}, {'b', "value", 'b'}, {-1, kNone, 0}},
                 2},
        ScanCase{"UnknownLetterEndsCluster",
                 {"-aZ", "-a"},
                 "a",
                 {{'a', kNone, 'a'}, {'?', kNone, 'Z'}, {'a', kNone, 'a'}, {-1, kNone, 0}},
                 3},
        ScanCase{"NoWordsAtAll", {}, kMailerOptions, {{-1, kNone, 0}}, 1}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

TEST(Getopt, UnknownOptionLeavesTheLastValue) {
    std::string prog = "kavro", a = "-Rin", b = "-Q";
    char* argv[] = {prog.data(), a.data(), b.data(), nullptr};
    ResetOptionScanner();
    ASSERT_EQ(getopt(3, argv, kMailerOptions), 'R');
    const char* value = optarg;
    EXPECT_EQ(getopt(3, argv, kMailerOptions), '?');
    // Both sides are char pointers, so this compares addresses: optarg still points at the same
    // place, not merely at equal text.
    EXPECT_EQ(optarg, value);
    EXPECT_EQ(getopt(3, argv, kMailerOptions), -1);
}

TEST(Getopt, ResetStartsAFreshScan) {
    std::string prog = "kavro", a = "-ab";
    char* argv[] = {prog.data(), a.data(), nullptr};
    ResetOptionScanner();
    ASSERT_EQ(getopt(2, argv, "ab"), 'a');  // stops inside the cluster
    ResetOptionScanner();
    EXPECT_EQ(optind, 1);
    EXPECT_EQ(clusterPos, 1);
    EXPECT_EQ(optarg, nullptr);
    EXPECT_EQ(optopt, 0);
    // Getting 'a' again, not 'b', shows that the position inside the cluster was reset along with
    // the word index.
    EXPECT_EQ(getopt(2, argv, "ab"), 'a');
    EXPECT_EQ(getopt(2, argv, "ab"), 'b');
    EXPECT_EQ(getopt(2, argv, "ab"), -1);
}

// A single word longer than the 16-bit letter position can count must end
// the scan of that word instead of wrapping around.
TEST(Getopt, EndlessClusterOfUnknownLettersEnds) {
    std::string prog = "kavro";
    std::string word = "-" + std::string(40000, 'Z');
    char* argv[] = {prog.data(), word.data(), nullptr};
    ResetOptionScanner();
    // The limit of 40000 calls stops the loop if the position wraps and the scan never ends.
    int calls = 0;
    while (getopt(2, argv, kMailerOptions) != -1 && calls < 40000) ++calls;
    EXPECT_EQ(calls, 32767);  // letter positions 1 to 32767
    // The word counts as consumed although its last 7233 letters were not examined.
    EXPECT_EQ(optind, 2);
}

}  // namespace
}  // namespace kavro
