// Catalogues read whole against catalogues read where needed: on random
// FILES.DAT and FILES.DMP pairs, damaged at random (cut short, positions and
// lengths past the end, record sizes of 0), every record must give the same
// description, whichever of the two files is read whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "formats/catalogue.h"
#include "harness.h"
#include "request/area_catalogue.h"

namespace kavro {
namespace {

using formats::CatalogueFiles;

// The description of every record and of a few past the last.
std::vector<std::optional<std::string>> Descriptions(std::size_t datSize, std::size_t wholeLimit) {
    AreaCatalogue cat{};
    OpenCatalogue(cat, "C:\\FILES.BBS", wholeLimit);
    std::vector<std::optional<std::string>> out;
    for (std::uint32_t n = 0; n < datSize / 16 + 4; ++n) {
        out.push_back(ReadDescription(cat, static_cast<std::uint16_t>(n)));
    }
    CloseCatalogue(cat);
    return out;
}

TEST(CatalogueWhole, SameDescriptionsAsReadingWhereNeeded) {
    testing::TempDir dir;
    setenv("KAVRO_DRIVE_C", dir.root().c_str(), 1);
    std::mt19937 rng(9);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 200; ++round) {
        std::vector<std::optional<std::string>> texts;
        for (int i = pick(0, 12); i > 0; --i) {
            if (pick(0, 4) == 0) {
                texts.push_back(std::nullopt);
            } else {
                texts.push_back(
                    std::string(static_cast<std::size_t>(pick(1, 90)), 'a' + pick(0, 25)));
            }
        }
        auto files = CatalogueFiles(texts, static_cast<std::uint8_t>(pick(64, 120)));
        // Damage: cut either file, scribble over a few bytes, zero the record size.
        if (pick(0, 3) == 0)
            files.dat.resize(static_cast<std::size_t>(pick(0, int(files.dat.size()))));
        if (pick(0, 3) == 0)
            files.dmp.resize(static_cast<std::size_t>(pick(0, int(files.dmp.size()))));
        for (int i = pick(0, 3); i > 0 && !files.dat.empty(); --i) {
            files.dat[static_cast<std::size_t>(pick(0, int(files.dat.size()) - 1))] =
                static_cast<char>(pick(0, 255));
        }
        if (pick(0, 9) == 0 && files.dat.size() > 13) files.dat[13] = '\0';
        dir.Write("FILES.DAT", files.dat);
        dir.Write("FILES.DMP", files.dmp);

        const auto streamed = Descriptions(files.dat.size(), 0);
        ASSERT_EQ(Descriptions(files.dat.size(), kCatalogueWholeLimit), streamed) << round;
        // One file whole, the other read where needed.
        const std::size_t between = std::min(files.dat.size(), files.dmp.size());
        ASSERT_EQ(Descriptions(files.dat.size(), between), streamed) << round;
    }
    unsetenv("KAVRO_DRIVE_C");
}

}  // namespace
}  // namespace kavro
