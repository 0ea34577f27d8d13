// Building the file base: read every area, stage every file, commit in order.
#include "indexer/file_base.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "base/text.h"
#include "formats/areas_file.h"
#include "formats/base_stamp.h"
#include "formats/catalogue.h"
#include "formats/long_name_list.h"
#include "formats/master_index.h"
#include "indexer/admission.h"
#include "indexer/base_file_path.h"
#include "indexer/file_list.h"
#include "platform/clock.h"
#include "platform/directory.h"
#include "platform/dos_path.h"
#include "platform/file_lock.h"

namespace kavro::indexer {

const char* const kVacantAreaPath =
    "\\VACANT-AREA\\NO-FILES-LIE-HERE\\THIS-PATH-IS-LONGER-THAN-ANY-PATH-KAVRO-SENDS\\";

namespace {

struct Located {
    const AreaConfig* area;
    std::string dirText;  // with its closing separator
    std::string hostDir;
    std::string listPath;       // the catalogue's name as the areas record gives it
    std::string catalogueHost;  // host folder of the area's catalogue
    bool open = false;          // open to every caller without a password
};

// DOS-style text (a drive or a backslash) takes backslashes; a host path
// takes slashes.
char SeparatorOf(const std::string& path) {
    const bool dos = path.find('\\') != std::string::npos || (path.size() >= 2 && path[1] == ':');
    return dos ? '\\' : '/';
}

std::string WithSeparator(const std::string& path) {
    if (!path.empty() && (path.back() == '/' || path.back() == '\\')) return path;
    return path + SeparatorOf(path);
}

// The last component of a folder's path: the heading of an area without a
// DIR.BBS.
std::string FolderName(const std::string& dir) {
    std::string path = dir;
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    const std::size_t sep = path.find_last_of("/\\:");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string AreaFolderName(std::uint16_t number) {
    char name[8];
    std::snprintf(name, sizeof name, "%05u", static_cast<unsigned>(number));
    return name;
}

// The lock file in a build's catalogues folder: held exclusively while the
// build runs and while a later run removes the folder, shared by every call
// that reads the build.
constexpr const char* kLockName = "BASE.LCK";

// The stamp of the build the areas file at a host path belongs to, if any.
std::optional<formats::BaseStamp> StampOfAreasFile(const std::string& hostPath) {
    formats::AreaRecord first{};
    std::ifstream in(hostPath, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(first.data()), first.size())) return std::nullopt;
    const std::optional<formats::AreasStamp> stamp = formats::AreasStampOf(first);
    return stamp ? std::optional(stamp->stamp) : std::nullopt;
}

// Removes the folder of an earlier build, whose lock this run holds: every
// entry but the lock file, then, when all of them went, the lock file and
// the folder. A folder that keeps an entry keeps its lock file too, so the
// next run tries again.
void RemoveBuildFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    bool emptied = true;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().filename() == kLockName) continue;
        std::error_code removing;
        fs::remove_all(entry.path(), removing);
        if (removing) emptied = false;
    }
    if (ec || !emptied) return;
    fs::remove(folder + "/" + kLockName, ec);
    fs::remove(folder, ec);
}

struct Builder {
    const IndexConfig& cfg;
    BuildReport& report;
    std::vector<StagedFile> staged{};
    // This build's catalogues folder, its stamp and its lock.
    formats::BaseStamp stamp = 0;
    std::string buildHost{};
    std::string buildDos{};
    std::string lockDos{};  // as the areas file names it
    FileLock buildLock{};
    bool keepBuild = false;

    void Fault(const std::string& text) { report.errors.push_back(text); }
    void FaultAt(int line, const std::string& text) {
        Fault(cfg.path + ":" + std::to_string(line) + ": " + text);
    }

    ~Builder() {
        for (const StagedFile& file : staged) {
            DiscardFile(file);
            if (report.state != BaseState::Mixed) DropOldFile(file);
        }
        // The areas file names this build's catalogues once replaced, and
        // may still where a failed rename could not be put back.
        if (!buildHost.empty() && !keepBuild && report.state != BaseState::Mixed) {
            std::error_code ec;
            std::filesystem::remove_all(buildHost, ec);
        }
    }

