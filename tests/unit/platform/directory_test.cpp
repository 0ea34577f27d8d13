// Host directory listing and files replaced whole: staged beside the old
// file, renamed over it, or removed without a trace.
#include "platform/directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"

namespace kavro {
namespace {

using testing::TempDir;

TEST(ListDirectory, KindsOfEntries) {
    TempDir dir;
    dir.Write("d/FILE", "f");
    dir.MakeDir("d/SUB");
    ASSERT_EQ(symlink("FILE", dir.Path("d/TOFILE").c_str()), 0);
    ASSERT_EQ(symlink("SUB", dir.Path("d/TOSUB").c_str()), 0);
    ASSERT_EQ(symlink("NONE", dir.Path("d/BROKEN").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.Path("d/PIPE").c_str(), 0600), 0);

    std::vector<DirEntry> entries;
    std::string err;
    ASSERT_TRUE(ListDirectory(dir.Path("d"), entries, err)) << err;
    std::vector<std::pair<std::string, bool>> seen;
    for (const DirEntry& e : entries) seen.emplace_back(e.name, e.kind == EntryKind::Regular);
    std::sort(seen.begin(), seen.end());
    const std::vector<std::pair<std::string, bool>> expected = {
        {"BROKEN", false}, {"FILE", true},   {"PIPE", false},
        {"SUB", false},    {"TOFILE", true}, {"TOSUB", false}};
    EXPECT_EQ(seen, expected);

    EXPECT_FALSE(ListDirectory(dir.Path("none"), entries, err));
    EXPECT_NE(err.find("none"), std::string::npos);
}

TEST(ReplaceFile, StagedFilesAppearOnlyWhenCommitted) {
    TempDir dir;
    dir.Write("A.DAT", "old a");
    StagedFile a, b;
    std::string err;
    ASSERT_TRUE(StageFile(dir.Path("A.DAT"), "new a", a, err)) << err;
    ASSERT_TRUE(StageFile(dir.Path("B.DAT"), "new b", b, err)) << err;
    EXPECT_EQ(dir.Read("A.DAT"), "old a");
    EXPECT_FALSE(dir.Exists("B.DAT"));

    ASSERT_TRUE(CommitFile(a, err)) << err;
    EXPECT_EQ(dir.Read("A.DAT"), "new a");
    DiscardFile(b);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"A.DAT"});
}

TEST(ReplaceFile, FailedStagingLeavesTheOldFileAndNoTrace) {
    TempDir dir;
    dir.Write("A.DAT", "old");
    // The staging name is taken by a folder: the new file cannot be made.
    dir.MakeDir("A.DAT.new" + std::to_string(getpid()));
    StagedFile staged;
    std::string err;
    EXPECT_FALSE(StageFile(dir.Path("A.DAT"), "new", staged, err));
    EXPECT_NE(err.find("A.DAT.new"), std::string::npos) << err;
    EXPECT_EQ(dir.Read("A.DAT"), "old");

    // A folder in the target's place: the rename fails, the staged file goes.
    dir.MakeDir("B.DAT/inside");
    EXPECT_FALSE(ReplaceFile(dir.Path("B.DAT"), "new", err));
    EXPECT_NE(err.find("B.DAT"), std::string::npos) << err;
    EXPECT_FALSE(dir.Exists("B.DAT.new" + std::to_string(getpid())));
}

TEST(ReplaceFile, NewFileIsReadableByOthers) {
    TempDir dir;
    std::string err;
    const mode_t old = umask(022);
    ASSERT_TRUE(ReplaceFile(dir.Path("A.DAT"), "a", err)) << err;
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(dir.Path("A.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(EnsureDirectory, MakesOrAcceptsAFolderOnly) {
    TempDir dir;
    std::string err;
    EXPECT_TRUE(EnsureDirectory(dir.Path("NEW"), err)) << err;
    EXPECT_TRUE(EnsureDirectory(dir.Path("NEW"), err)) << err;
    dir.Write("FILE", "");
    EXPECT_FALSE(EnsureDirectory(dir.Path("FILE"), err));
}

}  // namespace
}  // namespace kavro
