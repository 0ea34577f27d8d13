// A folder read entry by entry through the C library's directory stream.
#include "platform/folder_reader.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace kavro {

FolderReader::FolderReader(const std::string& hostDir)
    : dir_(opendir(hostDir.empty() ? "." : hostDir.c_str())) {
    if (dir_ == nullptr) {
        error_ = errno;
        return;
    }
    fd_ = dirfd(dir_);
}

FolderReader::~FolderReader() {
    if (dir_ != nullptr) closedir(dir_);
}

int FolderReader::Release() {
    if (dir_ == nullptr) return -1;
    // The stream owns its descriptor and closes it with itself: the caller
    // is given a copy.
    const int fd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    closedir(dir_);
    dir_ = nullptr;
    fd_ = -1;
    return fd;
}

const dirent* FolderReader::Next() {
    if (dir_ == nullptr || error_ != 0) return nullptr;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir_);
        if (entry == nullptr) {
            error_ = errno;
            return nullptr;
        }
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            return entry;
        }
    }
}

}  // namespace kavro
