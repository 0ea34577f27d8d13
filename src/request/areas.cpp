// The file area search: every area candidate is tested against its area's
// privilege level (and barricade list) and given the full path of its file.
// When descriptions are wanted, each area's catalogue is looked at as the
// area is entered, for its warnings; the descriptions themselves are read
// once the checks are done (LoadDescriptions), for the files sent alone.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "base/log.h"
#include "base/text.h"
#include "formats/areas_file.h"
#include "platform/files.h"
#include "request/area_catalogue.h"
#include "request/request.h"

namespace kavro {

namespace {

// The mailer and DOS take paths of at most 79 characters.
constexpr std::size_t kMaxFullPath = 79;

using formats::AreaRecord;

// Bytes of the areas file read at a time: a run that enters many areas
// (wildcards over a large base) reads the file in a few pieces instead of
// seeking and reading once or twice per area.
constexpr std::size_t kAreasWindowSize = 65536;

// The areas file and what its first record tells about the others.
struct AreasFile {
    File file;
    bool firstWhole;           // the first record could be read in full
    std::uint16_t recordSize;  // from the first record
    std::string window;        // the piece of the file read last
    std::uint64_t windowAt;    // where it starts
};

// Reads area n's record. A file too short for the first record has no known
// record size, and a record size of 0 would hand every area the first
// record: both count as corrupt for any area that needs reading.
bool ReadAreaRecord(AreasFile& areas, std::uint16_t n, AreaRecord& record) {
    if (!areas.firstWhole) return false;
    if (areas.recordSize == 0 && n != 0) return false;
    const std::uint64_t at = std::uint64_t{n} * areas.recordSize;
    const std::uint64_t end = at + record.size();
    if (at < areas.windowAt || end > areas.windowAt + areas.window.size()) {
        // The piece the record starts in, stretched to hold it whole.
        const std::uint64_t start = at - at % kAreasWindowSize;
        if (start > static_cast<std::uint64_t>(std::numeric_limits<long>::max())) return false;
        try {
            areas.window.resize(std::max<std::size_t>(kAreasWindowSize, end - start));
        } catch (const std::bad_alloc&) {
            // Without room for a piece, the record alone.
            areas.window = std::string();
            areas.windowAt = 0;
            return std::fseek(areas.file.get(), static_cast<long>(at), SEEK_SET) == 0 &&
                   ReadBytes(areas.file.get(), record.data(), record.size()) == record.size();
        }
        areas.windowAt = start;
        std::size_t got = 0;
        if (std::fseek(areas.file.get(), static_cast<long>(start), SEEK_SET) == 0) {
            got = ReadBytes(areas.file.get(), areas.window.data(), areas.window.size());
        }
        areas.window.resize(got);
        if (end > start + got) return false;
    }
    std::memcpy(record.data(), areas.window.data() + (at - areas.windowAt), record.size());
    return true;
}

// The area entered last, with its barricade list.
struct EnteredArea {
    std::optional<std::uint16_t> number;  // none before the first area
    std::string filePath;                 // upper-cased
    Priv priv;
    BarList bars;
    bool barsUnread = false;  // its barricade file failed partway: the area is closed

