// DOS paths on the host: drive letters become directories, and each
// component is found on the host without regard to case.
#include "platform/dos_path.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/env.h"
#include "platform/folder_maps.h"
#include "platform/folder_reader.h"

namespace kavro {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Host paths longer than this cannot be opened anyway; stopping there keeps
// the work bounded for absurd input.
constexpr std::size_t kMaxHostPath = PATH_MAX;

// A host path under construction. An empty path is the current directory.
class HostPath {
  public:
    explicit HostPath(std::string start) : path_(std::move(start)) {}
    // Room for one name more than start.
    HostPath(std::string_view start, std::size_t name) {
        path_.reserve(start.size() + 1 + name);
        path_ = start;
    }

    const std::string& str() const { return path_; }
    std::string Take() { return std::move(path_); }

    // Room for the components still to come, so that appending them does
    // not move the path again and again.
    template <typename List>
    void Reserve(const List& parts) {
        std::size_t size = path_.size();
        for (std::string_view part : parts) size += part.size() + 1;
        path_.reserve(size);
    }

    void Append(std::string_view name) {
        if (!path_.empty() && path_.back() != '/') path_ += '/';
        path_ += name;
    }

    // True when the directory holds an entry of exactly this name.
    bool HasExact(std::string_view name) const {
        HostPath candidate = *this;
        candidate.Append(name);
        struct stat st;
        return lstat(candidate.path_.c_str(), &st) == 0;
    }

    // The directory's entry whose name equals name but for ASCII case; the
    // first in byte order when several do.
    std::optional<std::string> FindNoCase(std::string_view name) const {
        FolderReader folder(path_);
        std::optional<std::string> best;
        while (const dirent* entry = folder.Next()) {
            const std::string_view entryName(entry->d_name);
            if (!EqualNoCase(entryName, name)) continue;
            // char_traits<char> compares as unsigned char: byte order.
            if (!best || entryName < *best) best = std::string(entryName);
        }
        return best;
    }

  private:
    std::string path_;
};

// The components of a path; the few of most paths are kept without an
// allocation.
class Parts {
  public:
    void push_back(std::string_view part) {
        if (!spilt_ && count_ < kFew) {
            few_[count_++] = part;
            return;
        }
        if (!spilt_) Spill(2 * kFew);
        many_.push_back(part);
        ++count_;
    }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const std::string_view* begin() const { return spilt_ ? many_.data() : few_.data(); }
    const std::string_view* end() const { return begin() + count_; }
    std::string_view operator[](std::size_t i) const { return begin()[i]; }
    std::string_view back() const { return begin()[count_ - 1]; }

  private:
    static constexpr std::size_t kFew = 8;
    void Spill(std::size_t most) {
        many_.reserve(most);
        many_.assign(few_.begin(), few_.begin() + static_cast<std::ptrdiff_t>(count_));
        spilt_ = true;
    }
    std::array<std::string_view, kFew> few_{};
    std::vector<std::string_view> many_;
    std::size_t count_ = 0;
    bool spilt_ = false;
};

// The components between separators; empty ones (repeated separators) and
// "." add nothing.
Parts Components(std::string_view rest) {
    Parts parts;
    std::size_t pos = 0;
    while (pos < rest.size()) {
        std::size_t end = pos;
        while (end < rest.size() && !IsSeparator(rest[end])) ++end;
        const std::string_view part = rest.substr(pos, end - pos);
        if (!part.empty() && part != ".") parts.push_back(part);
        pos = end + 1;
    }
    return parts;
}

// Where a path starts on the host and the components it names from there;
// nothing when it can lead nowhere.
struct SplitPath {
    // A drive's directory read for this look-up alone; else the start is
    // one of the run's drive directories or a literal, which outlive it.
    std::optional<std::string> ownStart;
    std::string_view sharedStart;
    Parts parts;
    // The path as written up to its last separator, when a plain name
    // follows it: the last component alone, after the folder the text
    // before it names. Empty otherwise.
    std::string_view writtenFolder;

