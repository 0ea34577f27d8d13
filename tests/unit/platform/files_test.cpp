#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fault_injection.h"
#include "harness.h"
#include "platform/folder_maps.h"
#include "scoped_env.h"

namespace kavro {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

class FilesTest : public ::testing::Test {
  protected:
    FilesTest() : driveC_("KAVRO_DRIVE_C", tmp_.root()) {}

    TempDir tmp_;
    ScopedEnv driveC_;
};

TEST_F(FilesTest, OpensHostFilesByTheirDosNames) {
    tmp_.Write("areas/files.bbs", "hello");
    File f = OpenFile("C:\\AREAS\\FILES.BBS", "rb", Share::DenyNone);
    ASSERT_TRUE(f);
    char buf[16] = {};
    EXPECT_EQ(ReadBytes(f.get(), buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "hello");
}

TEST_F(FilesTest, MissingOrUnmappablePathsFailWithENOENT) {
    errno = 0;
    EXPECT_FALSE(OpenFile("C:\\NONE.REQ", "r", Share::Plain));
    EXPECT_EQ(errno, ENOENT);
    ScopedEnv driveD("KAVRO_DRIVE_D", std::nullopt);
    errno = 0;
    EXPECT_FALSE(OpenFile("D:\\KAVRO.LOG", "a+", Share::Plain));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(FilesTest, DirectoryNeverOpens) {
    tmp_.MakeDir("areas");
    errno = 0;
    EXPECT_FALSE(OpenFile("C:\\AREAS", "rb", Share::DenyNone));
    EXPECT_EQ(errno, EISDIR);
}

TEST_F(FilesTest, WritingModesCreateOrReuseACaseVariant) {
    tmp_.Write("kavro.log", "old\n");
    {
        File log = OpenFile("C:\\KAVRO.LOG", "a+", Share::Plain);
        ASSERT_TRUE(log);
        std::fputs("new\n", log.get());
        File pkt = OpenFile("C:\\KAVR0001.PKT", "wb", Share::Plain);
        ASSERT_TRUE(pkt);
    }
    EXPECT_EQ(tmp_.Read("kavro.log"), "old\nnew\n");
    EXPECT_EQ(tmp_.List(), (std::vector<std::string>{"KAVR0001.PKT", "kavro.log"}));
}

TEST_F(FilesTest, ExclusiveCreateRefusesAnyCaseVariant) {
    tmp_.Write("kavr0001.pkt", "");
    errno = 0;
    EXPECT_FALSE(OpenFile("C:\\KAVR0001.PKT", "wbx", Share::Plain));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(OpenFile("C:\\KAVR0002.PKT", "wbx", Share::Plain));
    EXPECT_TRUE(tmp_.Exists("KAVR0002.PKT"));
}

TEST_F(FilesTest, StreamIsFullyBufferedIn4096Bytes) {
    File f = OpenFile("C:\\OUT.TXT", "w", Share::Plain);
    ASSERT_TRUE(f);
#ifdef __GLIBC__
    EXPECT_EQ(f->_IO_buf_end - f->_IO_buf_base, static_cast<std::ptrdiff_t>(kStreamBufferSize));
#endif
    // Neither line buffered nor unbuffered: a whole line stays in the buffer.
    std::fputs("line\r\n", f.get());
    EXPECT_EQ(tmp_.Read("OUT.TXT"), "");
    f.reset();
    EXPECT_EQ(tmp_.Read("OUT.TXT"), "line\r\n");
}

// Every piece ReadTextLine hands over for a file, until it reports the end.
std::vector<std::string> Pieces(const TempDir& tmp, std::string_view bytes, std::size_t size,
                                TextMode mode) {
    tmp.Write("text.txt", bytes);
    File f = OpenFile("C:\\TEXT.TXT", "rb", Share::Plain);
    std::vector<std::string> pieces;
    if (!f) return pieces;
    std::vector<char> buf(size + 1, '#');
    while (ReadTextLine(f.get(), buf.data(), size, mode)) {
        // fgets never writes past size bytes.
        EXPECT_EQ(buf[size], '#');
        pieces.emplace_back(buf.data());
        if (pieces.size() > bytes.size()) break;  // never loop forever
    }
    EXPECT_FALSE(ReadTextLine(f.get(), buf.data(), size, mode)) << "the end stays the end";
    return pieces;
}

struct LineCase {
    const char* name;
    std::string bytes;
    std::size_t size;
    TextMode mode;
    std::vector<std::string> pieces;
};

TEST_F(FilesTest, ReadTextLineTable) {
    using V = std::vector<std::string>;
    constexpr TextMode kLines = TextMode::LineEnds;
    constexpr TextMode kDos = TextMode::Dos;
    const std::vector<LineCase> cases = {
        {"LF lines", "a\nb\n", 80, kLines, V{"a\n", "b\n"}},
        {"CR LF lines", "a\r\nb\r\n", 80, kLines, V{"a\n", "b\n"}},
        {"last line unended", "a\r\nb", 80, kLines, V{"a\n", "b"}},
        {"empty file", "", 80, kLines, V{}},
        {"empty lines", "\r\n\n", 80, kLines, V{"\n", "\n"}},
        {"long line in pieces", "abcdefg\n", 4, kLines, V{"abc", "def", "g\n"}},
        {"CR LF at a piece end", "ab\r\ncd", 4, kLines, V{"ab\n", "cd"}},
        {"CR LF after a full piece", "ab\r\ncd", 3, kLines, V{"ab", "\n", "cd"}},
        {"lone CR kept", "a\rb\n", 80, kLines, V{"a\rb\n"}},
        {"lone CR at a piece end", "ab\rcd\n", 4, kLines, V{"ab\r", "cd\n"}},
        {"CR at the end of the file", "a\r", 80, kLines, V{"a\r"}},
        {"only the CR before LF goes", "a\r\r\n", 80, kLines, V{"a\r\n"}},
        {"Ctrl-Z is data", "a\x1a\nb\n", 80, kLines, V{"a\x1a\n", "b\n"}},
        {"NUL ends the string", std::string("a\0b\nc\n", 6), 80, kLines, V{"a", "c\n"}},
        {"DOS drops every CR", "a\r\nb\rc\n\r", 80, kDos, V{"a\n", "bc\n"}},
        {"DOS CRs take no room", "ab\r\r\rcd\n", 4, kDos, V{"abc", "d\n"}},
        {"DOS Ctrl-Z ends the file",
         "a\r\n\x1a"
         "b\r\n",
         80, kDos, V{"a\n"}},
        {"DOS Ctrl-Z inside a line",
         "ab\x1a"
         "cd\n",
         80, kDos, V{"ab"}},
        {"DOS Ctrl-Z first",
         "\x1a"
         "ab\n",
         80, kDos, V{}},
        {"DOS only CRs", "\r\r\r", 80, kDos, V{}},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(Pieces(tmp_, c.bytes, c.size, c.mode), c.pieces) << c.name;
    }
}

TEST_F(FilesTest, ReadTextLineNeedsRoomForACharacter) {
    tmp_.Write("text.txt", "abc\n");
    File f = OpenFile("C:\\TEXT.TXT", "r", Share::Plain);
    ASSERT_TRUE(f);
    char buf[2] = {'#', '#'};
    EXPECT_FALSE(ReadTextLine(f.get(), buf, 0));
    EXPECT_EQ(buf[0], '#');
    EXPECT_FALSE(ReadTextLine(f.get(), buf, 1));
    EXPECT_EQ(buf[0], '\0');
    EXPECT_TRUE(ReadTextLine(f.get(), buf, 2));
    EXPECT_STREQ(buf, "a");
}

TEST_F(FilesTest, ReadBytesStopsShortAtTheEnd) {
    tmp_.Write("index.dat", std::string(5000, 'x'));
    File f = OpenFile("C:\\INDEX.DAT", "rb", Share::DenyNone);
    ASSERT_TRUE(f);
    std::vector<char> buf(8192);
    EXPECT_EQ(ReadBytes(f.get(), buf.data(), 4096), 4096u);
    EXPECT_EQ(ReadBytes(f.get(), buf.data(), 4096), 904u);
    EXPECT_EQ(ReadBytes(f.get(), buf.data(), 4096), 0u);
}

TEST_F(FilesTest, StatFileGivesSizeAndTimeOfRegularFiles) {
    tmp_.Write("area/file.zip", "12345");
    tmp_.SetMtime("area/file.zip", 755963130);
    const std::optional<FileStatus> st = StatFile("C:\\AREA\\FILE.ZIP");
    ASSERT_TRUE(st.has_value());
    EXPECT_EQ(st->size, 5);
    EXPECT_EQ(st->mtime, 755963130);

    EXPECT_FALSE(StatFile("C:\\AREA").has_value());
    EXPECT_FALSE(StatFile("C:\\AREA\\NONE.ZIP").has_value());
}

// Sizes are whole (a file beyond 2 GiB takes its true time to send); times
// are held to 32 bits.
TEST_F(FilesTest, StatFileGivesTheWholeSizeAndClampsTimesTo32Bits) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    tmp_.Write("big.zip", "");
    ASSERT_EQ(truncate(tmp_.Path("big.zip").c_str(), 5LL << 30), 0);  // sparse, 5 GiB
    tmp_.SetMtime("big.zip", 4102444800);                             // 2100-01-01
    const std::optional<FileStatus> st = StatFile("C:\\BIG.ZIP");
    ASSERT_TRUE(st.has_value());
    EXPECT_EQ(st->size, 5LL << 30);
    EXPECT_EQ(st->mtime, kMax);

    tmp_.SetMtime("big.zip", -86400);
    EXPECT_EQ(StatFile("C:\\BIG.ZIP")->mtime, -86400);
}

TEST_F(FilesTest, RemoveFileDeletesFilesOnly) {
    tmp_.Write("in.req", "FILE.ZIP\n");
    tmp_.MakeDir("area");
    EXPECT_TRUE(RemoveFile("C:\\IN.REQ"));
    EXPECT_FALSE(tmp_.Exists("in.req"));
    EXPECT_FALSE(RemoveFile("C:\\IN.REQ"));
    EXPECT_FALSE(RemoveFile("C:\\AREA"));
    EXPECT_TRUE(tmp_.Exists("area"));
}

// What never to wait on: a FIFO nobody writes, a device, a FIFO nobody reads.
// Each open returns at once; a file only read must be a regular file.
TEST_F(FilesTest, OpeningNeverBlocksAndReadsOnlyRegularFiles) {
    ASSERT_EQ(mkfifo(tmp_.Path("pipe").c_str(), 0600), 0);
    ScopedEnv driveD("KAVRO_DRIVE_D", "/dev");
    struct Case {
        const char* path;
        const char* mode;
        bool opens;
    };
    const Case cases[] = {
        {"C:\\PIPE", "r", false},                             // would wait for a writer forever
        {"C:\\PIPE", "rb", false}, {"C:\\PIPE", "a", false},  // no reader: ENXIO at once
        {"D:\\NULL", "rb", false},                            // a device is no file to read
        {"D:\\ZERO", "r", false},                             // ... and this one would never end
        {"D:\\NULL", "a", true},                              // a log may be thrown away
        {"D:\\FULL", "a", true},                              // writes fail later, when checked
    };
    for (const Case& c : cases) {
        errno = 0;
        const File f = OpenFile(c.path, c.mode, Share::DenyNone);
        EXPECT_EQ(static_cast<bool>(f), c.opens) << c.path << " " << c.mode;
        if (!c.opens) {
            EXPECT_EQ(errno, ENXIO) << c.path << " " << c.mode;
        }
        // Reading at places takes what "rb" takes.
        if (c.mode[0] != 'r') continue;
        errno = 0;
        EXPECT_FALSE(OpenFileAtPlaces(c.path)) << c.path;
        EXPECT_EQ(errno, ENXIO) << c.path;
    }
    tmp_.MakeDir("folder");
    EXPECT_FALSE(OpenFileAtPlaces("C:\\FOLDER"));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(OpenFileAtPlaces("C:\\NOTHING"));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(FilesTest, AFifoWithAReaderTakesWritesWithoutBlocking) {
    ASSERT_EQ(mkfifo(tmp_.Path("pipe").c_str(), 0600), 0);
    const int reader = open(tmp_.Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    File f = OpenFile("C:\\PIPE", "a", Share::Plain);
    ASSERT_TRUE(f);
    // Far more than the pipe holds: the writes fail instead of waiting.
    const std::string big(1 << 20, 'x');
    EXPECT_LT(std::fwrite(big.data(), 1, big.size(), f.get()), big.size());
    EXPECT_NE(std::ferror(f.get()), 0);
    close(reader);
}

// A regular file read keeps the non-blocking flag, which its reads ignore:
// it reads whole, as a blocking one does. One that is written loses it.
TEST_F(FilesTest, RegularFilesReadAsBeforeAfterTheNonBlockingOpen) {
    tmp_.Write("text.txt", std::string(100000, 'y'));
    File f = OpenFile("C:\\TEXT.TXT", "rb", Share::Plain);
    ASSERT_TRUE(f);
    std::string buf(200000, '\0');
    EXPECT_EQ(ReadBytes(f.get(), buf.data(), buf.size()), 100000u);
    EXPECT_FALSE(ReadFailed(f.get()));

    FileAtPlaces at = OpenFileAtPlaces("C:\\TEXT.TXT");
    ASSERT_TRUE(at);
    EXPECT_EQ(at.size(), 100000u);
    EXPECT_EQ(at.ReadAt(0, buf.data(), buf.size()), 100000u);
    EXPECT_EQ(at.ReadAt(99990, buf.data(), buf.size()), 10u);
    EXPECT_EQ(at.ReadAt(200000, buf.data(), buf.size()), 0u);

    for (const char* mode : {"ab", "r+b", "wb"}) {
        File written = OpenFile("C:\\TEXT.TXT", mode, Share::Plain);
        ASSERT_TRUE(written) << mode;
        const int status = fcntl(fileno(written.get()), F_GETFL);
        EXPECT_EQ(status & O_NONBLOCK, 0) << mode;
        // Taking the blocking form keeps every other status flag it was
        // opened with: an append must still land at the end.
        EXPECT_EQ(status & O_APPEND, mode[0] == 'a' ? O_APPEND : 0) << mode;
    }
}

// The fault seam: a read error is told apart from the end of the file.
TEST_F(FilesTest, AnInjectedReadFaultIsAnErrorNotAnEnd) {
    tmp_.Write("request.fd", std::string(10000, 'r'));
    InjectFault({"REQUEST.FD", 5000});
    File f = OpenFile("C:\\Request.Fd", "rb", Share::DenyNone);
    ClearFault();
    ASSERT_TRUE(f);
    std::string buf(10000, '\0');
    EXPECT_EQ(ReadBytes(f.get(), buf.data(), buf.size()), 5000u);
    EXPECT_TRUE(ReadFailed(f.get()));

    // The same file without the fault reads whole, to its end.
    File plain = OpenFile("C:\\REQUEST.FD", "rb", Share::DenyNone);
    EXPECT_EQ(ReadBytes(plain.get(), buf.data(), buf.size()), 10000u);
    EXPECT_FALSE(ReadFailed(plain.get()));
}

// Reading at places passes the bytes below an injected fault's and fails
// from there on; every read is counted by the file's name.
TEST_F(FilesTest, ReadsAtPlacesAreCountedAndFailBeyondAnInjectedFault) {
    tmp_.Write("files.dmp", std::string(10000, 'd'));
    FileAtPlaces at = OpenFileAtPlaces("C:\\FILES.DMP");
    ASSERT_TRUE(at);
    std::string buf(10000, '\0');
    const std::uint64_t before = ReadsAtPlaces("Files.Dmp");
    InjectFault({"FILES.DMP", 5000});
    EXPECT_EQ(at.ReadAt(4000, buf.data(), 2000), 1000u);
    EXPECT_EQ(at.ReadAt(6000, buf.data(), 10), 0u);
    ClearFault();
    EXPECT_EQ(at.ReadAt(6000, buf.data(), 10), 10u);
    EXPECT_EQ(ReadsAtPlaces("FILES.DMP") - before, 4u);  // the short read tried on once
}

// A whole file is read with one read when it is as it was opened; one that
// grew or shrank since says so by the count.
TEST_F(FilesTest, ReadWholeTellsAChangeSinceTheOpening) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string after;  // the file's bytes once opened
        std::size_t read;
        std::uint64_t reads;
    };
    const std::vector<Case> cases = {
        {"unchanged", "0123456789", "0123456789", 10, 1},
        {"empty", "", "", 0, 1},
        {"grown", "0123456789", "0123456789ab", 11, 1},
        {"shrunk", "0123456789", "0123", 4, 2},
    };
    for (const Case& c : cases) {
        tmp_.Write("whole.dat", c.bytes);
        FileAtPlaces at = OpenFileAtPlaces("C:\\WHOLE.DAT");
        ASSERT_TRUE(at) << c.what;
        tmp_.Write("whole.dat", c.after);
        std::string buf(c.bytes.size() + 1, '\0');
        const std::uint64_t before = ReadsAtPlaces("WHOLE.DAT");
        EXPECT_EQ(at.ReadWhole(buf.data()), c.read) << c.what;
        EXPECT_EQ(ReadsAtPlaces("WHOLE.DAT") - before, c.reads) << c.what;
        EXPECT_EQ(buf.substr(0, c.read), c.after.substr(0, c.read)) << c.what;
    }
}

// Whether a file would open for reading at places is told without opening
// it, and the answer is the opening's, whatever the entry is.
TEST_F(FilesTest, MayOpenFileAnswersAsTheOpeningWould) {
    ASSERT_EQ(mkfifo(tmp_.Path("pipe").c_str(), 0600), 0);
    tmp_.Write("area/files.dat", "records");
    tmp_.Write("AREA2/FILES.DAT", "records");
    tmp_.Write("shut.dat", "shut");
    ASSERT_EQ(chmod(tmp_.Path("shut.dat").c_str(), 0), 0);
    tmp_.MakeDir("area/folder.dat");
    ASSERT_EQ(symlink("files.dat", tmp_.Path("area/link.dat").c_str()), 0);
    ASSERT_EQ(symlink("nothing", tmp_.Path("area/dangling.dat").c_str()), 0);
    ScopedEnv driveD("KAVRO_DRIVE_D", "/dev");
    const std::vector<std::string> paths = {
        "C:\\AREA\\FILES.DAT",
        "C:\\AREA2\\FILES.DAT",
        "C:\\area\\files.dat",
        "C:\\AREA\\NONE.DAT",
        "C:\\NONE\\FILES.DAT",
        "C:\\AREA\\FOLDER.DAT",
        "C:\\AREA\\LINK.DAT",
        "C:\\AREA\\DANGLING.DAT",
        "C:\\SHUT.DAT",
        "C:\\PIPE",
        "D:\\NULL",
        "E:\\NO.DRIVE",
    };
    for (const bool maps : {false, true}) {
        RunFiles files(maps ? RunFiles::Keep::FolderMaps : RunFiles::Keep::Nothing);
        // Twice: the second time the maps answer.
        for (int pass = 0; pass < 2; ++pass) {
            for (const std::string& path : paths) {
                // Asked before the opening too, which then meets the maps
                // the question made.
                const bool asked = pass == 0 && MayOpenFile(&files, path);
                const bool opens = static_cast<bool>(OpenFileAtPlaces(&files, path));
                EXPECT_EQ(pass == 0 ? asked : MayOpenFile(&files, path), opens)
                    << path << (maps ? " with maps" : "");
            }
        }
    }
}

TEST_F(FilesTest, AnInjectedWriteFaultFailsTheWritesBeyondItsBytes) {
    InjectFault({"KAVR0001.PKT", 100});
    File f = OpenFile("C:\\KAVR0001.PKT", "wbx", Share::Plain);
    ClearFault();
    ASSERT_TRUE(f);
    const std::string bytes(1000, 'p');
    std::fwrite(bytes.data(), 1, bytes.size(), f.get());
    EXPECT_NE(std::fflush(f.get()), 0);
    EXPECT_NE(std::ferror(f.get()), 0);
    f.reset();
    EXPECT_EQ(tmp_.Read("KAVR0001.PKT"), std::string(100, 'p'));
}

}  // namespace
}  // namespace kavro
