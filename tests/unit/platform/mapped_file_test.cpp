#include "platform/mapped_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>

#include "harness.h"
#include "platform/files.h"
#include "scoped_env.h"

namespace kavro {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

class MappedFileTest : public ::testing::Test {
  protected:
    MappedFileTest() : driveC_("KAVRO_DRIVE_C", tmp_.root()) {}

    // A file of size bytes, each the low byte of its offset divided by 7.
    File OpenPattern(std::size_t size) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i / 7);
        tmp_.Write("index.dat", bytes);
        return OpenFile("C:\\INDEX.DAT", "rb", Share::DenyNone);
    }

    // The C library may add flags of its own when a handler is put back.
    static bool SameHandler(const struct sigaction& a, const struct sigaction& b) {
        return a.sa_handler == b.sa_handler &&
               (a.sa_flags & SA_SIGINFO) == (b.sa_flags & SA_SIGINFO);
    }

    TempDir tmp_;
    ScopedEnv driveC_;
};

TEST_F(MappedFileTest, PartsShowTheFileBytesFromTheirOffset) {
    const std::size_t size = 3 * kMappedPartAlignment + 100;
    File f = OpenPattern(size);
    ASSERT_TRUE(f);
    EXPECT_EQ(MappableSize(f.get()), size);
    for (const std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{kMappedPartAlignment},
                                       std::uint64_t{3 * kMappedPartAlignment}}) {
        const std::size_t wanted = static_cast<std::size_t>(
            std::min<std::uint64_t>(kMappedPartAlignment + 100, size - offset));
        const MappedFile part = MapFilePart(f.get(), offset, wanted);
        ASSERT_TRUE(part) << offset;
        ASSERT_EQ(part.size(), wanted);
        for (const std::size_t i : {std::size_t{0}, wanted / 2, wanted - 1}) {
            EXPECT_EQ(part.data()[i], static_cast<unsigned char>((offset + i) / 7)) << offset + i;
        }
    }
}

TEST_F(MappedFileTest, WhatCannotBeMappedIsToBeRead) {
    File f = OpenPattern(100);
    ASSERT_TRUE(f);
    EXPECT_FALSE(MapFilePart(f.get(), 0, 0));   // nothing asked
    EXPECT_FALSE(MapFilePart(f.get(), 1, 10));  // not at a part's start
    EXPECT_FALSE(MapFilePart(nullptr, 0, 10));  // no stream
    char text[] = "in memory";
    std::FILE* memory = fmemopen(text, sizeof text, "rb");  // no descriptor of its own
    ASSERT_NE(memory, nullptr);
    EXPECT_FALSE(MappableSize(memory));
    EXPECT_FALSE(MapFilePart(memory, 0, 4));
    std::fclose(memory);
}

TEST_F(MappedFileTest, MovedMappingsOwnTheirBytesOnce) {
    File f = OpenPattern(kMappedPartAlignment);
    MappedFile first = MapFilePart(f.get(), 0, kMappedPartAlignment);
    ASSERT_TRUE(first);
    const unsigned char* bytes = first.data();
    MappedFile second(std::move(first));
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_EQ(second.data(), bytes);
    second = MapFilePart(f.get(), 0, 10);
    EXPECT_EQ(second.size(), 10u);
    EXPECT_EQ(second.data()[9], 1);
}

TEST_F(MappedFileTest, ReadingRunsTheReaderAndLeavesTheSignalAsItWas) {
    File f = OpenPattern(4096);
    const MappedFile map = MapFilePart(f.get(), 0, 4096);
    ASSERT_TRUE(map);
    struct sigaction before {};
    sigaction(SIGBUS, nullptr, &before);
    unsigned sum = 0;
    auto read = [&] {
        for (std::size_t i = 0; i < map.size(); ++i) sum += map.data()[i];
    };
    EXPECT_TRUE(ReadMapped(map, read));
    EXPECT_GT(sum, 0u);
    struct sigaction after {};
    sigaction(SIGBUS, nullptr, &after);
    EXPECT_TRUE(SameHandler(before, after));
}

// Another program rewriting the file in place cuts it short under the
// mapping: the read of a page gone faults, and the reading ends with false
// instead of the process.
TEST_F(MappedFileTest, AFileCutShortUnderItsMappingIsAFailedRead) {
    const std::size_t size = 4 * 65536;
    File f = OpenPattern(size);
    const MappedFile map = MapFilePart(f.get(), 0, size);
    ASSERT_TRUE(map);
    struct sigaction before {};
    sigaction(SIGBUS, nullptr, &before);
    std::size_t readUpTo = 0;
    auto read = [&] {
        ASSERT_EQ(truncate(tmp_.Path("index.dat").c_str(), 8192), 0);
        // Volatile: every byte is read, as the scan of an index reads them.
        const volatile unsigned char* bytes = map.data();
        for (readUpTo = 0; readUpTo < size; ++readUpTo) static_cast<void>(bytes[readUpTo]);
    };
    EXPECT_FALSE(ReadMapped(map, read));
    EXPECT_EQ(readUpTo, 8192u);  // the first byte of the first page gone
    struct sigaction after {};
    sigaction(SIGBUS, nullptr, &after);
    EXPECT_TRUE(SameHandler(before, after));
    // A second reading of the same mapping faults again and is told again.
    auto again = [&] {
        static_cast<void>(*static_cast<const volatile unsigned char*>(map.data() + 9000));
    };
    EXPECT_FALSE(ReadMapped(map, again));
}

// A fault in memory that is not the watched mapping is left to end the
// process, as it would if no one watched.
TEST_F(MappedFileTest, AFaultElsewhereIsNotSwallowed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    File f = OpenPattern(3 * 65536);
    const MappedFile watched = MapFilePart(f.get(), 0, 65536);
    const MappedFile other = MapFilePart(f.get(), 65536, 2 * 65536);
    ASSERT_TRUE(watched && other);
    auto read = [&] {
        ASSERT_EQ(truncate(tmp_.Path("index.dat").c_str(), 65536), 0);
        static_cast<void>(*static_cast<const volatile unsigned char*>(other.data() + 70000));
    };
    // Ended by the signal, or by a sanitizer's handler that was there before.
    auto ended = [](int status) {
        return (WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) ||
               (WIFEXITED(status) && WEXITSTATUS(status) != 0);
    };
    EXPECT_EXIT(ReadMapped(watched, read), ended, "");
}

}  // namespace
}  // namespace kavro