    std::string_view Start() const { return ownStart ? std::string_view(*ownStart) : sharedStart; }
};

// The drive directories of a run: the environment is read once a run for
// each drive (it may change between runs, never during one).
struct DriveDirs {
    std::array<std::optional<std::string>, 26> dirs;
    std::array<bool, 26> read{};
};

// The directory a drive letter stands for; null when none.
std::string DriveVariable(char upper) {
    std::string var = "KAVRO_DRIVE_";
    var += upper;
    return var;
}

// A folder a look-up through the maps reached, remembered for the next
// look-ups: candidates come folder by folder, so the next one most likely
// lies in the same folder, and the one after the last in the same area
// tree lies beside it (a sibling under the same parent).
struct RememberedFolder {
    std::uint64_t version = 0;  // of the maps that gave it
    // The folder as the look-up named it: start, a NUL, then each component
    // and a "/" (neither can be part of a component).
    std::string key;
    std::string host;
    const FolderListing* listing = nullptr;
    // Some folder on the way to it is spelt in another case than written.
    bool otherCase = false;
    // The folder as the last look-up in it wrote it (see SplitPath), when
    // it did so: a path of this text and a plain name needs no splitting.
    std::string written;
};

}  // namespace

// What the path mapping keeps between the look-ups of a run.
struct PathMemory {
    explicit PathMemory(FolderMaps& folderMaps) : maps(folderMaps) {}
    FolderMaps& maps;
    DriveDirs drives;
    // The folder a look-up through the maps reached last, and its parent.
    RememberedFolder lastFolder;
    RememberedFolder lastParent;
};

namespace {

// The directory a drive letter stands for; null when none. Without maps
// (outside a run) the environment is read for every look-up.
const std::string* DriveDir(PathMemory& m, char letter, std::optional<std::string>& scratch) {
    const char upper = UpperChar(letter);
    if (m.maps.Version() == 0) {
        scratch = GetEnv(DriveVariable(upper));
        return scratch ? &*scratch : nullptr;
    }
    const auto at = static_cast<std::size_t>(upper - 'A');
    if (!m.drives.read[at]) {
        m.drives.dirs[at] = GetEnv(DriveVariable(upper));
        m.drives.read[at] = true;
    }
    return m.drives.dirs[at] ? &*m.drives.dirs[at] : nullptr;
}

std::optional<SplitPath> Split(PathMemory& m, std::string_view dosPath) {
    if (dosPath.empty() || dosPath.find('\0') != dosPath.npos) return std::nullopt;

    SplitPath split;
    std::string_view rest = dosPath;
    if (rest.size() >= 2 && rest[1] == ':' && IsAsciiLetter(rest[0])) {
        std::optional<std::string> scratch;
        const std::string* dir = DriveDir(m, rest[0], scratch);
        // An empty value names no directory, so the drive leads nowhere.
        if (dir == nullptr || dir->empty()) return std::nullopt;
        if (scratch) {
            split.ownStart = std::move(scratch);
        } else {
            split.sharedStart = *dir;
        }
        rest.remove_prefix(2);
    } else if (IsSeparator(rest[0])) {
        split.sharedStart = "/";
    }

    split.parts = Components(rest);
    // A drive or root alone names a directory, never a file.
    if (split.parts.empty()) return std::nullopt;
    const std::size_t cut = dosPath.find_last_of("\\/");
    if (cut != dosPath.npos && dosPath.substr(cut + 1) == split.parts.back()) {
        split.writtenFolder = dosPath.substr(0, cut + 1);
    }
    return split;
}

// Whether the first folderParts components of split name the folder.
bool IsFolder(const PathMemory& m, const RememberedFolder& folder, const SplitPath& split,
              std::size_t folderParts) {
    if (folder.version != m.maps.Version()) return false;
    std::string_view key = folder.key;
    if (!key.starts_with(split.Start())) return false;
    key.remove_prefix(split.Start().size());
    if (key.empty() || key.front() != '\0') return false;
    key.remove_prefix(1);
    for (std::size_t i = 0; i < folderParts; ++i) {
        const std::string_view part = split.parts[i];
        if (!key.starts_with(part) || key.size() == part.size() || key[part.size()] != '/') {
            return false;
        }
        key.remove_prefix(part.size() + 1);
    }
    return key.empty();
}

void Remember(const PathMemory& m, RememberedFolder& folder, const SplitPath& split,
              std::size_t folderParts, const std::string& host, const FolderListing* listing,
              bool otherCase) {
    folder.version = 0;
    folder.key.assign(split.Start());
    folder.key += '\0';
    for (std::size_t i = 0; i < folderParts; ++i) {
        folder.key += split.parts[i];
        folder.key += '/';
    }
    folder.host = host;
    folder.listing = listing;
    folder.otherCase = otherCase;
    folder.written.clear();
    folder.version = m.maps.Version();
}

// A component that names an entry of the folder it follows.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return IsSeparator(c) || c == '\0'; });
}

