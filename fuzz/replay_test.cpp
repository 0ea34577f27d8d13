// Replays every saved input of every fuzz target through the same entry
// functions the fuzzers call: the seeds in corpus/<target>/ and the inputs
// that once found a fault in regressions/<target>/. A fault shows as a
// sanitizer report or an abort of this program; a passing input returns 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "targets/targets.h"

namespace kavro::fuzz {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> SavedInputs(const fs::path& dir) {
    std::vector<fs::path> files;
    if (!fs::is_directory(dir)) return files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Names a target in the test's name rather than its bytes.
void PrintTo(const FuzzTarget& target, std::ostream* os) {
    *os << target.name;
}

namespace {

class SavedInputsTest : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(SavedInputsTest, EveryInputPasses) {
    const FuzzTarget& target = GetParam();
    const fs::path root(KAVRO_FUZZ_DIR);
    std::size_t seeds = 0;
    for (const char* kind : {"corpus", "regressions"}) {
        for (const fs::path& file : SavedInputs(root / kind / target.name)) {
            SCOPED_TRACE(file.string());
            const std::string bytes = ReadAll(file);
            EXPECT_EQ(
                target.fuzzOne(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                0);
            if (std::string_view(kind) == "corpus") ++seeds;
        }
    }
    // Every target is fuzzed from seeds that reach past its first checks.
    EXPECT_GT(seeds, 0u) << "no seeds for " << target.name;
}

INSTANTIATE_TEST_SUITE_P(Targets, SavedInputsTest,
                         ::testing::ValuesIn(FuzzTargets().begin(), FuzzTargets().end()),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kavro::fuzz