    bool Stage(const std::string& host, std::string_view bytes) {
        RemoveStaleScratch(host);
        StagedFile file;
        std::string err;
        if (!StageFile(host, bytes, file, err)) {
            Fault("cannot write " + err);
            return false;
        }
        staged.push_back(std::move(file));
        return true;
    }

    // Finds an area's directory as KAVRO will: through the upper-cased text.
    std::optional<Located> Locate(const AreaConfig& area) {
        Located at{&area, WithSeparator(area.dir), {}, {}, {}, false};
        AreaFolder folder;
        if (std::optional<ConfigFinding> fault = ProbeArea(cfg.path, area, folder)) {
            Fault(fault->Text());
            return std::nullopt;
        }
        at.open = OpenToEveryCaller(cfg, area, folder.lowest);
        at.hostDir = folder.hostDir;
        const char sep = SeparatorOf(*cfg.catalogues);
        at.listPath = buildDos + sep + AreaFolderName(area.number) + sep +
                      std::string(formats::kAreaDefaultListName);
        if (at.listPath.size() >= formats::kAreaListPathRoom) {
            FaultAt(area.line, "catalogue path " + at.listPath + " longer than " +
                                   std::to_string(formats::kAreaListPathRoom - 1) + " characters");
            return std::nullopt;
        }
        at.catalogueHost = buildHost + "/" + AreaFolderName(area.number);
        return at;
    }

    // A catalogue is written into this build's own folder, which no reader
    // knows of yet: nothing there is replaced.
    bool WriteCatalogueFile(const std::string& host, std::string_view bytes) {
        StagedFile file;
        std::string err;
        if (!StageFile(host, bytes, file, err) || !CommitFile(file, err)) {
            Fault("cannot write " + err);
            return false;
        }
        return true;
    }

    // A folder of its own for this build's catalogues, named after the
    // build's stamp and locked for as long as the build runs, so that no
    // other run takes it for an earlier build's. The stamp is the time in
    // nanoseconds, the next free one where a folder of that name is there.
    bool MakeBuildFolder(const std::string& root) {
        namespace fs = std::filesystem;
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        stamp = static_cast<formats::BaseStamp>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
        const char sep = SeparatorOf(*cfg.catalogues);
        for (int tries = 0; tries < 1000; ++tries, ++stamp) {
            const std::string name = formats::BaseStampText(stamp);
            const std::string host = root + "/" + name;
            std::error_code ec;
            if (!fs::create_directory(host, ec)) {
                if (!ec) continue;  // an earlier build's
                Fault("cannot make catalogue folder " + host + ": " + ec.message());
                return false;
            }
            buildLock = LockExclusive(host + "/" + kLockName, true);
            if (!buildLock) {
                const int error = errno;
                fs::remove_all(host, ec);
                // Taken for an earlier build's by another run's tidying in
                // the moment between the folder and its lock.
                if (error == ENOENT || error == EWOULDBLOCK) continue;
                Fault("cannot lock " + host + "/" + kLockName + ": " + std::strerror(error));
                return false;
            }
            buildHost = host;
            buildDos = WithSeparator(*cfg.catalogues) + name;
            lockDos = buildDos + sep + kLockName;
            return true;
        }
        Fault("cannot make a catalogue folder in " + root + ": every name tried is taken");
        return false;
    }

