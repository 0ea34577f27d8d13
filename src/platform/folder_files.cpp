// Whether this process could make or write files at host paths.
#include "platform/folder_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kavro {

std::optional<std::string> WhyFolderUnwritable(const std::string& hostDir) {
    struct stat st;
    if (stat(hostDir.c_str(), &st) != 0) return std::strerror(errno);
    // The stat call succeeded, so errno holds no reason here and ENOTDIR is named outright.
    if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
    // Making an entry takes both write and search permission on the folder; AT_EACCESS tests the
    // effective ids, as a real create would.
    if (faccessat(AT_FDCWD, hostDir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return std::strerror(errno);
    return std::nullopt;
}

std::optional<std::string> WhyFileUnwritable(const std::string& hostPath) {
    // A path that does not exist also yields a reason here, the text for ENOENT.
    if (faccessat(AT_FDCWD, hostPath.c_str(), W_OK, AT_EACCESS) != 0) return std::strerror(errno);
    return std::nullopt;
}

}  // namespace kavro
