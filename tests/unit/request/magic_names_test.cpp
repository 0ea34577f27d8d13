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
#include "memory_host_files.h"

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

// The pick over host files in memory: the newest file that can be sent,
// passing over a name with a blank or a backslash and a case twin that the
// name's DOS form leads away from; the folder is asked for once, and only
// the names the pattern matches come back.
TEST(MagicPick, TheNewestFileThatCanBeSentIsTaken) {
    testing::MemoryHostFiles files;
    files.AddPath("N:\\", "/n");
    const char* names[] = {"NODELIST.Z07",      "NODELIST.Z09",  "nodelist.z09",
                           "NODELIST.Z08 copy", "NODELIST.Z\\A", "README.TXT"};
    std::int64_t mtime = 1000;
    for (const char* name : names) files.AddFolderFile("/n", name, mtime += 1000);
    files.AddPath("N:\\NODELIST.Z07", "/n/NODELIST.Z07");
    files.AddPath("N:\\NODELIST.Z09", "/n/NODELIST.Z09");  // not nodelist.z09
    EXPECT_EQ(ResolveMagicPath(files, "N:\\NODELIST.Z??"), "N:\\NODELIST.Z09");
    EXPECT_EQ(files.asked,
              (std::vector<std::string>{"folder N:\\", "list /n", "map N:\\NODELIST.Z09",
                                        "map N:\\NODELIST.Z09"}));
}

// The names of one folder: listed at most once a run however many patterns
// ask, so a file that comes meanwhile is not seen by the run; a fresh look
// outside a run sees it.
TEST_F(MagicPath, AFolderIsListedOnceARun) {
    RunFiles run;
    const std::string lists = dir.Path("lists");
    EXPECT_EQ(ResolveMagicPath(run, lists + "/NODELIST.Z??"), lists + "/NODELIST.Z02");
    dir.Write("lists/NODELIST.Z03", "c");
    dir.SetMtime("lists/NODELIST.Z03", 3000);
    EXPECT_NE(run.maps().KnownFolder(lists), nullptr);
    EXPECT_EQ(ResolveMagicPath(run, lists + "/NODELIST.Z0?"), lists + "/NODELIST.Z02");
    EXPECT_EQ(ResolveMagicPath(lists + "/NODELIST.Z0?"), lists + "/NODELIST.Z03");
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