// The name of a path that is the folder looked in last, written as that
// look-up wrote it, and a plain name: the path needs no splitting, for it
// splits into that folder's components and the name.
std::optional<std::string_view> NameInLastFolder(const PathMemory& m, std::string_view dosPath) {
    const RememberedFolder& last = m.lastFolder;
    if (last.written.empty() || !dosPath.starts_with(last.written) ||
        last.version != m.maps.Version()) {
        return std::nullopt;
    }
    const std::string_view name = dosPath.substr(last.written.size());
    if (!IsPlainName(name)) return std::nullopt;
    return name;
}

// The entry for a name in a folder the maps know, at the folder's host path;
// nothing when the folder holds none and the path is not for creating.
std::optional<PathFound> InFolder(HostPath host, const FolderListing& listing,
                                  std::string_view name, PathUse use) {
    if (const std::optional<std::string> found = listing.EntryFor(name)) {
        host.Append(*found);
    } else if (use == PathUse::Create) {
        host.Append(name);
    } else {
        return std::nullopt;
    }
    if (host.str().size() > kMaxHostPath) return std::nullopt;
    PathFound found;
    found.nameAt = host.str().size() - name.size();
    found.host = host.Take();
    found.folder = &listing;
    return found;
}

// The rest of a path from its index-th component on, spelt as written after
// the host path reached so far.
std::optional<std::string> AsWritten(const HostPath& reached, const Parts& parts,
                                     std::size_t index) {
    HostPath host = reached;
    for (std::size_t i = index; i < parts.size(); ++i) host.Append(parts[i]);
    if (host.str().size() > kMaxHostPath) return std::nullopt;
    return host.Take();
}

// The look-up, component by component from the path's start. In each folder
// the name as spelt comes first; else the folder's map, the folder listed
// once a run (or, without maps, read afresh) and the first case twin in byte
// order taken. Every shortcut below gives the walk's own answer:
//   - a folder the run has listed answers from its map, without the host;
//   - the folder looked in last, or its parent, is not found again;
//   - at the first folder the maps do not know, one look at the rest of the
//     path as spelt: when it exists so, every name on the way exists
//     exactly, which is what each step would take;
//   - below a folder spelt in another case than written the names most
//     likely are so too (a Unix tree in lower case): that folder is listed
//     at once, and its map answers the exact name as well.
// A folder whose listing failed this run is not read again: a case-blind
// search of it fails as its listing did.
std::optional<PathFound> Walk(PathMemory& m, const SplitPath& split, PathUse use) {
    const Parts& parts = split.parts;
    const std::size_t folderParts = parts.size() - 1;
    const bool keep = m.maps.Version() != 0;

    HostPath host(std::string{});
    std::size_t i = 0;
    bool otherCase = false;  // some folder on the way is spelt otherwise
    const FolderListing* remembered = nullptr;
    bool fromLast = false;
    bool beside = false;
    if (keep && IsFolder(m, m.lastFolder, split, folderParts)) {
        host = HostPath(m.lastFolder.host, parts.back().size());
        i = folderParts;
        otherCase = m.lastFolder.otherCase;
        remembered = m.lastFolder.listing;
        fromLast = true;
    } else if (keep && folderParts > 0 && IsFolder(m, m.lastParent, split, folderParts - 1)) {
        // A folder beside the last one: looked for in their parent's map.
        host = HostPath(m.lastParent.host);
        i = folderParts - 1;
        otherCase = m.lastParent.otherCase;
        remembered = m.lastParent.listing;
        beside = true;
    } else {
        host = HostPath(std::string(split.Start()));
    }
    host.Reserve(parts);

    bool restTried = false;
    // The folder's parent, remembered for the folders beside it.
    std::string parentHost;
    const FolderListing* parent = nullptr;
    bool parentOtherCase = false;
    for (; i < parts.size(); ++i) {
        if (host.str().size() > kMaxHostPath) return std::nullopt;
        const std::string_view part = parts[i];
        const bool last = i == folderParts;
        if (part == "..") {
            host.Append(part);
            remembered = nullptr;
            continue;
        }
        const FolderListing* listing = remembered;
        remembered = nullptr;
        if (listing == nullptr) listing = m.maps.KnownFolder(host.str());
        if (listing == nullptr && otherCase) listing = m.maps.MappedFolder(host.str());
        if (listing == nullptr) {
            if (!otherCase && !restTried) {
                restTried = true;
                if (std::optional<std::string> whole = AsWritten(host, parts, i)) {
                    struct stat st;
                    if (stat(whole->c_str(), &st) == 0) {
                        PathFound found;
                        found.host = std::move(*whole);
                        found.status = st;
                        return found;
                    }
                }
            }
            if (host.HasExact(part)) {
                host.Append(part);
                continue;
            }
            listing = m.maps.MappedFolder(host.str());
        }
        if (listing != nullptr) {
            if (last) {
                if (!fromLast) {
                    Remember(m, m.lastFolder, split, folderParts, host.str(), listing, otherCase);
                    if (parent != nullptr && !beside) {
                        Remember(m, m.lastParent, split, folderParts - 1, parentHost, parent,
                                 parentOtherCase);
                    }
                }
                if (!split.writtenFolder.empty()) m.lastFolder.written = split.writtenFolder;
                return InFolder(std::move(host), *listing, part, use);
            }
            const std::optional<std::string> found = listing->EntryFor(part);
            if (!found) return std::nullopt;
            if (i + 1 == folderParts) {
                parentHost = host.str();
                parent = listing;
                parentOtherCase = otherCase;
            }
            otherCase = otherCase || *found != part;
            host.Append(*found);
            continue;
        }
        if (!m.maps.ListingFailed(host.str())) {
            if (const std::optional<std::string> found = host.FindNoCase(part)) {
                // The exact name was asked for above: this one differs in case.
                otherCase = true;
                host.Append(*found);
                continue;
            }
        }
        if (!last || use != PathUse::Create) return std::nullopt;
        host.Append(part);
    }
    if (host.str().size() > kMaxHostPath) return std::nullopt;
    PathFound found;
    found.host = host.Take();
    return found;
}

