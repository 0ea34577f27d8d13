// Building the file base in a scratch folder: a rename that fails after
// others succeeded puts those back, so a reader sees the old base whole.
#include "indexer/file_base.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "fault_injection.h"
#include "harness.h"
#include "platform/directory.h"

namespace kavro::indexer {
namespace {

using testing::TempDir;

// Takes a snapshot of a folder as path and contents, so two states can be compared with ==.
// Folders are not recorded: one that is left behind empty makes no difference.
std::map<std::string, std::string> Files(const TempDir& dir, const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path(folder))) {
        if (e.is_regular_file()) {
            // Cuts off the root and the slash after it, which leaves a name like base/FILES.TXT,
            // the form that dir.Read takes.
            const std::string rel = e.path().string().substr(dir.root().size() + 1);
            files[rel] = dir.Read(rel);
        }
    }
    return files;
}

// Holds the fault for one scope. A failed ASSERT returns from the middle of the loop below, and
// the destructor still withdraws the fault, so later builds and tests do not meet it.
struct FailingCommits {
    explicit FailingCommits(const std::string& name) { FailCommitsOnto(name); }
    ~FailingCommits() { FailCommitsOnto(""); }
};

TEST(FileBase, AFailedRenamePutsBackTheFilesReplacedBeforeIt) {
    TempDir dir;
    dir.Write("files/a/ONE.ZIP", "1");
    dir.Write("files/b/TWO.ZIP", "2");
    dir.MakeDir("base/cat");
    IndexConfig cfg;
    // The configuration is filled in by hand and this file is never written.
    cfg.path = dir.Path("KAVRO.CFG");
    cfg.indexPath = dir.Path("base/MAXFILES.IDX");
    cfg.areasPath = dir.Path("base/AREA.DAT");
    cfg.catalogues = dir.Path("base/cat");
    cfg.fileList = dir.Path("base/FILES.TXT");
    cfg.areas = {{0, dir.Path("files/a"), 0, "", 1}, {1, dir.Path("files/b"), 0, "", 2}};
    BuildReport report;
    ASSERT_TRUE(BuildFileBase(cfg, report)) << report.errors[0];
    EXPECT_EQ(report.state, BaseState::Replaced);
    const auto before = Files(dir, "base");

    // A third area and a new file: every output changes.
    dir.Write("files/a/NEW.ZIP", "new");
    dir.Write("files/c/THREE.ZIP", "3");
    cfg.areas.push_back({2, dir.Path("files/c"), 0, "", 3});
    // Each round makes a different output's rename fail, so the putting back is tried from
    // different points of the replacement.
    for (const char* failing : {"MAXFILES.IDX", "FILES.TXT", "AREA.DAT"}) {
        const FailingCommits fault(failing);
        ASSERT_FALSE(BuildFileBase(cfg, report)) << failing;
        EXPECT_EQ(report.state, BaseState::PutBack) << failing;
        EXPECT_TRUE(report.hadBase);
        // The same report serves each round, so exactly one error also shows that a build does not
        // keep the errors of the build before.
        ASSERT_EQ(report.errors.size(), 1u) << failing;
        EXPECT_EQ(report.errors[0],
                  "cannot replace " + dir.Path("base/") + failing + ": Operation not permitted");
        EXPECT_EQ(Files(dir, "base"), before) << failing;  // no scratch file either
        EXPECT_FALSE(dir.Exists("base/cat/00002/FILES.DAT")) << failing;
    }
    // The same configuration succeeds once the fault is gone, and the base then differs from the
    // snapshot; without that, the equal snapshots in the loop would prove nothing.
    ASSERT_TRUE(BuildFileBase(cfg, report)) << report.errors[0];
    EXPECT_NE(Files(dir, "base"), before);
}

}  // namespace
}  // namespace kavro::indexer
