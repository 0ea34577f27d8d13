// The test programs' definitions of the platform layer's replaceable host
// calls. A faulty stream passes its first bytes and then fails, made with
// glibc's fopencookie over the real descriptor, so that every stdio call on
// it (fread, getc, fwrite, ferror, fclose) sees the failure as it would see
// a failing disk's. This file is linked into each test program as an object
// of its own, never from an archive: the linker then takes these
// definitions and never pulls the programs' plain ones
// (src/platform/host_calls.cpp).
#include "fault_injection.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>

#include "platform/host_calls.h"

namespace kavro {
namespace {

std::mutex faultLock;
std::optional<InjectedFault> installed;  // guarded by faultLock
std::string failingTarget;               // guarded by faultLock; empty: none
// Mappings of a file part from this offset on fail; the most there is: none.
std::uint64_t mappingsFailFrom = UINT64_MAX;  // guarded by faultLock
std::vector<std::size_t> mappedSizes;         // guarded by faultLock
// Reads at places by the upper-case last path component of the file.
std::map<std::string, std::uint64_t> readsAtPlaces;  // guarded by faultLock

struct FaultyFile {
    int fd;
    std::uint64_t position;  // bytes passed so far
    std::uint64_t goodBytes;
};

// The bytes of a transfer of size at position that still pass.
std::size_t Passing(const FaultyFile& f, std::size_t size) {
    if (f.position >= f.goodBytes) return 0;
    return static_cast<std::size_t>(std::min<std::uint64_t>(size, f.goodBytes - f.position));
}

ssize_t FaultyRead(void* cookie, char* buf, std::size_t size) {
    auto* f = static_cast<FaultyFile*>(cookie);
    const std::size_t pass = Passing(*f, size);
    if (pass == 0 && size > 0) {
        errno = EIO;
        return -1;
    }
    const ssize_t n = read(f->fd, buf, pass);
    if (n > 0) f->position += static_cast<std::uint64_t>(n);
    return n;
}

ssize_t FaultyWrite(void* cookie, const char* buf, std::size_t size) {
    auto* f = static_cast<FaultyFile*>(cookie);
    const std::size_t pass = Passing(*f, size);
    if (pass == 0 && size > 0) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t n = write(f->fd, buf, pass);
    if (n > 0) f->position += static_cast<std::uint64_t>(n);
    return n;
}

int FaultySeek(void* cookie, off64_t* offset, int whence) {
    auto* f = static_cast<FaultyFile*>(cookie);
    const off_t at = lseek(f->fd, static_cast<off_t>(*offset), whence);
    if (at < 0) return -1;
    *offset = at;
    f->position = static_cast<std::uint64_t>(at);
    return 0;
}

int FaultyClose(void* cookie) {
    auto* f = static_cast<FaultyFile*>(cookie);
    const int result = close(f->fd);
    delete f;
    return result;
}

bool SameNameNoCase(std::string_view a, std::string_view b) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return upper(x) == upper(y); });
}

std::string UpperName(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// The last component of the host path a descriptor was opened under; empty
// when the host does not tell.
std::string NameOfDescriptor(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::array<char, 4096> target{};
    const ssize_t size = readlink(link.c_str(), target.data(), target.size());
    if (size <= 0) return {};
    const std::string_view path(target.data(), static_cast<std::size_t>(size));
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool CommitMustFail(std::string_view target) {
    const std::lock_guard<std::mutex> guard(faultLock);
    if (failingTarget.empty()) return false;
    const std::size_t slash = target.rfind('/');
    return target.substr(slash == std::string_view::npos ? 0 : slash + 1) == failingTarget;
}

}  // namespace

void InjectFault(const InjectedFault& fault) {
    const std::lock_guard<std::mutex> guard(faultLock);
    installed = fault;
}

void ClearFault() {
    const std::lock_guard<std::mutex> guard(faultLock);
    installed.reset();
}

void FailCommitsOnto(const std::string& name) {
    const std::lock_guard<std::mutex> guard(faultLock);
    failingTarget = name;
}

void FailMappingsFrom(std::uint64_t offset) {
    const std::lock_guard<std::mutex> guard(faultLock);
    mappingsFailFrom = offset;
}

std::vector<std::size_t> MappedPartSizes() {
    const std::lock_guard<std::mutex> guard(faultLock);
    return mappedSizes;
}

std::FILE* OpenStream(int fd, const char* mode, std::string_view dosPath) {
    std::optional<std::uint64_t> goodBytes;
    {
        const std::lock_guard<std::mutex> guard(faultLock);
        if (installed) {
            const std::size_t cut = dosPath.find_last_of("\\/:");
            const std::string_view name =
                cut == std::string_view::npos ? dosPath : dosPath.substr(cut + 1);
            if (SameNameNoCase(name, installed->fileName)) goodBytes = installed->goodBytes;
        }
    }
    if (!goodBytes) return fdopen(fd, mode);
    auto* cookie = new (std::nothrow) FaultyFile{fd, 0, *goodBytes};
    if (cookie == nullptr) return nullptr;
    const cookie_io_functions_t io{FaultyRead, FaultyWrite, FaultySeek, FaultyClose};
    std::FILE* stream = fopencookie(cookie, mode, io);
    if (stream == nullptr) delete cookie;
    return stream;
}

std::uint64_t ReadsAtPlaces(const std::string& fileName) {
    const std::lock_guard<std::mutex> guard(faultLock);
    const auto found = readsAtPlaces.find(UpperName(fileName));
    return found != readsAtPlaces.end() ? found->second : 0;
}

ssize_t ReadAtOffset(int fd, void* buf, std::size_t size, std::uint64_t offset) {
    const std::string name = NameOfDescriptor(fd);
    std::optional<std::uint64_t> goodBytes;
    {
        const std::lock_guard<std::mutex> guard(faultLock);
        ++readsAtPlaces[UpperName(name)];
        if (installed && SameNameNoCase(name, installed->fileName)) {
            goodBytes = installed->goodBytes;
        }
    }
    if (goodBytes) {
        if (offset >= *goodBytes) {
            if (size == 0) return 0;
            errno = EIO;
            return -1;
        }
        size = static_cast<std::size_t>(std::min<std::uint64_t>(size, *goodBytes - offset));
    }
    return pread(fd, buf, size, static_cast<off_t>(offset));
}

void* MapReadOnly(int fd, std::uint64_t offset, std::size_t size, int flags) {
    {
        const std::lock_guard<std::mutex> guard(faultLock);
        if (offset >= mappingsFailFrom) {
            errno = ENOMEM;
            return MAP_FAILED;
        }
        mappedSizes.push_back(size);
    }
    return mmap(nullptr, size, PROT_READ, MAP_PRIVATE | flags, fd, static_cast<off_t>(offset));
}

int RenameOver(const char* from, const char* to) {
    if (CommitMustFail(to)) {
        errno = EPERM;
        return -1;
    }
    return std::rename(from, to);
}

}  // namespace kavro
