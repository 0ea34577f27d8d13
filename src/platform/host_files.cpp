// The host's files as one run finds them (see host_files.h).
#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <new>
#include <utility>

#include "platform/ascii_case.h"

namespace kavro {

FileStatus StatusOfHostFile(const struct stat& st) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    FileStatus status;
    // The whole size: a file beyond 2 GiB takes its true time to send.
    status.size = static_cast<std::int64_t>(st.st_size);
    status.mtime = st.st_mtime > kMax   ? kMax
                   : st.st_mtime < kMin ? kMin
                                        : static_cast<std::int32_t>(st.st_mtime);
    return status;
}

namespace {

std::optional<RegularFile> RegularFileOf(const struct stat& st, uid_t self) {
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    return RegularFile{StatusOfHostFile(st), static_cast<std::uint64_t>(st.st_dev),
                       static_cast<std::uint64_t>(st.st_ino),
                       st.st_uid == self && (st.st_mode & S_IRUSR) != 0};
}

std::optional<RegularFile> RegularFileAt(const std::string& hostPath, uid_t self) {
    struct stat st;
    if (stat(hostPath.c_str(), &st) != 0) return std::nullopt;
    return RegularFileOf(st, self);
}

// A descriptor of a folder costs two calls (its opening, and the look that
// it is still the folder listed) and one more to close it, and saves only
// part of a look by path for each file after it (on a test machine the
// three calls took 6.2 microseconds, a look by path 2.3 and one through the
// descriptor 1.8): it pays from some twenty files on. A folder of which a
// few files are looked at (a catalogue pair, a barricade file, the few
// files a request takes from an area) is looked at by path; the descriptor
// is taken from the ninth file in a row on.
constexpr std::size_t kFilesBeforeAHandle = 8;

}  // namespace

std::optional<RegularFile> RegularFileAt(const std::string& hostPath) {
    return RegularFileAt(hostPath, geteuid());
}

RunFiles::RunFiles(Keep keep)
    : maps_(keep == Keep::FolderMaps ? FolderMaps::Keep::Maps : FolderMaps::Keep::Nothing),
      paths_(maps_),
      self_(geteuid()) {}

RunFiles::~RunFiles() = default;

std::optional<std::string> RunFiles::MapPath(std::string_view dosPath, PathUse use) {
    return paths_.Map(dosPath, use);
}

std::optional<std::string> RunFiles::MapFolder(std::string_view dosPath) {
    return paths_.MapFolder(dosPath);
}

bool RunFiles::FilesMatching(const std::string& hostDir,
                             const std::function<bool(const std::string& upperName)>& matches,
                             std::vector<FolderFile>& files) {
    files.clear();
    std::vector<std::string> names;
    std::string upper;
    const bool listed = maps_.EachEntryName(hostDir, [&](std::string_view name) {
        upper.assign(name);
        for (char& c : upper) c = UpperChar(c);
        if (matches(upper)) names.emplace_back(name);
    });
    if (!listed) return false;
    for (const std::string& name : names) {
        const std::string path = hostDir.empty() ? name : hostDir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        files.push_back(FolderFile{name, static_cast<std::int64_t>(st.st_mtim.tv_sec),
                                   static_cast<std::int64_t>(st.st_mtim.tv_nsec)});
    }
    return true;
}

void RunFiles::NoteCreated(const std::string& hostPath) {
    maps_.NoteCreatedEntry(hostPath);
}

void RunFiles::NoteRemoved(const std::string& hostPath, bool wasPlainFile) {
    maps_.NoteRemovedEntry(hostPath, wasPlainFile);
}

bool RunFiles::WorthAHandle(const FolderListing& folder) {
    const std::uint64_t version = maps_.Version();
    if (lastFound_.version != version || lastFound_.folder != &folder) {
        lastFound_ = LastFound{version, &folder, 0};
    }
    return ++lastFound_.inARow > kFilesBeforeAHandle;
}

// The regular file a look-up found. One found through a folder's map is
// looked at through a descriptor of that folder, kept while look-ups stay
// in it, so that the host does not walk the whole path again for every
// file; one taken as written was looked at on the way.
std::optional<RegularFile> RunFiles::RegularFileFound(const PathFound& found) {
    if (found.status) return RegularFileOf(*found.status, self_);
    if (found.folder == nullptr) return RegularFileAt(found.host, self_);
    int dir = maps_.OpenFolderHandle(*found.folder);
    if (dir < 0) {
        if (!WorthAHandle(*found.folder)) return RegularFileAt(found.host, self_);
        dir =
            maps_.FolderHandle(*found.folder, std::string_view(found.host).substr(0, found.nameAt));
    }
    if (dir < 0) return RegularFileAt(found.host, self_);
    struct stat st;
    if (fstatat(dir, found.host.c_str() + found.nameAt, &st, 0) != 0) return std::nullopt;
    return RegularFileOf(st, self_);
}

std::optional<FoundFile> RunFiles::FindRegularFile(std::string_view dosPath) {
    try {
        std::optional<PathFound> found = paths_.Find(dosPath);
        if (!found) return std::nullopt;
        std::optional<RegularFile> file = RegularFileFound(*found);
        if (!file) return std::nullopt;
        return FoundFile{std::move(found->host), *file};
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace kavro