    // The folders of earlier builds go once no call can still read them:
    // a call holds the lock of the build it reads, shared; and the build
    // the areas file names now stays for the calls to come, also where
    // another run replaced the base after this one.
    void RemoveEarlierBuilds(const std::string& root, const std::string& areasHost) {
        std::vector<DirEntry> entries;
        std::string err;
        if (!ListDirectory(root, entries, err)) return;
        for (const DirEntry& entry : entries) {
            const std::optional<formats::BaseStamp> earlier = formats::BaseStampOfText(entry.name);
            if (!earlier || *earlier == stamp || entry.kind != EntryKind::Other) continue;
            const std::string folder = root + "/" + entry.name;
            const FileLock lock = LockExclusive(folder + "/" + kLockName, false);
            if (!lock || StampOfAreasFile(areasHost) == earlier) continue;
            RemoveBuildFolder(folder);
        }
    }

    // The host folder of the catalogues, made when it is missing (its
    // parent must exist).
    std::optional<std::string> CatalogueRoot() {
        if (auto root = MapDosPath(*cfg.catalogues)) return root;
        const std::optional<std::string> made = MapDosPath(*cfg.catalogues, PathUse::Create);
        std::string err;
        if (!made) {
            Fault(cfg.path + ": no folder for the catalogues " + *cfg.catalogues);
        } else if (!EnsureDirectory(*made, err)) {
            Fault(cfg.path + ": cannot make the catalogues folder " + *cfg.catalogues + ": " + err);
        } else {
            return made;
        }
        return std::nullopt;
    }

    std::optional<std::string> OutputHost(const std::optional<std::string>& dosPath,
                                          const char* what) {
        if (!dosPath) return std::nullopt;
        std::optional<std::string> host = MapDosPath(*dosPath, PathUse::Create);
        if (!host) Fault(cfg.path + ": no folder for the " + what + " " + *dosPath);
        return host;
    }