// The one entry of every look-up.
std::optional<PathFound> Find(PathMemory& m, std::string_view dosPath, PathUse use) {
    if (const std::optional<std::string_view> name = NameInLastFolder(m, dosPath)) {
        return InFolder(HostPath(m.lastFolder.host, name->size()), *m.lastFolder.listing, *name,
                        use);
    }
    const std::optional<SplitPath> split = Split(m, dosPath);
    if (!split) return std::nullopt;
    return Walk(m, *split, use);
}

std::optional<std::string> Map(PathMemory& m, std::string_view dosPath, PathUse use) {
    std::optional<PathFound> found = Find(m, dosPath, use);
    if (!found) return std::nullopt;
    return std::move(found->host);
}

}  // namespace

DosPaths::DosPaths(FolderMaps& maps) : memory_(std::make_unique<PathMemory>(maps)) {}

DosPaths::~DosPaths() = default;

FolderMaps& DosPaths::maps() {
    return memory_->maps;
}

std::optional<std::string> DosPaths::Map(std::string_view dosPath, PathUse use) {
    try {
        return kavro::Map(*memory_, dosPath, use);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<std::string> DosPaths::MapFolder(std::string_view dosPath) {
    try {
        std::string_view rest = dosPath;
        std::optional<std::string> start;
        if (rest.size() >= 2 && rest[1] == ':' && IsAsciiLetter(rest[0])) {
            std::optional<std::string> scratch;
            const std::string* dir = DriveDir(*memory_, rest[0], scratch);
            if (dir == nullptr || dir->empty()) return std::nullopt;
            start = *dir;
            rest.remove_prefix(2);
        } else if (!rest.empty() && IsSeparator(rest[0])) {
            start = "/";
        }
        if (start && rest.find('\0') == rest.npos && Components(rest).empty()) return start;
        return kavro::Map(*memory_, dosPath, PathUse::Existing);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<PathFound> DosPaths::Find(std::string_view dosPath, PathUse use) {
    try {
        return kavro::Find(*memory_, dosPath, use);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<std::string> MapDosPath(std::string_view dosPath, PathUse use) {
    FolderMaps none(FolderMaps::Keep::Nothing);
    return DosPaths(none).Map(dosPath, use);
}

}  // namespace kavro
