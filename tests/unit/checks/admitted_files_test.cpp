// The limits' record of the files admitted so far: a file is one file by its
// device, inode and name, however the table was sized and however the host
// numbers its inodes.
#include "checks/admitted_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kavro {
namespace {

struct File {
    std::uint64_t device;
    std::uint64_t inode;
    std::string name;
};

// Inode numbers as ext4 hands them out to the files of many folders: runs of
// neighbours, each run starting at a multiple of a block group's inodes, so
// that the numbers of different runs agree in all their low bits.
std::vector<File> FilesInBlockGroups(std::size_t groups, std::size_t perGroup) {
    constexpr std::uint64_t kInodesPerGroup = 8192;
    std::vector<File> files;
    for (std::size_t g = 0; g < groups; ++g) {
        for (std::size_t i = 0; i < perGroup; ++i) {
            const std::uint64_t inode = 8 * g * kInodesPerGroup + 12 + i;
            files.push_back({2049, inode, "F" + std::to_string(files.size()) + ".ZIP"});
        }
    }
    return files;
}

TEST(AdmittedFilesTest, OneFileIsItsDeviceInodeAndName) {
    AdmittedFiles admitted;
    admitted.Reserve(4);
    admitted.Insert(2049, 4711, "NODELIST.Z47");
    struct Case {
        std::uint64_t device;
        std::uint64_t inode;
        const char* name;
        bool contained;
    };
    const Case cases[] = {
        {2049, 4711, "NODELIST.Z47", true},
        {2049, 4711, "NODELIST.Z48", false},  // a link to it under another name
        {2050, 4711, "NODELIST.Z47", false},  // the same inode on another device
        {2049, 4712, "NODELIST.Z47", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(admitted.Contains(c.device, c.inode, c.name), c.contained)
            << c.device << " " << c.inode << " " << c.name;
    }
}

// Without room reserved (the reservation failed for want of memory) the
// table grows as files come, and finds every one of them after each growth.
TEST(AdmittedFilesTest, ATableThatGrowsFindsEveryFileAdmitted) {
    const std::vector<File> files = FilesInBlockGroups(40, 150);
    AdmittedFiles admitted;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const File& f = files[i];
        ASSERT_FALSE(admitted.Contains(f.device, f.inode, f.name)) << i;
        admitted.Insert(f.device, f.inode, f.name);
        // Across the growths (at powers of two) and now and then in between.
        if ((i & (i + 1)) == 0 || i % 997 == 0) {
            for (std::size_t j = 0; j <= i; ++j) {
                ASSERT_TRUE(admitted.Contains(files[j].device, files[j].inode, files[j].name))
                    << "file " << j << " after " << i + 1 << " admitted";
            }
        }
    }
    for (const File& f : files) {
        EXPECT_FALSE(admitted.Contains(f.device, f.inode + 100000, f.name));
        EXPECT_FALSE(admitted.Contains(f.device + 1, f.inode, f.name));
    }
}

// Links of one file under many names, and files of neighbouring inodes
// (which start their look-ups in neighbouring slots) among them: each name
// is a file of its own, found whatever came before it.
TEST(AdmittedFilesTest, ManyLinksOfOneFileAmongItsNeighbours) {
    AdmittedFiles admitted;
    admitted.Reserve(8);  // outgrown many times over
    std::vector<File> files;
    for (std::uint64_t i = 0; i < 300; ++i) {
        files.push_back({2049, 5000, "LINK" + std::to_string(i)});
        files.push_back({2049, 5001 + i, "F" + std::to_string(i)});
    }
    for (const File& f : files) {
        ASSERT_FALSE(admitted.Contains(f.device, f.inode, f.name)) << f.name;
        admitted.Insert(f.device, f.inode, f.name);
    }
    for (const File& f : files) {
        EXPECT_TRUE(admitted.Contains(f.device, f.inode, f.name)) << f.name;
        EXPECT_FALSE(admitted.Contains(f.device, f.inode, f.name + "X")) << f.name;
        EXPECT_FALSE(admitted.Contains(f.device ^ 1, f.inode, f.name)) << f.name;
    }
    EXPECT_FALSE(admitted.Contains(2049, 4999, "LINK0"));
}

}  // namespace
}  // namespace kavro