    // The area's long names for their list, each with the catalogue record
    // after the indexed files' (every area's: KAVRO tests them against the
    // area on every call), and the open area's files for the file list, by
    // upper-cased name.
    void ListArea(const Located& at, AreaFiles& files, std::vector<ListedArea>& list,
                  std::vector<formats::LongNameEntry>& longNames) {
        const bool serveLong = cfg.longNames.has_value();
        for (std::size_t k = 0; k < files.longNames.size(); ++k) {
            const LongName& n = files.longNames[k];
            if (serveLong) {
                longNames.push_back(
                    {n.upper, at.area->number, static_cast<std::uint16_t>(files.files.size() + k)});
            } else {
                report.skipped.push_back({files.hostPrefix + n.name, kLongNameReason});
            }
        }
        if (!at.open || (!cfg.fileList && !cfg.newFiles)) return;
        std::vector<std::pair<std::string, ListedFile>> listed;
        const auto add = [&](const std::string& key, const std::string& shown,
                             const std::string& hostName, const std::optional<std::string>& desc) {
            const std::optional<HostFileInfo> info = InfoOfHostFile(files.hostPrefix + hostName);
            if (!info) return;  // gone since the scan: nothing to offer
            listed.push_back({key, {shown, info->size, info->mtime, desc.value_or("")}});
        };
        for (const IndexedFile& f : files.files) add(f.name, f.name, f.hostName, f.description);
        if (serveLong) {
            for (const LongName& n : files.longNames) add(n.upper, n.name, n.name, n.description);
        }
        std::sort(listed.begin(), listed.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        ListedArea area{files.dirBbs.value_or(FolderName(at.area->dir)), {}};
        for (auto& [key, file] : listed) area.files.push_back(std::move(file));
        list.push_back(std::move(area));
    }

    bool Run(const ProgressFn& progress) {
        const std::optional<std::string> indexHost = BaseFileHost(*cfg.indexPath);
        const std::optional<std::string> areasHost = BaseFileHost(*cfg.areasPath);
        if (!indexHost) Fault(cfg.path + ": no folder for the index " + *cfg.indexPath);
        std::error_code ec;
        report.hadBase = indexHost && std::filesystem::exists(*indexHost, ec);
        if (!areasHost) Fault(cfg.path + ": no folder for the areas file " + *cfg.areasPath);
        const std::optional<std::string> listHost = OutputHost(cfg.fileList, "file list");
        const std::optional<std::string> longHost = OutputHost(cfg.longNames, "long names");
        const std::optional<std::string> newHost =
            cfg.newFiles ? OutputHost(cfg.newFiles->path, "new files list") : std::nullopt;
        if (!report.errors.empty()) return false;
        const std::optional<std::string> catalogueRoot = CatalogueRoot();
        if (!catalogueRoot || !MakeBuildFolder(*catalogueRoot)) return false;
        const ConfiguredFiles configured = FindConfiguredFiles(cfg, *catalogueRoot);

        std::vector<Located> located;
        for (const AreaConfig& area : cfg.areas) {
            if (auto at = Locate(area)) located.push_back(std::move(*at));
        }
        if (!report.errors.empty()) return false;

        std::vector<formats::IndexEntry> index;
        std::vector<ListedArea> fileList;
        std::vector<formats::LongNameEntry> longNames;
        for (const Located& at : located) {
            AreaFiles files;
            std::string err;
            if (!ScanArea(at.dirText, at.hostDir, files, err, configured)) {
                FaultAt(at.area->line, "cannot read " + err);
                return false;
            }
            ListArea(at, files, fileList, longNames);
            std::vector<std::optional<std::string>> descriptions;
            descriptions.reserve(files.files.size() + files.longNames.size());
            for (std::size_t k = 0; k < files.files.size(); ++k) {
                index.push_back({std::move(files.files[k].name), at.area->number,
                                 static_cast<std::uint16_t>(k)});
                descriptions.push_back(std::move(files.files[k].description));
            }
            if (cfg.longNames) {
                for (LongName& n : files.longNames)
                    descriptions.push_back(std::move(n.description));
            }
            report.files += files.files.size();
            for (SkippedName& s : files.skipped) report.skipped.push_back(std::move(s));

            if (!EnsureDirectory(at.catalogueHost, err)) {
                Fault("cannot make catalogue folder " + err);
                return false;
            }
            const formats::CatalogueBytes catalogue = formats::CatalogueFiles(descriptions);
            if (!WriteCatalogueFile(at.catalogueHost + "/FILES.DAT", catalogue.dat) ||
                !WriteCatalogueFile(at.catalogueHost + "/FILES.DMP", catalogue.dmp)) {
                return false;
            }
            ++report.areas;
            if (progress) progress(report.areas, report.files);
        }

        std::vector<formats::AreaEntry> records(
            cfg.areas.back().number + 1u, formats::AreaEntry{kVacantAreaPath, "", "", kVacantPriv});
        for (const Located& at : located) {
            records[at.area->number] = {at.dirText, at.area->barricade, at.listPath, at.area->priv};
        }
        std::string areasBytes = formats::AreasFileBytes(records);
        formats::PutAreasStamp(areasBytes, {stamp, lockDos});
        if (!Stage(*areasHost, areasBytes)) return false;
        if (listHost && !Stage(*listHost, FileListText(fileList))) return false;
        if (newHost && !Stage(*newHost, FileListText(ChangedSince(
                                            fileList, ClockNow() - std::int64_t{86400} *
                                                                       cfg.newFiles->days)))) {
            return false;
        }
        if (longHost) {
            std::sort(longNames.begin(), longNames.end(), [](const auto& a, const auto& b) {
                if (const int order = a.name.compare(b.name); order != 0) return order < 0;
                return a.area < b.area;
            });
            report.longNames = longNames.size();
            if (!Stage(*longHost,
                       formats::LongNameListText(longNames, formats::LongNamesStampLine(stamp)))) {
                return false;
            }
        }

        // As a BBS keeps it: by name, then by area and record.
        std::sort(index.begin(), index.end(), [](const auto& a, const auto& b) {
            if (const int order = a.name.compare(b.name); order != 0) return order < 0;
            if (a.area != b.area) return a.area < b.area;
            return a.fileNum < b.fileNum;
        });
        if (!Stage(*indexHost, formats::IndexFileBytes(index) + formats::IndexStampTail(stamp)))
            return false;
        if (!CommitAll()) return false;
        // The calls now read this build: they take its lock shared.
        keepBuild = true;
        buildLock = FileLock();
        RemoveEarlierBuilds(*catalogueRoot, *areasHost);
        return true;
    }

    // Everything is written: now the renames, the index last. A call that
    // opens the files meanwhile finds them of two builds and opens them
    // again. When one fails, those before it are put back: the calls then
    // find the old base whole.
    bool CommitAll() {
        for (StagedFile& file : staged) {
            std::string err;
            if (!KeepOldFile(file, err)) {
                Fault("cannot keep the old file to put back on failure: " + err);
                return false;
            }
        }
        for (std::size_t i = 0; i < staged.size(); ++i) {
            std::string err;
            if (CommitFile(staged[i], err)) continue;
            Fault("cannot replace " + err);
            report.state = BaseState::PutBack;
            for (std::size_t j = i; j-- > 0;) {
                if (!PutBackOldFile(staged[j], err)) {
                    Fault("cannot put back the old " + err);
                    report.state = BaseState::Mixed;
                }
            }
            return false;
        }
        report.state = BaseState::Replaced;
        return true;
    }
};

}  // namespace

