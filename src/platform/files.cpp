// Files through the DOS path mapping, and text lines as DOS hands them over.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "platform/dos_path.h"
#include "platform/host_calls.h"
#include "platform/host_files.h"

namespace kavro {
namespace {

constexpr int kCtrlZ = 0x1A;

// How a stdio mode opens a file: the open flags and the mode that fdopen
// takes ("x" is the open's business only).
struct OpenMode {
    int flags;
    std::string streamMode;
};

std::optional<OpenMode> ParseMode(const char* mode) {
    OpenMode m{0, {}};
    const bool plus = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
        case 'r':
            m.flags = plus ? O_RDWR : O_RDONLY;
            break;
        case 'w':
            m.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
            break;
        case 'a':
            m.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
            break;
        default:
            return std::nullopt;
    }
    if (std::strchr(mode, 'x') != nullptr) m.flags |= O_EXCL;
    for (const char* p = mode; *p != '\0'; ++p) {
        if (*p != 'x') m.streamMode += *p;
    }
    return m;
}

// Whether a file of this type may be used. A file only read must be a
// regular file: a FIFO, device or socket could block the run or never end.
// A file written may also be a device (a log on /dev/null) or a FIFO that has
// a reader; it stays non-blocking, so a write that would wait fails instead.
bool UsableType(mode_t type, bool writes) {
    if (S_ISREG(type)) return true;
    return writes && (S_ISCHR(type) || S_ISFIFO(type));
}

}  // namespace

namespace {

// Opens the host file of a DOS path with open flags, as OpenFile and
// OpenFileAtPlaces do; the descriptor and what fstat saw of it, or -1 with
// errno set.
int OpenHostFile(HostFiles& files, std::string_view dosPath, int flags, struct stat& st) {
    const bool creates = (flags & O_CREAT) != 0;
    const bool writes = (flags & O_ACCMODE) != O_RDONLY;
    const std::optional<std::string> host =
        files.MapPath(dosPath, creates ? PathUse::Create : PathUse::Existing);
    if (!host) {
        errno = ENOENT;
        return -1;
    }
    // Opened without blocking: a FIFO with no writer (or, for writing, no
    // reader) must not hold the run at the open.
    const int fd = open(host->c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0 || !UsableType(st.st_mode, writes)) {
        // Linux opens a directory for reading; DOS does not.
        const int err = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        close(fd);
        errno = err;
        return -1;
    }
    // A regular file's reads never wait, whatever the flag says; its writes
    // take the blocking form, as every other program's do. The status flags
    // are the ones it was just opened with (F_SETFL takes only those of
    // them it may change), so they need not be asked for.
    if (writes && S_ISREG(st.st_mode)) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // The run's map of the folder must know a file it created.
    if (creates) files.NoteCreated(*host);
    return fd;
}

}  // namespace

// The share mode is not used: POSIX has no share modes, and the files the
// program shares are only ever appended to or read whole.

namespace {

File OpenFileWith(HostFiles& files, std::string_view dosPath, const char* mode, Share /*share*/) {
    if (mode == nullptr) {
        errno = EINVAL;
        return File();
    }
    const std::optional<OpenMode> how = ParseMode(mode);
    if (!how) {
        errno = EINVAL;
        return File();
    }
    try {
        struct stat st {};
        const int fd = OpenHostFile(files, dosPath, how->flags, st);
        if (fd < 0) return File();
        FileCloser closer{std::make_unique<char[]>(kStreamBufferSize)};
        File file(OpenStream(fd, how->streamMode.c_str(), dosPath), std::move(closer));
        if (!file) {
            const int err = errno;
            close(fd);
            errno = err;
            return File();
        }
        // glibc ignores the size unless it is given the buffer itself.
        std::setvbuf(file.get(), file.get_deleter().buffer.get(), _IOFBF, kStreamBufferSize);
        return file;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return File();
    }
}

}  // namespace

File OpenFile(std::string_view dosPath, const char* mode, Share share) {
    return OpenFile(nullptr, dosPath, mode, share);
}

File OpenFile(HostFiles* files, std::string_view dosPath, const char* mode, Share share) {
    return WithHostFiles(files,
                         [&](HostFiles& use) { return OpenFileWith(use, dosPath, mode, share); });
}

FileAtPlaces::~FileAtPlaces() {
    if (fd_ >= 0) close(fd_);
}

