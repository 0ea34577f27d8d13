// Host directory listing and files replaced whole: staged beside the old
// file, renamed over it, or removed without a trace.
#include "platform/directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

namespace kavro {
namespace {

using testing::TempDir;

// A file staged and committed at once, as kavro-index replaces each file.
bool ReplaceFile(const std::string& hostPath, std::string_view bytes, std::string& err) {
    StagedFile staged;
    return StageFile(hostPath, bytes, staged, err) && CommitFile(staged, err);
}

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

// Each kind of entry gives its own reason, and a FIFO without a writer is
// refused at once instead of holding the reader.
TEST(ReadWholeFile, ResultAndReasonPerKindOfEntry) {
    TempDir dir;
    dir.Write("FILE", "bytes");
    dir.MakeDir("FOLDER");
    ASSERT_EQ(mkfifo(dir.Path("FIFO").c_str(), 0600), 0);
    ASSERT_EQ(symlink("NOWHERE", dir.Path("DANGLING").c_str()), 0);
    const struct {
        std::string path;
        ReadResult result;
        std::string err;  // empty: none expected
    } cases[] = {
        {dir.Path("FILE"), ReadResult::Ok, ""},
        {dir.Path("NONE"), ReadResult::Missing, dir.Path("NONE") + ": No such file or directory"},
        {dir.Path("DANGLING"), ReadResult::Missing,
         dir.Path("DANGLING") + ": No such file or directory"},
        {dir.Path("FILE/X"), ReadResult::Failed, dir.Path("FILE/X") + ": Not a directory"},
        {dir.Path("FOLDER"), ReadResult::Failed, dir.Path("FOLDER") + ": Is a directory"},
        {dir.Path("FIFO"), ReadResult::Failed, dir.Path("FIFO") + ": not a regular file (a FIFO)"},
        {"/dev/null", ReadResult::Failed, "/dev/null: not a regular file (a device)"},
    };
    for (const auto& c : cases) {
        std::string out, err;
        EXPECT_EQ(ReadWholeFile(c.path, out, err), c.result) << c.path;
        EXPECT_EQ(err, c.err) << c.path;
        EXPECT_EQ(out, c.result == ReadResult::Ok ? "bytes" : "") << c.path;
    }
}

// A file kept before a group of commits is put back when a later one fails;
// a target that was new is removed again.
TEST(ReplaceFile, OldFilesArePutBackAfterAFailedCommit) {
    TempDir dir;
    dir.Write("A.DAT", "old a");
    ASSERT_EQ(symlink("A.DAT", dir.Path("L.DAT").c_str()), 0);
    std::vector<StagedFile> staged(3);
    std::string err;
    ASSERT_TRUE(StageFile(dir.Path("A.DAT"), "new a", staged[0], err)) << err;
    ASSERT_TRUE(StageFile(dir.Path("B.DAT"), "new b", staged[1], err)) << err;
    ASSERT_TRUE(StageFile(dir.Path("L.DAT"), "new l", staged[2], err)) << err;
    for (StagedFile& s : staged) ASSERT_TRUE(KeepOldFile(s, err)) << err;
    EXPECT_TRUE(staged[1].old.empty());
    for (StagedFile& s : staged) ASSERT_TRUE(CommitFile(s, err)) << err;
    EXPECT_EQ(dir.Read("A.DAT"), "new a");
    EXPECT_EQ(dir.Read("L.DAT"), "new l");
    for (StagedFile& s : staged) ASSERT_TRUE(PutBackOldFile(s, err)) << err;
    EXPECT_EQ(dir.Read("A.DAT"), "old a");
    EXPECT_FALSE(dir.Exists("B.DAT"));
    struct stat st;
    ASSERT_EQ(lstat(dir.Path("L.DAT").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));  // the link itself came back
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"A.DAT", "L.DAT"}));
}

// Scratch names of runs that have ended are removed; a live run's, another
// target's and other names stay.
TEST(ReplaceFile, StaleScratchOfEndedRunsIsRemoved) {
    TempDir dir;
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
    const std::string live = std::to_string(getppid());
    for (const std::string& name :
         std::vector<std::string>{"A.DAT", "A.DAT.new" + dead, "A.DAT.old" + dead,
                                  "A.DAT.new999999999", "A.DAT.new" + live, "A.DAT.newer",
                                  "A.DAT.new12x", "B.DAT.new" + dead, "XA.DAT.new" + dead}) {
        dir.Write(name, "x");
    }
    RemoveStaleScratch(dir.Path("A.DAT"));
    std::vector<std::string> left = {"A.DAT",       "A.DAT.new" + live, "A.DAT.new12x",
                                     "A.DAT.newer", "B.DAT.new" + dead, "XA.DAT.new" + dead};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(dir.List(), left);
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
