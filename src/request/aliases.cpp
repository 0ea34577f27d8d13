// The alias name list: names that stand for files anywhere on the system.
// Every alias whose name a request pattern matches becomes a candidate with
// the alias's path, at the head of the candidate list (area 65535). The list
// of the file base's long names is read after it, in the same way, but each
// of its names is a file of an area: its candidate goes to the area search
// like an indexed file's, to be tested against the area on every call.
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/text.h"
#include "formats/long_name_list.h"
#include "formats/text_lists.h"
#include "platform/files.h"
#include "request/area_file_name.h"
#include "request/candidate_batch.h"
#include "request/compiled_requests.h"
#include "request/magic_names.h"
#include "request/request.h"

namespace kavro {

namespace {

struct AliasLine {
    std::string name;
    std::string path;
};

// The alias of one line; nothing for a comment, and nothing for a name
// without a path, which could only make a candidate that names no file.
std::optional<AliasLine> SplitAliasLine(const char* line) {
    Tokens tokens(line, kTokenDelims);
    const auto name = tokens.Next();
    if (!name || name->front() == ';') return std::nullopt;
    const auto path = tokens.Next();
    if (!path) return std::nullopt;
    return AliasLine{std::string(*name), std::string(*path)};
}

// Offers what one line of a list names; false when memory ran out.
using OfferLine = std::function<bool(const char* line, CompiledRequests& reqs,
                                     CandidateBatch& batch, std::vector<std::uint32_t>& groups)>;

// One list of names, read line by line (from file when it is open already,
// as the long names are with the rest of the base), each line offered to
// every request as AddCandidates offers a name, through the compiled
// requests and a batch of candidates.
bool LoadNameList(Config* cfg, const std::string& path, File file, const OfferLine& offer) {
    if (!file) file = OpenFile(cfg->files, path, "r", Share::DenyNone);
    if (!file) {
        LogErr("Warning: Unable to open alias name list:\n");
        LogErr("         %s.\n", path.c_str());
        return true;
    }
    FLsetCompare(cfg->reqList, CmpReqInfoToStr);
    FLsetCompare(cfg->rspList, CmpRspInfoToRspInfo);

    bool added = true;
    try {
        CompiledRequests reqs(cfg->reqList);
        CandidateBatch batch(cfg);
        std::vector<std::uint32_t> groups;
        char line[formats::kListPieceSize];
        while (added && ReadTextLine(file.get(), line, sizeof line, TextMode::Dos)) {
            try {
                added = offer(line, reqs, batch, groups);
            } catch (const std::bad_alloc&) {
                added = false;
            }
        }
        batch.Finish();
    } catch (const std::bad_alloc&) {
        added = false;
    }
    if (!added) {
        LogErr("Error: Insufficient memory.\n");
        return false;
    }
    // The last line read may be cut short and name another file than the
    // sysop's: the run sends nothing.
    if (ReadFailed(file.get())) {
        LogErr("Error: Unable to read alias name list:\n");
        LogErr("       %s.\n", path.c_str());
        return false;
    }
    return true;
}

// The mailer's alias list.
bool LoadAliasList(Config* cfg) {
    if (!cfg->aliasPath || cfg->aliasPath->empty()) return true;
    return LoadNameList(cfg, *cfg->aliasPath, File{},
                        [](const char* line, CompiledRequests& reqs, CandidateBatch& batch,
                           std::vector<std::uint32_t>& groups) {
                            const auto alias = SplitAliasLine(line);
                            if (!alias) return true;
                            reqs.MatchGroups(alias->name.c_str(), alias->name.size(), groups);
                            if (groups.empty()) return true;
                            // The file is looked up as the sysop spelt it.
                            return batch.Offer(reqs, groups, alias->path.c_str(), kAliasArea,
                                               kAliasArea, &alias->path);
                        });
}

// The file base's long names: each offered as the index offers its names,
// with the area and catalogue record the line gives. A line that is no such
// entry (a list of an older form, a name that could leave its area's folder)
// is never served; the list is named once in a warning.
bool LoadLongNames(Config* cfg) {
    if (!cfg->longnamesPath || cfg->longnamesPath->empty()) return true;
    bool faulty = false;
    const bool loaded =
        LoadNameList(cfg, *cfg->longnamesPath, std::move(cfg->base.longNames),
                     [&faulty](const char* line, CompiledRequests& reqs, CandidateBatch& batch,
                               std::vector<std::uint32_t>& groups) {
                         const formats::LongNameLine read = formats::ReadLongNameLine(line);
                         if (read.kind == formats::LongNameLineKind::Comment) return true;
                         const formats::LongNameEntry& e = read.entry;
                         if (read.kind == formats::LongNameLineKind::Faulty ||
                             LeavesArea(e.name.c_str(), e.name.size())) {
                             faulty = true;
                             return true;
                         }
                         reqs.MatchGroups(e.name.c_str(), e.name.size(), groups);
                         return batch.Offer(reqs, groups, e.name.c_str(), e.area, e.fileNum);
                     });
    if (faulty) {
        LogErr("Warning: Lines not of the form NAME AREA RECORD in long name list:\n");
        LogErr("         %s.\n", cfg->longnamesPath->c_str());
    }
    return loaded;
}

}  // namespace

int LoadAliases(Config* cfg) {
    return LoadAliasList(cfg) && LoadLongNames(cfg) && LoadMagicNames(cfg) ? 1 : 0;
}

}  // namespace kavro
