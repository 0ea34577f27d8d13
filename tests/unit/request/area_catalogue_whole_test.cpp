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

// Catalogues of many blocks, read where needed a block at a time: records
// and descriptions that run over a block's end, descriptions longer than a
// block, records asked for in any order (the kept block now fits, now not),
// the files cut short. Every description must be the one that reading the
// files whole gives.
TEST(CatalogueWhole, BlocksReadWhereNeededGiveTheWholeFilesDescriptions) {
    testing::TempDir dir;
    setenv("KAVRO_DRIVE_C", dir.root().c_str(), 1);
    std::mt19937 rng(18);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 40; ++round) {
        std::vector<std::optional<std::string>> texts;
        for (int i = pick(1, 400); i > 0; --i) {
            const int kind = pick(0, 9);
            if (kind == 0) {
                texts.push_back(std::nullopt);
            } else {
                const int size = kind == 1 ? pick(4000, 9000) : pick(1, 200);
                texts.push_back(std::string(static_cast<std::size_t>(size), 'a' + pick(0, 25)));
            }
        }
        auto files = CatalogueFiles(texts, static_cast<std::uint8_t>(pick(46, 255)));
        if (pick(0, 2) == 0)
            files.dat.resize(static_cast<std::size_t>(pick(0, int(files.dat.size()))));
        if (pick(0, 2) == 0)
            files.dmp.resize(static_cast<std::size_t>(pick(0, int(files.dmp.size()))));
        dir.Write("FILES.DAT", files.dat);
        dir.Write("FILES.DMP", files.dmp);

        std::vector<std::uint16_t> order(texts.size() + 3);
        for (std::size_t n = 0; n < order.size(); ++n) order[n] = static_cast<std::uint16_t>(n);
        std::shuffle(order.begin(), order.end(), rng);
        // Runs of neighbours as well, as the candidates of one area come.
        std::sort(order.begin(), order.begin() + static_cast<long>(order.size() / 2));

        AreaCatalogue whole{};
        AreaCatalogue blocks{};
        OpenCatalogue(whole, "C:\\FILES.BBS", kCatalogueWholeLimit);
        OpenCatalogue(blocks, "C:\\FILES.BBS", 0);
        ASSERT_EQ(whole.dat.whole, static_cast<bool>(whole.dat)) << round;
        ASSERT_FALSE(blocks.dat.whole);
        for (const std::uint16_t n : order) {
            ASSERT_EQ(ReadDescription(blocks, n), ReadDescription(whole, n))
                << "round " << round << " record " << n;
        }
        CloseCatalogue(whole);
        CloseCatalogue(blocks);
    }
    unsetenv("KAVRO_DRIVE_C");
}

}  // namespace
}  // namespace kavro
