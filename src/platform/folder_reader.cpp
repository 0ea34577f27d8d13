// A folder read entry by entry. On Linux with glibc the entries come from
// getdents64 over a descriptor of our own: opendir would look at the folder
// with fstat once more, on top of the look that a folder map takes for the
// folder's device and inode.
#include "platform/folder_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <new>

namespace kavro {

#if defined(__linux__) && defined(__GLIBC__)

namespace {

// glibc's dirent is the kernel's linux_dirent64 record, as readdir itself
// hands the records out of its buffer.
static_assert(sizeof(dirent::d_ino) == 8 && sizeof(dirent::d_off) == 8);
static_assert(offsetof(dirent, d_reclen) == offsetof(dirent64, d_reclen));
static_assert(offsetof(dirent, d_type) == offsetof(dirent64, d_type));
static_assert(offsetof(dirent, d_name) == offsetof(dirent64, d_name));

// As large as glibc's own buffer for readdir.
constexpr std::size_t kEntriesBufferSize = 32768;

constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_DIRECTORY;

}  // namespace

FolderReader::FolderReader(const std::string& hostDir) {
    Take(open(hostDir.empty() ? "." : hostDir.c_str(), kOpenFlags));
}

void FolderReader::Take(int fd) {
    fd_ = fd;
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    buffer_.reset(new (std::nothrow) char[kEntriesBufferSize]);
    if (!buffer_) {
        close(fd_);
        fd_ = -1;
        error_ = ENOMEM;
    }
}

FolderReader::~FolderReader() {
    if (fd_ >= 0) close(fd_);
}

int FolderReader::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

const dirent* FolderReader::NextRaw() {
    if (fd_ < 0 || error_ != 0) return nullptr;
    if (next_ >= filled_) {
        if (ended_) return nullptr;
        ssize_t got;
        do {
            got = getdents64(fd_, buffer_.get(), kEntriesBufferSize);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            error_ = errno;
            return nullptr;
        }
        if (got == 0) {
            ended_ = true;
            return nullptr;
        }
        filled_ = static_cast<std::size_t>(got);
        next_ = 0;
    }
    const auto* entry = reinterpret_cast<const dirent*>(buffer_.get() + next_);
    next_ += entry->d_reclen;
    return entry;
}

#else

FolderReader::FolderReader(const std::string& hostDir)
    : dir_(opendir(hostDir.empty() ? "." : hostDir.c_str())) {
    if (dir_ == nullptr) {
        error_ = errno;
        return;
    }
    fd_ = dirfd(dir_);
}

void FolderReader::Take(int fd) {
    if (fd < 0) {
        error_ = errno;
        return;
    }
    dir_ = fdopendir(fd);
    if (dir_ == nullptr) {
        error_ = errno;
        close(fd);
        return;
    }
    fd_ = fd;
}

FolderReader::~FolderReader() {
    if (dir_ != nullptr) closedir(dir_);
}

int FolderReader::Release() {
    return -1;
}

const dirent* FolderReader::NextRaw() {
    if (dir_ == nullptr) return nullptr;
    errno = 0;
    const dirent* entry = readdir(dir_);
    if (entry == nullptr) error_ = errno;
    return entry;
}

#endif

const dirent* FolderReader::Next() {
    while (const dirent* entry = NextRaw()) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            return entry;
        }
    }
    return nullptr;
}

}  // namespace kavro
