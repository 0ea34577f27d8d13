// The one loop over a host folder: every entry once, "." and ".." left out,
// however many reads the folder takes, and a folder that cannot be read told
// from one that ended.
#include "platform/folder_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "harness.h"

namespace kavro {
namespace {

using testing::TempDir;

std::vector<std::string> Listed(const std::string& hostDir, int& error) {
    std::vector<std::string> names;
    FolderReader folder(hostDir);
    while (const dirent* entry = folder.Next()) names.emplace_back(entry->d_name);
    error = folder.error();
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FolderReaderTest, EveryEntryOnceWhateverTheFolderSize) {
    // Long names: 3000 of them fill several of the reader's reads.
    for (const int count : {0, 1, 3000}) {
        SCOPED_TRACE(count);
        TempDir dir;
        dir.MakeDir("f");
        std::vector<std::string> written;
        for (int i = 0; i < count; ++i) {
            std::string name = "entry-" + std::to_string(i) + std::string(40, 'x');
            if (i % 3 == 0) {
                dir.MakeDir("f/" + name);
            } else {
                dir.Write("f/" + name, "");
            }
            written.push_back(std::move(name));
        }
        std::sort(written.begin(), written.end());
        int error = -1;
        EXPECT_EQ(Listed(dir.Path("f"), error), written);
        EXPECT_EQ(error, 0);
    }
}

TEST(FolderReaderTest, AFolderThatCannotBeOpenedSaysWhy) {
    TempDir dir;
    dir.Write("file", "x");
    struct Case {
        std::string path;
        int error;
    };
    const Case cases[] = {{dir.Path("none"), ENOENT}, {dir.Path("file"), ENOTDIR}};
    for (const Case& c : cases) {
        FolderReader folder(c.path);
        EXPECT_FALSE(folder.IsOpen()) << c.path;
        EXPECT_EQ(folder.Next(), nullptr) << c.path;
        EXPECT_EQ(folder.error(), c.error) << c.path;
    }
}

}  // namespace
}  // namespace kavro
