#include "platform/folder_reader.h"

#include <cerrno>
#include <cstring>

namespace kavro {

FolderReader::FolderReader(const std::string& hostDir)
    : dir_(opendir(hostDir.empty() ? "." : hostDir.c_str())) {
    if (dir_ == nullptr) error_ = errno;
}

FolderReader::~FolderReader() {
    if (dir_ != nullptr) closedir(dir_);
}

const dirent* FolderReader::Next() {
    if (dir_ == nullptr) return nullptr;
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
