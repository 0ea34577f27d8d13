// Which entries of a folder are files the configuration names: by what they
// are, not by how a path spells them.
#include "indexer/configured_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "harness.h"

namespace kavro::indexer {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Entry name to what the configuration makes of it.
std::map<std::string, std::string> Found(const ConfiguredFiles& configured,
                                         const std::string& folder) {
    std::vector<DirEntry> listing;
    std::string err;
    EXPECT_TRUE(ListDirectory(folder, listing, err)) << err;
    std::map<std::string, std::string> out;
    for (const ConfiguredEntry& e : ConfiguredFilesIn(configured, folder, listing)) {
        out[e.name] = e.file->what;
    }
    return out;
}

// A file that only shares a configured file's name is an area's file like
// any other; the file itself, a second name of it and a link to it are not.
TEST(ConfiguredFiles, TheSameFileByAnyNameAndNoOtherFile) {
    TempDir dir;
    dir.Write("etc/pw.lst", "the passwords");
    dir.Write("etc/kavro.log", "the log");
    dir.Write("area/pw.lst", "a public file of the same name");
    dir.Write("area/FILES.LST", "the file list, served through magic");
    dir.Write("plain/kavro.log", "another public file of the log's name");
    ASSERT_EQ(symlink(dir.Path("etc/kavro.log").c_str(), dir.Path("area/log.txt").c_str()), 0);
    IndexConfig cfg;
    cfg.path = dir.Path("etc/kavro.cfg");
    dir.Write("etc/kavro.cfg", "passwords " + dir.Path("etc/pw.lst") + "\nlog " +
                                   dir.Path("etc/KAVRO.LOG") + "\nfilelist " +
                                   dir.Path("area/files.lst") + "\n");

    ConfiguredFiles configured = FindConfiguredFiles(cfg, "");
    ASSERT_EQ(configured.files.size(), 4u);  // the configuration file too
    EXPECT_FALSE(configured.anyWithSeveralNames);
    const std::string log = "named by the configuration's \"log\" line";
    EXPECT_EQ(
        Found(configured, dir.Path("area")),
        (std::map<std::string, std::string>{
            {"FILES.LST", "named by the configuration's \"filelist\" line"}, {"log.txt", log}}));
    EXPECT_TRUE(Found(configured, dir.Path("plain")).empty());

    // A second name: every entry is then looked at.
    fs::create_hard_link(dir.Path("etc/pw.lst"), dir.Path("plain/backup.txt"));
    configured = FindConfiguredFiles(cfg, "");
    EXPECT_TRUE(configured.anyWithSeveralNames);
    EXPECT_EQ(Found(configured, dir.Path("plain")),
              (std::map<std::string, std::string>{
                  {"backup.txt", "named by the configuration's \"passwords\" line"}}));
}

}  // namespace
}  // namespace kavro::indexer
