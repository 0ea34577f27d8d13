// Files through the DOS path mapping: opening with an intended share mode,
// line-wise text reading as DOS text mode hands lines over, file status and
// deletion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_files.h"

namespace kavro {

// The sharing a DOS or Windows build would ask for. POSIX has no share modes,
// so the host layer ignores it; call sites still say what they intend.
enum class Share {
    DenyNone,   // others may read and write meanwhile
    DenyWrite,  // others may read but not write meanwhile
    Plain,      // no sharing flags: the compatibility-mode open of DOS
};

// Closes the stream. A stream from OpenFile works in a buffer that the closer
// owns and frees after the close; a File made from a bare fopen has none.
// release() therefore hands over the stream but not its buffer: close such a
// stream before the File goes.
struct FileCloser {
    std::unique_ptr<char[]> buffer;
    void operator()(std::FILE* f) const noexcept {
        if (f != nullptr) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Size of every stream buffer.
inline constexpr std::size_t kStreamBufferSize = 4096;

// Opens a DOS path with a C stdio mode ("r", "rb", "a", "wb", "wbx" for an
// exclusive create). Modes with "w" or "a" map the path for creation: an
// existing entry that differs only in case is taken, else the last component
// is created with the name exactly as given. The stream gets a full buffer of
// 4096 bytes. The open never blocks. A file opened only for reading must be
// a regular file; a directory never opens (errno EISDIR), nor does a FIFO, a
// device or a socket (errno ENXIO); it keeps the non-blocking flag, which a
// regular file's reads ignore. A file opened for writing may also be a
// character device or a FIFO with a reader, which stays non-blocking. Null
// when the path does not map (errno ENOENT) or the open fails (errno tells
// why).
// The share mode is only stated, never enforced: POSIX has no share modes.
// The path is mapped through files, the run's host files; without them
// (null, or the form without) it is looked up afresh. So for every call
// below that takes them.
File OpenFile(HostFiles* files, std::string_view dosPath, const char* mode, Share share);
File OpenFile(std::string_view dosPath, const char* mode, Share share);

// A regular file opened only for reading at stated places, without a
// stream: each read is one pread of the bytes asked for, and nothing is
// buffered or positioned. For files read here and there (the catalogues),
// where a stream would seek and fill its buffer for every piece.
class FileAtPlaces {
  public:
    FileAtPlaces() = default;
    FileAtPlaces(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~FileAtPlaces();
    FileAtPlaces(FileAtPlaces&& other) noexcept;
    FileAtPlaces& operator=(FileAtPlaces&& other) noexcept;
    FileAtPlaces(const FileAtPlaces&) = delete;
    FileAtPlaces& operator=(const FileAtPlaces&) = delete;

    explicit operator bool() const { return fd_ >= 0; }
    // The size the file had when it was opened.
    [[nodiscard]] std::uint64_t size() const { return size_; }

    // Reads up to size bytes at offset; returns how many were read. Fewer
    // than size means the end of the file or a read error.
    std::size_t ReadAt(std::uint64_t offset, void* buf, std::size_t size);

    // Reads the whole file into buf, which has room for size() + 1 bytes:
    // returns size() when the file is as it was opened, more when it has
    // grown since, fewer when it has shrunk or a read failed. A read that
    // comes back short once size() bytes are in is the end: the read that
    // would only find the end is spared.
    std::size_t ReadWhole(void* buf);

  private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Opens a DOS path for reading at places, by the rules of OpenFile with mode
// "rb": only a regular file opens. Closed, with errno set, when it does not.
FileAtPlaces OpenFileAtPlaces(HostFiles* files, std::string_view dosPath);
FileAtPlaces OpenFileAtPlaces(std::string_view dosPath);

enum class TextMode {
    LineEnds,  // LF or CR LF end a line; a CR right before LF is dropped
    Dos,       // DOS text mode: every CR is dropped, Ctrl-Z ends the file
};

// Reads one line piece as fgets does: at most size - 1 characters, up to and
// including the LF, then a NUL. False at the end of the file with nothing
// read (and always false for a size below 2, which could hold no character).
// A NUL byte in the file ends the string early, as it would in C. Dropped CR
// bytes take no room in the buffer.
bool ReadTextLine(std::FILE* f, char* buf, std::size_t size, TextMode mode = TextMode::LineEnds);

// Reads up to size bytes; returns how many were read. Fewer than size means
// the end of the file or a read error: ReadFailed tells which.
std::size_t ReadBytes(std::FILE* f, void* buf, std::size_t size);

// True once a read from the stream failed: what was read stops short of the
// file's end, and the file must not be taken as complete.
bool ReadFailed(std::FILE* f);

// Reads up to size bytes of the stream's file at offset, past the stream:
// its position and buffer stay as they were. How many were read; fewer
// than size at the end of the file, on a read error, or for a stream
// without a descriptor of its own.
std::size_t ReadBytesAt(std::FILE* f, std::uint64_t offset, void* buf, std::size_t size);

// The size of the regular file open in the stream, as the host tells it
// now; nothing for anything else.
std::optional<std::uint64_t> StreamFileSize(std::FILE* f);

// Sets where the next read of the stream starts, in bytes from the file's
// start; false when the stream cannot be positioned there.
bool SeekTo(std::FILE* f, std::uint64_t offset);

// Size and modification time of an existing regular file, or nothing.
std::optional<FileStatus> StatFile(std::string_view dosPath);

// Looks a DOS path up once: nothing when it names no regular file.
std::optional<FoundFile> FindRegularFile(HostFiles* files, std::string_view dosPath);
std::optional<FoundFile> FindRegularFile(std::string_view dosPath);

// True when the program may open the file for reading, as an open would
// decide it (with the effective ids); nothing is opened.
bool MayReadFile(const std::string& hostPath, const RegularFile& file);

// True when OpenFileAtPlaces would open the DOS path: it names a regular
// file the program may read. Nothing is opened: a look at the file, and a
// second only for a file the effective user does not own readable.
bool MayOpenFile(HostFiles* files, std::string_view dosPath);

// Deletes a file; false when it could not be deleted.
bool RemoveFile(HostFiles* files, std::string_view dosPath);
bool RemoveFile(std::string_view dosPath);

}  // namespace kavro
