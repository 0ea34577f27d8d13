// The alias name list: names that stand for files anywhere on the system.
// Every alias whose name a request pattern matches becomes a candidate with
// the alias's path, at the head of the candidate list (area 65535). The list
// of the file base's long names is read the same way, after it.
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/text.h"
#include "formats/text_lists.h"
#include "platform/files.h"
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

// One alias list: the mailer's, or the list of the file base's long names.
bool LoadAliasList(Config* cfg, const std::optional<std::string>& path) {
    if (!path || path->empty()) return true;
    File file = OpenFile(cfg->files, *path, "r", Share::DenyNone);
    if (!file) {
        LogErr("Warning: Unable to open alias name list:\n");
        LogErr("         %s.\n", path->c_str());
        return true;
    }
    FLsetCompare(cfg->reqList, CmpReqInfoToStr);
    FLsetCompare(cfg->rspList, CmpRspInfoToRspInfo);

    // Each alias name is offered to every request as AddCandidates offers
    // it, through the compiled requests and a batch of candidates.
    bool added = true;
    try {
        CompiledRequests reqs(cfg->reqList);
        CandidateBatch batch(cfg);
        std::vector<std::uint32_t> groups;
        char line[formats::kListPieceSize];
        while (added && ReadTextLine(file.get(), line, sizeof line, TextMode::Dos)) {
            try {
                const auto alias = SplitAliasLine(line);
                if (!alias) continue;
                reqs.MatchGroups(alias->name.c_str(), alias->name.size(), groups);
                if (groups.empty()) continue;
                // The file is looked up as the sysop spelt it.
                added = batch.Offer(reqs, groups, alias->path.c_str(), kAliasArea, kAliasArea,
                                    &alias->path);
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
        LogErr("       %s.\n", path->c_str());
        return false;
    }
    return true;
}

}  // namespace

int LoadAliases(Config* cfg) {
    return LoadAliasList(cfg, cfg->aliasPath) && LoadAliasList(cfg, cfg->longnamesPath) &&
                   LoadMagicNames(cfg)
               ? 1
               : 0;
}

}  // namespace kavro
