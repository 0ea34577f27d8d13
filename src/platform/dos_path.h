// DOS paths on the host.
//
// KAVRO keeps every path as the DOS text it was given (drive letters,
// backslashes, upper case). Only when a file is opened, created, deleted or
// queried is that text turned into a host path, here and nowhere else:
//   - "X:" (either case) stands for the directory named by KAVRO_DRIVE_X;
//     without that variable the path leads nowhere, like a missing file;
//   - "\" and "/" both separate components; after the optional drive a
//     leading separator makes the path absolute (from the drive's directory,
//     or from the host's root without a drive), anything else is relative to
//     the current directory (or to the drive's directory for "X:NAME");
//   - each component is found case-insensitively (ASCII) when no entry has
//     exactly that name; among several such entries the first in byte order;
//   - "." and ".." work as usual; repeated separators count as one;
//   - a path that names no component (empty, "C:", "\"), holds a NUL byte,
//     or grows longer than the host allows leads nowhere.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kavro {

enum class PathUse {
    Existing,  // the file must exist (open for reading, stat, delete)
    Create,    // the last component may be new: an entry that differs only in
               // case is taken, else the name is used exactly as written
};

// The host path for a DOS path, or nothing when the path cannot lead to a
// file (unset drive variable, empty path, missing directory), looked up
// afresh: nothing is kept from one look-up to the next. A run looks up
// through its host files (platform/host_files.h).
std::optional<std::string> MapDosPath(std::string_view dosPath, PathUse use = PathUse::Existing);

class FolderListing;

// What a look-up found: the host path and, when its last entry was found
// through a folder's map, that map and where the entry's name starts in
// host; when the path was taken as written at once, what stat said of it.
struct PathFound {
    std::string host;
    const FolderListing* folder = nullptr;
    std::size_t nameAt = 0;
    std::optional<struct stat> status;
};

class FolderMaps;
struct PathMemory;

// The path mapping of one run, over the run's folder maps: it keeps the
// drive table (each drive variable read once a run) and the folders looked
// in last, which the next look-ups most likely name again.
class DosPaths {
  public:
    explicit DosPaths(FolderMaps& maps);
    ~DosPaths();
    DosPaths(const DosPaths&) = delete;
    DosPaths& operator=(const DosPaths&) = delete;

    // MapDosPath through the run's maps.
    std::optional<std::string> Map(std::string_view dosPath, PathUse use = PathUse::Existing);
    // The host folder a DOS path names: as Map finds it, and besides a drive
    // or the root alone ("X:", "X:\\", "\\"), which name a folder of their
    // own. Nothing when it can lead to no folder.
    std::optional<std::string> MapFolder(std::string_view dosPath);
    // Map, with what the look-up found on the way.
    std::optional<PathFound> Find(std::string_view dosPath, PathUse use = PathUse::Existing);

    FolderMaps& maps();

  private:
    std::unique_ptr<PathMemory> memory_;
};

}  // namespace kavro
