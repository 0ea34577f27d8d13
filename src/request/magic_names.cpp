// Magic names: the newest file of a group, chosen when the request is
// answered.
#include "request/magic_names.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <tuple>
#include <vector>

#include "base/log.h"
#include "base/text.h"
#include "platform/dos_path.h"
#include "platform/folder_files.h"
#include "request/candidate_batch.h"
#include "request/compiled_requests.h"
#include "request/request.h"

namespace kavro {

namespace {

constexpr std::string_view kSeparators = "\\/";
constexpr std::string_view kWildcards = "*?";

// Where the last component starts.
std::size_t LastComponentAt(std::string_view path) {
    const std::size_t sep = path.find_last_of(kSeparators);
    if (sep != std::string_view::npos) return sep + 1;
    // "X:NAME": the name on the drive's folder.
    return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

// A host name that the DOS path text can carry back to this same file: a
// backslash would split it into components of other folders, and control
// bytes are no part of a name a caller can be sent.
bool CarriableName(std::string_view name) {
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '\\' || byte < 0x20 || byte == 0x7F;
    });
}

// Of equally new files the greatest name wins, compared as DOS compares
// names, without regard to letter case.
bool Newer(const FolderFile& a, const FolderFile& b) {
    return std::make_tuple(a.seconds, a.nanoseconds, UpperCase(a.name), std::cref(a.name)) >
           std::make_tuple(b.seconds, b.nanoseconds, UpperCase(b.name), std::cref(b.name));
}

}  // namespace

void AddMagicName(Config& cfg, std::string_view name, std::optional<std::string_view> path) {
    if (!path) return;
    try {
        cfg.magicNames.push_back(MagicName{UpperCase(name), std::string(*path)});
    } catch (const std::bad_alloc&) {
    }
}

bool IsMagicPattern(std::string_view path) {
    return path.substr(LastComponentAt(path)).find_first_of(kWildcards) != std::string_view::npos;
}

std::optional<std::string> ResolveMagicPath(const std::string& path) {
    const std::size_t at = LastComponentAt(path);
    const std::string_view folderText = std::string_view(path).substr(0, at);
    if (folderText.find_first_of(kWildcards) != std::string_view::npos) return std::nullopt;
    if (!IsMagicPattern(path)) return path;

    // The folder as written, without its last separator ("." when the
    // pattern stands alone, "X:." for one on a drive's folder).
    std::string folder(folderText);
    if (!folder.empty() && kSeparators.find(folder.back()) != std::string_view::npos) {
        folder.pop_back();
    } else {
        folder += '.';
    }
    // The current folder maps to no path of its own; its files are named bare.
    const bool here = folder == ".";
    const std::optional<std::string> hostDir =
        here ? std::optional<std::string>(".") : MapDosPath(folder);
    std::vector<FolderFile> files;
    if (!hostDir || !RegularFilesIn(*hostDir, files)) return std::nullopt;

    const std::string pattern = UpperCase(std::string_view(path).substr(at));
    const FolderFile* newest = nullptr;
    for (const FolderFile& file : files) {
        if (!CarriableName(file.name)) continue;
        if (!patmat(UpperCase(file.name).c_str(), pattern.c_str())) continue;
        if (newest == nullptr || Newer(file, *newest)) newest = &file;
    }
    if (newest == nullptr) return std::nullopt;

    // The chosen path must lead back to the chosen file: another entry
    // that differs from it only in letter case could be found instead.
    std::string chosen = std::string(folderText) + newest->name;
    const std::optional<std::string> back = MapDosPath(UpperCase(chosen));
    if (!back || *back != (here ? "" : *hostDir + "/") + newest->name) return std::nullopt;
    return chosen;
}

bool LoadMagicNames(Config* cfg) {
    if (cfg->magicNames.empty()) return true;
    FLsetCompare(cfg->reqList, CmpReqInfoToStr);
    FLsetCompare(cfg->rspList, CmpRspInfoToRspInfo);

    bool added = true;
    try {
        CompiledRequests reqs(cfg->reqList);
        CandidateBatch batch(cfg);
        std::vector<std::uint32_t> groups;
        std::vector<std::string> missing;  // upper-cased, as candidates hold them
        for (const MagicName& magic : cfg->magicNames) {
            reqs.MatchGroups(magic.name.c_str(), magic.name.size(), groups);
            // A folder is looked into only for a name that was asked for.
            if (groups.empty()) continue;
            std::optional<std::string> target = ResolveMagicPath(magic.path);
            if (!target) {
                target = magic.path;
                missing.push_back(UpperCase(magic.path));
            }
            added = batch.Offer(reqs, groups, target->c_str(), kAliasArea, kAliasArea);
            if (!added) break;
        }
        batch.Finish();
        // The pattern's own text is no file to send, whatever lies there.
        if (!missing.empty()) {
            FLwalk<RspInfo>(cfg->rspList, [&missing](RspInfo* rsp) {
                if (rsp->areaNum == kAliasArea &&
                    std::find(missing.begin(), missing.end(), rsp->path) != missing.end()) {
                    rsp->status = Missing;
                }
            });
        }
    } catch (const std::bad_alloc&) {
        added = false;
    }
    if (!added) {
        LogErr("Error: Insufficient memory.\n");
        return false;
    }
    return true;
}

}  // namespace kavro