    EnteredArea() : priv(0), bars{} { FLfixed(&bars, sizeof(BarInfo*)); }
    ~EnteredArea() { ClearBarList(&bars); }
    EnteredArea(const EnteredArea&) = delete;
    EnteredArea& operator=(const EnteredArea&) = delete;
};

void LogUnopenable(const char* areasPath) {
    LogErr("Error: Unable to open areas file:\n");
    LogErr("       %s.\n", areasPath ? areasPath : "(null)");
}

void LogCorrupt(const char* areasPath) {
    LogErr("Error: Possibly corrupt record in areas file:\n");
    LogErr("       %s.\n", areasPath);
}

// Leaves the previous area and takes over area n's record; false when the
// record cannot be read. An area whose catalogue would open is noted in the
// run's record, for the descriptions.
bool EnterArea(Config& cfg, AreasFile& areas, std::uint16_t n, EnteredArea& area) {
    ClearBarList(&area.bars);

    AreaRecord record{};
    if (!ReadAreaRecord(areas, n, record)) return false;
    area.number = n;
    area.filePath = UpperCase(formats::AreaFilePath(record));
    area.priv = formats::AreaPriv(record);

    const std::string_view barPath = formats::AreaBarricadePath(record);
    area.barsUnread = false;
    if (cfg.barricade && !barPath.empty()) {
        char path[formats::kAreaBarricadeRoom + 1] = {};
        barPath.copy(path, barPath.size());
        area.barsUnread = !LoadBarList(&area.bars, path, cfg.files);
    }

    if (cfg.describe) {
        std::string listPath(formats::AreaListPath(record));
        if (listPath.empty()) {
            listPath.reserve(area.filePath.size() + formats::kAreaDefaultListName.size());
            listPath.append(area.filePath).append(formats::kAreaDefaultListName);
        }
        if (CatalogueOpens(listPath, cfg.files)) {
            try {
                cfg.catalogues.push_back({n, std::move(listPath)});
            } catch (const std::bad_alloc&) {
                // Without room for the note the area simply has no
                // descriptions.
            }
        }
    }
    return true;
}

// "!" entries give their level to the operator name, which is the caller's
// own unchecked claim: it is believed only on a password-protected session.
const char* TrustedOperatorName(const Config& cfg) {
    if (cfg.secure != 1 || !cfg.sysopName || cfg.sysopName->empty()) return nullptr;
    return cfg.sysopName->c_str();
}

int SearchAreas(Config* cfg) {
    const char* areasPath = cfg->areasPath ? cfg->areasPath->c_str() : nullptr;
    AreasFile areas{};
    areas.file = std::move(cfg->base.areas);
    if (!areas.file && areasPath)
        areas.file = OpenFile(cfg->files, areasPath, "rb", Share::DenyNone);
    if (!areas.file) {
        LogUnopenable(areasPath);
        return 0;
    }
    AreaRecord first{};
    areas.firstWhole = ReadBytes(areas.file.get(), first.data(), first.size()) == first.size();
    // A read error is no short file: the areas file is as good as unopened.
    if (ReadFailed(areas.file.get())) {
        LogUnopenable(areasPath);
        return 0;
    }
    areas.recordSize = formats::AreaRecordSize(first);

    EnteredArea area;
    const char* opName = TrustedOperatorName(*cfg);
    cfg->catalogues.clear();

    // The walk stops at the first area whose record cannot be read.
    const RspInfo* unreadable = FLwalk<RspInfo>(cfg->rspList, [&](RspInfo* rsp) {
        if (rsp->areaNum == kAliasArea) return false;
        if (area.number != rsp->areaNum && !EnterArea(*cfg, areas, rsp->areaNum, area)) {
            return true;
        }

        const char* password =
            (rsp->req && rsp->req->password) ? rsp->req->password.c_str() : nullptr;
        if (area.barsUnread) {
            rsp->status = NoPrivilege;
            rsp->barred = Barred::Unread;
            return false;
        }
        const Priv level = ChkBarPriv(&area.bars, opName, password, cfg->priv);
        if (level < area.priv) {
            rsp->status = NoPrivilege;
            if (cfg->priv >= area.priv) rsp->barred = Barred::Lowered;
            return false;
        }

        // Of its exact size: a path kept for every candidate of the run.
        std::string fullPath;
        fullPath.reserve(area.filePath.size() + rsp->path.size());
        fullPath.append(area.filePath).append(rsp->path);
        if (fullPath.size() > kMaxFullPath) {
            // A shortened path could name another file; under its real name
            // the file cannot be reached, so it counts as not there.
            rsp->status = Missing;
            return false;
        }
        rsp->path = std::move(fullPath);
        return false;
    });
    if (unreadable != nullptr) {
        if (ReadFailed(areas.file.get())) {
            LogUnopenable(areasPath);
        } else {
            LogCorrupt(areasPath);
        }
        return 0;
    }
    return 1;
}

}  // namespace

int LoadAreas(Config* cfg) {
    try {
        return SearchAreas(cfg);
    } catch (const std::bad_alloc&) {
        LogErr("Error: Insufficient memory.\n");
        return 0;
    }
}

}  // namespace kavro