FileAtPlaces::FileAtPlaces(FileAtPlaces&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

FileAtPlaces& FileAtPlaces::operator=(FileAtPlaces&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

namespace {

// Up to size bytes of fd at offset, read until they are all in or the file
// ends or fails; how many were read.
std::size_t ReadAllAt(int fd, std::uint64_t offset, void* buf, std::size_t size) {
    if (fd < 0 || buf == nullptr) return 0;
    auto* out = static_cast<unsigned char*>(buf);
    std::size_t total = 0;
    while (total < size) {
        const std::uint64_t at = offset + total;
        if (at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) break;
        const ssize_t got = ReadAtOffset(fd, out + total, size - total, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

}  // namespace

std::size_t FileAtPlaces::ReadAt(std::uint64_t offset, void* buf, std::size_t size) {
    return ReadAllAt(fd_, offset, buf, size);
}

std::size_t FileAtPlaces::ReadWhole(void* buf) {
    if (fd_ < 0 || buf == nullptr || size_ >= std::numeric_limits<std::size_t>::max()) return 0;
    auto* out = static_cast<unsigned char*>(buf);
    const std::size_t room = static_cast<std::size_t>(size_) + 1;
    std::size_t total = 0;
    while (total < room) {
        const ssize_t got = ReadAtOffset(fd_, out + total, room - total, total);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        total += static_cast<std::size_t>(got);
        if (total >= size_ && total < room) break;
    }
    return total;
}

namespace {

FileAtPlaces OpenFileAtPlacesWith(HostFiles& files, std::string_view dosPath) {
    try {
        struct stat st {};
        const int fd = OpenHostFile(files, dosPath, O_RDONLY, st);
        if (fd < 0) return FileAtPlaces();
        return FileAtPlaces(fd, static_cast<std::uint64_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return FileAtPlaces();
    }
}

}  // namespace

FileAtPlaces OpenFileAtPlaces(std::string_view dosPath) {
    return OpenFileAtPlaces(nullptr, dosPath);
}

FileAtPlaces OpenFileAtPlaces(HostFiles* files, std::string_view dosPath) {
    return WithHostFiles(files,
                         [dosPath](HostFiles& use) { return OpenFileAtPlacesWith(use, dosPath); });
}

bool ReadTextLine(std::FILE* f, char* buf, std::size_t size, TextMode mode) {
    if (f == nullptr || buf == nullptr || size == 0) return false;
    std::size_t n = 0;
    while (n + 1 < size) {
        int c = std::getc(f);
        if (c == EOF) break;
        if (c == '\r') {
            if (mode == TextMode::Dos) continue;
            // Looking ahead keeps a CR LF together even when the CR is the
            // last byte that fits this piece.
            const int next = std::getc(f);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, f);
            }
        } else if (c == kCtrlZ && mode == TextMode::Dos) {
            // Pushed back, the mark ends every later read as well.
            std::ungetc(c, f);
            break;
        }
        buf[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buf[n] = '\0';
    return n > 0;
}

std::size_t ReadBytes(std::FILE* f, void* buf, std::size_t size) {
    if (f == nullptr || buf == nullptr) return 0;
    auto* out = static_cast<unsigned char*>(buf);
    std::size_t total = 0;
    while (total < size) {
        const std::size_t got = std::fread(out + total, 1, size - total, f);
        total += got;
        if (got == 0 || std::ferror(f) != 0) break;
    }
    return total;
}

bool ReadFailed(std::FILE* f) {
    return f != nullptr && std::ferror(f) != 0;
}

std::size_t ReadBytesAt(std::FILE* f, std::uint64_t offset, void* buf, std::size_t size) {
    return f != nullptr ? ReadAllAt(fileno(f), offset, buf, size) : 0;
}

std::optional<std::uint64_t> StreamFileSize(std::FILE* f) {
    struct stat st {};
    const int fd = f != nullptr ? fileno(f) : -1;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool SeekTo(std::FILE* f, std::uint64_t offset) {
    if (f == nullptr || offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return false;
    }
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::optional<FileStatus> StatFile(std::string_view dosPath) {
    try {
        // The mapping looks at the path as written first: a path that
        // exists so costs one look.
        const std::optional<std::string> host = MapDosPath(dosPath);
        if (!host) {
            errno = ENOENT;
            return std::nullopt;
        }
        struct stat st;
        if (stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        return StatusOfHostFile(st);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<FoundFile> FindRegularFile(HostFiles* files, std::string_view dosPath) {
    return WithHostFiles(files, [dosPath](HostFiles& use) { return use.FindRegularFile(dosPath); });
}

std::optional<FoundFile> FindRegularFile(std::string_view dosPath) {
    return FindRegularFile(nullptr, dosPath);
}

bool MayReadFile(const std::string& hostPath, const RegularFile& file) {
    // The owner's permission bits are the owner's whole say, access control
    // lists included: a file of one's own marked readable needs no asking.
    if (file.ownReadable) return true;
    return faccessat(AT_FDCWD, hostPath.c_str(), R_OK, AT_EACCESS) == 0;
}

bool MayOpenFile(HostFiles* files, std::string_view dosPath) {
    const std::optional<FoundFile> found = FindRegularFile(files, dosPath);
    return found && MayReadFile(found->hostPath, found->file);
}

bool RemoveFile(std::string_view dosPath) {
    return RemoveFile(nullptr, dosPath);
}

namespace {

bool RemoveFileWith(HostFiles& files, std::string_view dosPath) {
    try {
        const std::optional<std::string> host = files.MapPath(dosPath, PathUse::Existing);
        if (!host) {
            errno = ENOENT;
            return false;
        }
        struct stat st;
        const bool plainFile = lstat(host->c_str(), &st) == 0 && S_ISREG(st.st_mode);
        // unlink, unlike remove, leaves a directory alone.
        if (unlink(host->c_str()) != 0) return false;
        files.NoteRemoved(*host, plainFile);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

bool RemoveFile(HostFiles* files, std::string_view dosPath) {
    return WithHostFiles(files, [dosPath](HostFiles& use) { return RemoveFileWith(use, dosPath); });
}

}  // namespace kavro