std::string WhyNotFound(const std::string& dosPath) {
    if (const std::optional<std::string> host = MapDosPath(dosPath, PathUse::Create)) {
        std::error_code ec;
        static_cast<void>(std::filesystem::status(*host, ec));
        if (ec) return ec.message();
    }
    return std::error_code(ENOENT, std::generic_category()).message();
}

std::optional<std::string> WhyUnreadable(const std::string& dosPath, std::string* text) {
    const std::optional<std::string> host = MapDosPath(dosPath);
    if (!host) return WhyNotFound(dosPath);
    std::string bytes, err;
    if (ReadWholeFile(*host, bytes, err) != ReadResult::Ok) {
        // The reason alone: the caller names the file.
        const std::string prefix = *host + ": ";
        return err.rfind(prefix, 0) == 0 ? err.substr(prefix.size()) : err;
    }
    if (text != nullptr) *text = std::move(bytes);
    return std::nullopt;
}

std::optional<ConfigFinding> ProbeArea(const std::string& cfgPath, const AreaConfig& area,
                                       AreaFolder& out) {
    const auto fault = [&](std::string what, std::string why) {
        return ConfigFinding{cfgPath, area.line, std::move(what), std::move(why)};
    };
    const std::optional<std::string> host = MapDosPath(area.dir);
    if (!host) return fault("cannot read directory " + area.dir, WhyNotFound(area.dir));
    std::vector<DirEntry> probe;
    std::string err;
    if (!ListDirectory(*host, probe, err)) return fault("cannot read directory " + area.dir, err);
    const std::optional<std::string> upper = MapDosPath(UpperCase(area.dir));
    if (!upper || !SameHostFile(*upper, *host)) {
        return fault("directory " + area.dir +
                         " is not the one its upper-case name leads to (another entry on the "
                         "way differs only in case)",
                     "");
    }
    out.hostDir = *host;
    out.lowest.reset();
    if (!area.barricade.empty()) {
        std::string text;
        if (std::optional<std::string> why = WhyUnreadable(area.barricade, &text))
            return fault("cannot read barricade file " + area.barricade, std::move(*why));
        out.lowest = LowestBarricadeLevel(text);
    }
    return std::nullopt;
}

bool BuildFileBase(const IndexConfig& cfg, BuildReport& report, const ProgressFn& progress) {
    report = BuildReport{};
    if (!cfg.indexPath || !cfg.areasPath || !cfg.catalogues || cfg.areas.empty()) {
        report.errors.push_back(cfg.path + ": the configuration names no file base to build");
        return false;
    }
    try {
        Builder builder{cfg, report};
        return builder.Run(progress);
    } catch (const std::exception& e) {
        report.errors.push_back(std::string("cannot build the file base: ") + e.what());
        return false;
    }
}

}  // namespace kavro::indexer
