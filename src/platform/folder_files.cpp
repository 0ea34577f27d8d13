// Regular files of one host folder, links left out.
#include "platform/folder_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kavro {

bool MatchingFilesIn(HostFiles& files, const std::string& hostDir,
                     const std::function<bool(const std::string& upperName)>& matches,
                     std::vector<FolderFile>& out) {
    out.clear();
    std::vector<std::string> names;
    // A folder read in part could hide the newest file.
    if (!files.NamesMatching(hostDir, matches, names)) return false;
    for (const std::string& name : names) {
        const std::string path = hostDir.empty() ? name : hostDir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        out.push_back(FolderFile{name, static_cast<std::int64_t>(st.st_mtim.tv_sec),
                                 static_cast<std::int64_t>(st.st_mtim.tv_nsec)});
    }
    return true;
}

std::optional<std::string> WhyFolderUnwritable(const std::string& hostDir) {
    struct stat st;
    if (stat(hostDir.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
    if (faccessat(AT_FDCWD, hostDir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return std::strerror(errno);
    return std::nullopt;
}

std::optional<std::string> WhyFileUnwritable(const std::string& hostPath) {
    if (faccessat(AT_FDCWD, hostPath.c_str(), W_OK, AT_EACCESS) != 0) return std::strerror(errno);
    return std::nullopt;
}

}  // namespace kavro
