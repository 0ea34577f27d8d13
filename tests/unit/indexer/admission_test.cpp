// Which areas every caller without a password may take files from: the
// lowest level a barricade file can give, and the area's own level.
#include "indexer/admission.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kavro::indexer {
namespace {

TEST(Admission, LowestBarricadeLevelReadsAsKavroDoes) {
    const struct {
        const char* what;
        std::string text;
        std::optional<Priv> lowest;
    } cases[] = {
        {"empty", "", std::nullopt},
        {"comments only", "; x TWIT\r\n% y TWIT\r\n\r\n", std::nullopt},
        {"entry without a level", "LONELY\r\n", std::nullopt},
        {"level starting a comment", "PASS ;TWIT\r\nPASS %TWIT\r\n", std::nullopt},
        {"the lowest of several", "A EXTRA\r\n!Bob twit\r\nB normal\r\n", -2},
        {"an unknown word or number gives SYSOP", "A 2\r\nB Privelage\r\n", 10},
        {"after Ctrl-Z nothing counts",
         "A EXTRA\r\n\x1A"
         "B TWIT\r\n",
         6},
        {"the rest of a line beyond 127 characters is a line of its own",
         "A " + std::string(125, 'X') + " B TWIT\r\n", -2},
        {"a NUL ends the text of its piece", std::string("A EXTRA\0 B TWIT\n", 16), 6},
    };
    for (const auto& c : cases) EXPECT_EQ(LowestBarricadeLevel(c.text), c.lowest) << c.what;
}

TEST(Admission, OpenToEveryCallerOnlyWhenNoneCanBeRefused) {
    IndexConfig cfg;
    cfg.priv = 2;  // NORMAL
    cfg.barricade = true;
    const AreaConfig plain{1, "/a", 2, "", 1};
    const AreaConfig higher{2, "/b", 3, "", 2};
    const AreaConfig barred{3, "/c", 2, "/c.bar", 3};
    EXPECT_TRUE(OpenToEveryCaller(cfg, plain, std::nullopt));
    EXPECT_FALSE(OpenToEveryCaller(cfg, higher, std::nullopt));
    EXPECT_TRUE(OpenToEveryCaller(cfg, barred, std::nullopt));  // no entry at all
    EXPECT_TRUE(OpenToEveryCaller(cfg, barred, Priv{2}));       // entries only raise or keep
    EXPECT_FALSE(OpenToEveryCaller(cfg, barred, Priv{1}));      // one caller would be refused
    EXPECT_FALSE(OpenToEveryCaller(cfg, higher, Priv{10}));     // a password may open it, not all
    cfg.barricade = false;  // KAVRO then never reads the barricade file
    EXPECT_TRUE(OpenToEveryCaller(cfg, barred, Priv{-2}));
}

}  // namespace
}  // namespace kavro::indexer
