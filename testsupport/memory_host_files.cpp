// Host files in memory (see memory_host_files.h).
#include "memory_host_files.h"

#include "platform/ascii_case.h"

namespace kavro::testing {

void MemoryHostFiles::AddFile(const std::string& dosPath, const std::string& hostPath,
                              std::int32_t size, std::int64_t mtime) {
    paths_[dosPath] = hostPath;
    // Each call takes a new number from nextInode_, so no two entries share one. Adding the same
    // host path again replaces its record, number included. The time is narrowed to 32 bits here,
    // while AddFolderFile keeps all 64.
    files_[hostPath] =
        RegularFile{FileStatus{size, static_cast<std::int32_t>(mtime)}, 1, nextInode_++, true};
}

void MemoryHostFiles::AddPath(const std::string& dosPath, const std::string& hostPath) {
    paths_[dosPath] = hostPath;
}

void MemoryHostFiles::AddFolderFile(const std::string& hostDir, const std::string& name,
                                    std::int64_t mtime) {
    // Folder listings are kept apart from files_: a file added here is not found by
    // FindRegularFile, and one from AddFile is not listed.
    folders_[hostDir].push_back(FolderFile{name, mtime, 0});
}

std::optional<std::string> MemoryHostFiles::MapPath(std::string_view dosPath, PathUse /*use*/) {
    // Recorded before the look-up, so questions that find nothing are in the list too.
    asked.push_back("map " + std::string(dosPath));
    const auto found = paths_.find(dosPath);
    if (found == paths_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> MemoryHostFiles::MapFolder(std::string_view dosPath) {
    asked.push_back("folder " + std::string(dosPath));
    const auto found = paths_.find(dosPath);
    if (found == paths_.end()) return std::nullopt;
    return found->second;
}

std::optional<FoundFile> MemoryHostFiles::FindRegularFile(std::string_view dosPath) {
    asked.push_back("find " + std::string(dosPath));
    const auto path = paths_.find(dosPath);
    if (path == paths_.end()) return std::nullopt;
    const auto file = files_.find(path->second);
    // The path is known but came from AddPath alone: MapPath answers it, this look-up does not.
    if (file == files_.end()) return std::nullopt;
    return FoundFile{path->second, file->second};
}

bool MemoryHostFiles::FilesMatching(
    const std::string& hostDir, const std::function<bool(const std::string& upperName)>& matches,
    std::vector<FolderFile>& files) {
    asked.push_back("list " + hostDir);
    // Cleared before the folder is looked up, so a false return never leaves an earlier call's
    // files behind.
    files.clear();
    const auto folder = folders_.find(hostDir);
    // False means an unknown folder; a known one without a match gives true and an empty list.
    if (folder == folders_.end()) return false;
    for (const FolderFile& file : folder->second) {
        std::string upper = file.name;
        // Only the copy is raised to upper case for the test; the caller gets the name as it was
        // added.
        for (char& c : upper) c = UpperChar(c);
        if (matches(upper)) files.push_back(file);
    }
    return true;
}

void MemoryHostFiles::NoteCreated(const std::string& hostPath) {
    // Notes are only recorded: the tables stay as they are, so a file noted as removed is still
    // found.
    asked.push_back("created " + hostPath);
}

void MemoryHostFiles::NoteRemoved(const std::string& hostPath, bool /*wasPlainFile*/) {
    asked.push_back("removed " + hostPath);
}

}  // namespace kavro::testing
