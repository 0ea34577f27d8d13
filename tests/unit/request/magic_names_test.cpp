// Which file a magic path stands for: the path itself, or the newest regular
// file of its folder that its last component matches; and the reading of a
// "magic" line.
#include "request/magic_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "harness.h"

namespace kavro {
namespace {

using testing::TempDir;

class MagicPath : public ::testing::Test {
  protected:
    MagicPath() {
        dir.Write("lists/NODELIST.Z01", "a");
        dir.SetMtime("lists/NODELIST.Z01", 1000);
        dir.Write("lists/NODELIST.Z02", "b");
        dir.SetMtime("lists/NODELIST.Z02", 2000);
        dir.Write("lists/other.txt", "c");
        dir.SetMtime("lists/other.txt", 9000);
    }

    TempDir dir;
};

TEST_F(MagicPath, PatternsAndPlainPaths) {
    const std::string lists = dir.Path("lists");
    struct Case {
        std::string path;
        std::optional<std::string> target;
    };
    const Case cases[] = {
        {lists + "/NODELIST.Z??", lists + "/NODELIST.Z02"},
        {lists + "/nodelist.z0?", lists + "/NODELIST.Z02"},  // letters of either case
        {lists + "\\*", lists + "\\other.txt"},              // backslash as separator
        {lists + "/NODEDIFF.*", std::nullopt},
        {lists + "/NODELIST.Z01", lists + "/NODELIST.Z01"},  // no wildcard: itself
        {lists + "/MISSING.TXT", lists + "/MISSING.TXT"},    // found missing later
        {dir.Path("l?sts/NODELIST.Z01"), std::nullopt},      // wildcard in a folder
        {dir.Path("none/*"), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveMagicPath(c.path), c.target) << c.path;
}

TEST_F(MagicPath, IsMagicPatternLooksAtTheLastComponentOnly) {
    EXPECT_TRUE(IsMagicPattern("C:\\NODES\\NODELIST.Z??"));
    EXPECT_TRUE(IsMagicPattern("C:*.ZIP"));
    EXPECT_FALSE(IsMagicPattern("C:\\N?DES\\NODELIST.Z01"));
    EXPECT_FALSE(IsMagicPattern("/srv/nodes/NODELIST"));
}

// A pattern without a folder looks in the current folder and names its file
// bare, as the sysop wrote it.
TEST_F(MagicPath, BarePatternIsLookedForInTheCurrentFolder) {
    const std::filesystem::path before = std::filesystem::current_path();
    ASSERT_EQ(chdir(dir.Path("lists").c_str()), 0);
    const std::optional<std::string> target = ResolveMagicPath("NODELIST.Z??");
    std::filesystem::current_path(before);
    EXPECT_EQ(target, "NODELIST.Z02");
}

TEST(MagicLine, NameIsUpperCasedAndAPathIsNeeded) {
    Config cfg{};
    AddMagicName(cfg, "nodelist", "/srv/Nodes/NODELIST.Z??");
    AddMagicName(cfg, "FILES", std::nullopt);
    ASSERT_EQ(cfg.magicNames.size(), 1u);
    EXPECT_EQ(cfg.magicNames[0].name, "NODELIST");
    EXPECT_EQ(cfg.magicNames[0].path, "/srv/Nodes/NODELIST.Z??");  // case kept
}

}  // namespace
}  // namespace kavro
