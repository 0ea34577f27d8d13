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

#include "platform/dos_path.h"
#include "platform/host_calls.h"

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

// The share mode is not used: POSIX has no share modes, and the files the
// program shares are only ever appended to or read whole.
File OpenFile(std::string_view dosPath, const char* mode, Share /*share*/) {
    if (mode == nullptr) {
        errno = EINVAL;
        return File();
    }
    const std::optional<OpenMode> how = ParseMode(mode);
    if (!how) {
        errno = EINVAL;
        return File();
    }
    const bool creates = (how->flags & O_CREAT) != 0;
    const bool writes = (how->flags & O_ACCMODE) != O_RDONLY;
    try {
        const std::optional<std::string> host =
            MapDosPath(dosPath, creates ? PathUse::Create : PathUse::Existing);
        if (!host) {
            errno = ENOENT;
            return File();
        }
        // Opened without blocking: a FIFO with no writer (or, for writing,
        // no reader) must not hold the run at the open.
        const int fd = open(host->c_str(), how->flags | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) return File();
        struct stat st {};
        if (fstat(fd, &st) != 0 || !UsableType(st.st_mode, writes)) {
            // Linux opens a directory for reading; DOS does not.
            const int err = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
            close(fd);
            errno = err;
            return File();
        }
        if (S_ISREG(st.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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

std::optional<FileStatus> StatFile(std::string_view dosPath) {
    try {
        // A path that exists as written maps to itself: one look suffices.
        struct stat st;
        const std::optional<std::string> exact = ExactHostPath(dosPath);
        if (!exact || stat(exact->c_str(), &st) != 0) {
            const std::optional<std::string> host = MapDosPath(dosPath);
            if (!host) {
                errno = ENOENT;
                return std::nullopt;
            }
            if (stat(host->c_str(), &st) != 0) return std::nullopt;
        }
        if (!S_ISREG(st.st_mode)) return std::nullopt;
        constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
        constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
        FileStatus status;
        status.size = st.st_size > kMax ? kMax : static_cast<std::int32_t>(st.st_size);
        status.mtime = st.st_mtime > kMax   ? kMax
                       : st.st_mtime < kMin ? kMin
                                            : static_cast<std::int32_t>(st.st_mtime);
        return status;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool RemoveFile(std::string_view dosPath) {
    try {
        const std::optional<std::string> host = MapDosPath(dosPath);
        if (!host) {
            errno = ENOENT;
            return false;
        }
        // unlink, unlike remove, leaves a directory alone.
        return unlink(host->c_str()) == 0;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace kavro
