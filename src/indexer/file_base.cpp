// Building the file base: read every area, stage every file, commit in order.
#include "indexer/file_base.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "base/text.h"
#include "formats/areas_file.h"
#include "formats/catalogue.h"
#include "formats/master_index.h"
#include "formats/text_lists.h"
#include "indexer/admission.h"
#include "indexer/file_list.h"
#include "platform/directory.h"
#include "platform/dos_path.h"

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

constexpr const char* kLongNamesHeader =
    "; Names too long for the file index, written by kavro-index: each stands\r\n"
    "; for the file after it. Every run replaces this file.\r\n";

std::string AreaFolderName(std::uint16_t number) {
    char name[8];
    std::snprintf(name, sizeof name, "%05u", static_cast<unsigned>(number));
    return name;
}

struct Builder {
    const IndexConfig& cfg;
    BuildReport& report;
    std::vector<StagedFile> staged{};

    void Fault(const std::string& text) { report.errors.push_back(text); }
    void FaultAt(int line, const std::string& text) {
        Fault(cfg.path + ":" + std::to_string(line) + ": " + text);
    }

    ~Builder() {
        for (const StagedFile& file : staged) {
            DiscardFile(file);
            if (report.state != BaseState::Mixed) DropOldFile(file);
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
    std::optional<Located> Locate(const AreaConfig& area, const std::string& catalogueRoot) {
        Located at{&area, WithSeparator(area.dir), {}, {}, {}, false};
        AreaFolder folder;
        if (std::optional<ConfigFinding> fault = ProbeArea(cfg.path, area, folder)) {
            Fault(fault->Text());
            return std::nullopt;
        }
        at.open = OpenToEveryCaller(cfg, area, folder.lowest);
        at.hostDir = folder.hostDir;
        const char sep = SeparatorOf(*cfg.catalogues);
        at.listPath = WithSeparator(*cfg.catalogues) + AreaFolderName(area.number) + sep +
                      std::string(formats::kAreaDefaultListName);
        if (at.listPath.size() >= formats::kAreaListPathRoom) {
            FaultAt(area.line, "catalogue path " + at.listPath + " longer than " +
                                   std::to_string(formats::kAreaListPathRoom - 1) + " characters");
            return std::nullopt;
        }
        at.catalogueHost = catalogueRoot + "/" + AreaFolderName(area.number);
        return at;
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

    // The area's files for the file list and its long names for the alias
    // list, by upper-cased name.
    void ListArea(const Located& at, AreaFiles& files, std::vector<ListedArea>& list,
                  std::vector<formats::AliasEntry>& aliases) {
        const bool serveLong = at.open && cfg.longNames.has_value();
        for (const LongName& n : files.longNames) {
            if (serveLong) {
                aliases.push_back({n.upper, at.dirText + n.name});
            } else {
                report.skipped.push_back({files.hostPrefix + n.name, kLongNameReason});
            }
        }
        if (!at.open || !cfg.fileList) return;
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
        const std::optional<std::string> indexHost = MapDosPath(*cfg.indexPath, PathUse::Create);
        const std::optional<std::string> areasHost = MapDosPath(*cfg.areasPath, PathUse::Create);
        if (!indexHost) Fault(cfg.path + ": no folder for the index " + *cfg.indexPath);
        std::error_code ec;
        report.hadBase = indexHost && std::filesystem::exists(*indexHost, ec);
        if (!areasHost) Fault(cfg.path + ": no folder for the areas file " + *cfg.areasPath);
        const std::optional<std::string> listHost = OutputHost(cfg.fileList, "file list");
        const std::optional<std::string> longHost = OutputHost(cfg.longNames, "long names");
        if (!report.errors.empty()) return false;
        const std::optional<std::string> catalogueRoot = CatalogueRoot();
        if (!catalogueRoot) return false;

        std::vector<Located> located;
        for (const AreaConfig& area : cfg.areas) {
            if (auto at = Locate(area, *catalogueRoot)) located.push_back(std::move(*at));
        }
        if (!report.errors.empty()) return false;

        std::vector<formats::IndexEntry> index;
        std::vector<ListedArea> fileList;
        std::vector<formats::AliasEntry> aliases;
        for (const Located& at : located) {
            AreaFiles files;
            std::string err;
            if (!ScanArea(at.dirText, at.hostDir, files, err)) {
                FaultAt(at.area->line, "cannot read " + err);
                return false;
            }
            ListArea(at, files, fileList, aliases);
            std::vector<std::optional<std::string>> descriptions;
            descriptions.reserve(files.files.size());
            for (std::size_t k = 0; k < files.files.size(); ++k) {
                index.push_back({std::move(files.files[k].name), at.area->number,
                                 static_cast<std::uint16_t>(k)});
                descriptions.push_back(std::move(files.files[k].description));
            }
            report.files += files.files.size();
            for (SkippedName& s : files.skipped) report.skipped.push_back(std::move(s));

            if (!EnsureDirectory(at.catalogueHost, err)) {
                Fault("cannot make catalogue folder " + err);
                return false;
            }
            const formats::CatalogueBytes catalogue = formats::CatalogueFiles(descriptions);
            if (!Stage(at.catalogueHost + "/FILES.DAT", catalogue.dat) ||
                !Stage(at.catalogueHost + "/FILES.DMP", catalogue.dmp)) {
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
        if (!Stage(*areasHost, formats::AreasFileBytes(records))) return false;
        if (listHost && !Stage(*listHost, FileListText(fileList))) return false;
        if (longHost) {
            std::sort(aliases.begin(), aliases.end(),
                      [](const auto& a, const auto& b) { return a.name < b.name; });
            report.longNames = aliases.size();
            if (!Stage(*longHost, kLongNamesHeader + formats::AliasListText(aliases))) return false;
        }

        // As a BBS keeps it: by name, then by area and record.
        std::sort(index.begin(), index.end(), [](const auto& a, const auto& b) {
            if (const int order = a.name.compare(b.name); order != 0) return order < 0;
            if (a.area != b.area) return a.area < b.area;
            return a.fileNum < b.fileNum;
        });
        if (!Stage(*indexHost, formats::IndexFileBytes(index))) return false;
        return CommitAll();
    }

    // Everything is written: now the renames, the index last, so that the
    // index never names a record the areas file or a catalogue lacks. When
    // one fails, those before it are put back: a reader then sees the old
    // base whole, not new catalogues under the old index.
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
