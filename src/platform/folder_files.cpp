// Regular files of one host folder, links left out.
#include "platform/folder_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/folder_reader.h"

namespace kavro {

// On false, out may still hold the files found before reading failed, so use it only on true. The
// entries come in the order the folder yields them, unsorted.
bool RegularFilesIn(const std::string& hostDir, std::vector<FolderFile>& out) {
    out.clear();
    FolderReader folder(hostDir);
    if (!folder.IsOpen()) return false;
    while (const dirent* entry = folder.Next()) {
        struct stat st;
        // Looked up relative to the open folder, so a rename of its path meanwhile does no harm.
        // An entry deleted since it was listed is skipped without failing the whole call.
        if (fstatat(folder.Fd(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode)) continue;
        out.push_back(FolderFile{entry->d_name, static_cast<std::int64_t>(st.st_mtim.tv_sec),
                                 static_cast<std::int64_t>(st.st_mtim.tv_nsec)});
    }
    // A folder read in part could hide the newest file.
    return folder.error() == 0;
}

std::optional<std::string> WhyFolderUnwritable(const std::string& hostDir) {
    struct stat st;
    if (stat(hostDir.c_str(), &st) != 0) return std::strerror(errno);
    // stat succeeded here and left no reason in errno, so the reason is named directly.
    if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
    // Making an entry takes both write and search permission on the folder; AT_EACCESS checks with
    // the effective ids, as a real create would.
    if (faccessat(AT_FDCWD, hostDir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return std::strerror(errno);
    return std::nullopt;
}

std::optional<std::string> WhyFileUnwritable(const std::string& hostPath) {
    if (faccessat(AT_FDCWD, hostPath.c_str(), W_OK, AT_EACCESS) != 0) return std::strerror(errno);
    return std::nullopt;
}

}  // namespace kavro
