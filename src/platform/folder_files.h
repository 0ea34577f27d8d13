// The regular files that lie directly in one host folder, with their
// modification times, for choosing the newest of a group of files.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_files.h"

namespace kavro {

struct FolderFile {
    std::string name;      // as the host stores it
    std::int64_t seconds;  // modification time
    std::int64_t nanoseconds;
};

// The regular files of the folder at a host path ("" is the current one)
// whose names match: matches is handed each entry's name upper-cased, and
// only a name it takes is looked at on the host. The folder's names come
// from the run's host files (in a run, from its folder map: the folder is
// listed at most once a run). A symbolic link is not followed and never taken, whatever
// it leads to, so nothing outside the folder is ever among them; folders,
// devices, FIFOs and sockets are left out too. False when the folder cannot
// be listed whole.
bool MatchingFilesIn(HostFiles& files, const std::string& hostDir,
                     const std::function<bool(const std::string& upperName)>& matches,
                     std::vector<FolderFile>& out);

// Why this process could not make files in the folder at a host path (the
// system's reason), or nothing when it could. Nothing is made to find out.
std::optional<std::string> WhyFolderUnwritable(const std::string& hostDir);

// Why this process could not write the existing file at a host path, or
// nothing when it could.
std::optional<std::string> WhyFileUnwritable(const std::string& hostPath);

}  // namespace kavro
