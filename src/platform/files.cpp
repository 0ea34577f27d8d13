// Files through the DOS path mapping, and text lines as DOS hands them over.
#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/dos_path.h"

namespace kavro {
namespace {

constexpr int kCtrlZ = 0x1A;

}  // namespace

// The share mode is not used: POSIX has no share modes, and the files the
// program shares are only ever appended to or read whole.
File OpenFile(std::string_view dosPath, const char* mode, Share /*share*/) {
    if (mode == nullptr) {
        errno = EINVAL;
        return File();
    }
    const bool creates = std::strpbrk(mode, "wa") != nullptr;
    try {
        const std::optional<std::string> host =
            MapDosPath(dosPath, creates ? PathUse::Create : PathUse::Existing);
        if (!host) {
            errno = ENOENT;
            return File();
        }
        FileCloser closer{std::make_unique<char[]>(kStreamBufferSize)};
        File file(std::fopen(host->c_str(), mode), std::move(closer));
        if (!file) return File();
        // Linux opens a directory for reading; DOS does not.
        struct stat st;
        if (fstat(fileno(file.get()), &st) == 0 && S_ISDIR(st.st_mode)) {
            file.reset();
            errno = EISDIR;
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
        if (got == 0) break;
        total += got;
    }
    return total;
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
