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

// A host name that can be sent under the path text: a backslash would split
// the DOS path into components of other folders, and a blank or a control
// byte is no part of a name a caller can be sent (binkd's response list
// would cut the line there).
bool SendableName(std::string_view name) {
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '\\' || byte <= 0x20 || byte == 0x7F;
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

std::optional<std::string> ResolveMagicPath(HostFiles& files, const std::string& path) {
    const std::size_t at = LastComponentAt(path);
    const std::string_view folderText = std::string_view(path).substr(0, at);
    if (folderText.find_first_of(kWildcards) != std::string_view::npos) return std::nullopt;
    if (!IsMagicPattern(path)) return path;

    // The folder as written: a drive or the root alone names one too. A
    // pattern without a folder looks in the current one, and its files are
    // named bare.
    const bool here = folderText.empty();
    const std::optional<std::string> hostDir =
        here ? std::optional<std::string>("") : files.MapFolder(folderText);
    if (!hostDir) return std::nullopt;
    const std::string inFolder = here || hostDir->ends_with('/') ? *hostDir : *hostDir + "/";
    // Only the names the pattern matches are looked at on the host.
    const std::string pattern = UpperCase(std::string_view(path).substr(at));
    std::vector<FolderFile> matched;
    const bool listed = files.FilesMatching(
        *hostDir,
        [&pattern](const std::string& upper) { return patmat(upper.c_str(), pattern.c_str()); },
        matched);
    if (!listed) return std::nullopt;

    // The newest file that can be sent; a newer one that cannot is passed
    // over for the next.
    std::sort(matched.begin(), matched.end(), Newer);
    for (const FolderFile& file : matched) {
        if (!SendableName(file.name)) continue;
        // The name in the DOS form the mailer's list and the reply show must
        // lead back to this file in its folder: a case twin of it would be
        // found instead.
        const std::optional<std::string> back =
            files.MapPath(std::string(folderText) + UpperCase(file.name), PathUse::Existing);
        if (!back || *back != inFolder + file.name) continue;
        return std::string(folderText) + file.name;
    }
    return std::nullopt;
}

std::optional<std::string> ResolveMagicPath(const std::string& path) {
    RunFiles afresh(RunFiles::Keep::Nothing);
    return ResolveMagicPath(afresh, path);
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
            std::optional<std::string> target = WithHostFiles(
                cfg->files,
                [&magic](HostFiles& files) { return ResolveMagicPath(files, magic.path); });
            if (!target) {
                target = magic.path;
                missing.push_back(UpperCase(magic.path));
            }
            // The file is looked up as the sysop spelt its folder and the
            // host its name.
            added = batch.Offer(reqs, groups, target->c_str(), kAliasArea, kAliasArea, &*target);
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
