// The file base as one call reads it. kavro-index replaces the long-name
// list, the areas file and the index one after another, each by a rename,
// and stamps all three with the number of their build. A file once open
// keeps the bytes it had, whatever is renamed over its path later: so the
// three are opened first, together, and opened again while their stamps
// differ; the stages then read these open files. The areas file names the
// lock file of its build's catalogues folder: held shared, it keeps that
// folder from being removed before the descriptions are read.
#include <algorithm>
#include <chrono>
#include <functional>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "base/log.h"
#include "formats/base_stamp.h"
#include "formats/master_index.h"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "request/request.h"

namespace kavro {

namespace {

using formats::BaseStamp;

// Opened again for about a second: a replacement takes a few renames, but
// its process may be held up between them on a busy host.
constexpr int kAttempts = 12;

std::chrono::milliseconds PauseAfter(int attempt) {
    return std::chrono::milliseconds(std::min(1 << attempt, 250));
}

std::optional<BaseStamp> IndexStamp(std::FILE* index) {
    const std::optional<std::uint64_t> size = StreamFileSize(index);
    if (!size || *size % formats::kIndexRecordBytes != formats::kIndexStampBytes)
        return std::nullopt;
    char tail[formats::kIndexStampBytes];
    if (ReadBytesAt(index, *size - sizeof tail, tail, sizeof tail) != sizeof tail)
        return std::nullopt;
    return formats::IndexStampOf(std::string_view(tail, sizeof tail));
}

std::optional<formats::AreasStamp> AreasStamp(std::FILE* areas) {
    formats::AreaRecord first{};
    if (ReadBytesAt(areas, 0, first.data(), first.size()) != first.size()) return std::nullopt;
    return formats::AreasStampOf(first);
}

std::optional<BaseStamp> LongNamesStamp(std::FILE* list) {
    char head[formats::kLongNamesHeadBytes];
    const std::size_t got = ReadBytesAt(list, 0, head, sizeof head);
    return formats::LongNamesStampOf(std::string_view(head, got));
}

// The files opened once, and what they tell of their builds.
struct Opening {
    OpenedBase files;
    bool oneBuild = true;
    std::optional<std::string> lockPath;  // the build's lock file, when it names one
};

File OpenIfSet(const std::optional<std::string>& path, const char* mode) {
    return path && !path->empty() ? OpenFile(*path, mode, Share::DenyNone) : File{};
}

Opening OpenOnce(const Config& cfg) {
    Opening o;
    o.files.longNames = OpenIfSet(cfg.longnamesPath, "r");
    o.files.index = OpenIfSet(cfg.indexPath, "rb");
    o.files.areas = OpenIfSet(cfg.areasPath, "rb");
    // The stamps of the files that opened: no stamp at all is a build too
    // (a base that kavro-index did not write).
    std::vector<std::optional<BaseStamp>> stamps;
    if (o.files.longNames) stamps.push_back(LongNamesStamp(o.files.longNames.get()));
    if (o.files.index) stamps.push_back(IndexStamp(o.files.index.get()));
    if (o.files.areas) {
        const std::optional<formats::AreasStamp> areas = AreasStamp(o.files.areas.get());
        stamps.push_back(areas ? std::optional(areas->stamp) : std::nullopt);
        if (areas && !areas->lockPath.empty()) o.lockPath = areas->lockPath;
    }
    o.oneBuild =
        std::adjacent_find(stamps.begin(), stamps.end(), std::not_equal_to<>()) == stamps.end();
    return o;
}

// The build's lock, shared; none when it cannot be taken (its folder is
// being removed: the files opened are no longer the base's).
FileLock LockBuild(const std::string& lockPath) {
    const std::optional<std::string> host = MapDosPath(lockPath);
    return host ? LockShared(*host) : FileLock();
}

}  // namespace

int OpenFileBase(Config* cfg) try {
    for (int attempt = 1;; ++attempt) {
        Opening o = OpenOnce(*cfg);
        if (o.oneBuild && o.lockPath) o.files.build = LockBuild(*o.lockPath);
        const bool whole = o.oneBuild && (!o.lockPath || o.files.build);
        if (whole || attempt == kAttempts) {
            // Still apart after so long: the base was left so (a build that
            // failed half-way), and is read as it stands.
            if (!o.oneBuild) {
                LogErr("Warning: Files of the file base are not of one build:\n");
                LogErr("         %s.\n", cfg->indexPath ? cfg->indexPath->c_str() : "(null)");
            } else if (!whole) {
                LogErr("Warning: Unable to open file:\n");
                LogErr("         %s.\n", o.lockPath->c_str());
            }
            cfg->base = std::move(o.files);
            return 1;
        }
        std::this_thread::sleep_for(PauseAfter(attempt));
    }
} catch (const std::bad_alloc&) {
    // Without room to look, each stage opens its file itself.
    cfg->base = OpenedBase();
    return 1;
}

}  // namespace kavro
