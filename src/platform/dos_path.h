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

// What the run's folder maps alone (see platform/folder_maps.h) say of a
// path, without asking the host: Unknown when a folder on the way has not
// been listed (or no maps are kept), else the host path that MapDosPath
// would give from them, or Absent.
enum class MapsSay { Found, Absent, Unknown };
class FolderListing;
struct MapsAnswer {
    MapsSay say = MapsSay::Unknown;
    std::string host;  // when Found
    // When Found through a map: the map of the folder the entry lies in, and
    // where the entry's name starts in host.
    const FolderListing* folder = nullptr;
    std::size_t nameAt = 0;
    // When Unknown: a folder on the way that the maps know is spelt in
    // another case than written, so the path as written leads nowhere.
    bool writtenOtherwise = false;
};

// The first two looks of a look-up, the path read once: what the maps say
// and, unless they found it, the host path that MapDosPath gives when every
// component exists with exactly the name written (nothing when the path can
// lead nowhere at all). A caller that finds a file there may take it without
// mapping; otherwise Map decides.
struct FirstLook {
    MapsAnswer maps;
    std::optional<std::string> exact;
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
    FirstLook LookFirst(std::string_view dosPath);
    // The last look of a look-up, for a path that LookFirst did not find:
    // the walk with which Map ends (PathUse::Existing), without the two
    // looks before it again.
    std::optional<std::string> LookFurther(std::string_view dosPath);

    FolderMaps& maps();

  private:
    std::unique_ptr<PathMemory> memory_;
};

}  // namespace kavro
