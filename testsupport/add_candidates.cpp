/*
 * Walks the requests that match one file name and gives each its own RspInfo in the sorted
 * RspList, or a status that tells why it got none.
 */
#include "add_candidates.h"

#include "flexlist/flexlist.h"
#include "request/request.h"

namespace kavro {

int AddCandidates(Config* cfg, const char* name, const char* path, std::uint16_t areaNum,
                  std::uint16_t fileNum) {
    if (name == nullptr || path == nullptr) return 1;
    for (void* item = FLfindFirstD(cfg->reqList, name); item != nullptr;
         item = FLfindNextD(cfg->reqList, name)) {
        ReqInfo* req = FLrecordOf<ReqInfo>(item);
        // Zero means no limit; with a limit of 3, the fourth match is refused.
        if (cfg->matchLimit != 0 && req->matches + 1 > cfg->matchLimit) {
            req->status = MatchLimit;
            continue;
        }
        // The list keeps a place for the first file of every request that
        // has none yet.
        const std::size_t free = cfg->rspList->maxNodes > cfg->rspList->count
                                     ? cfg->rspList->maxNodes - cfg->rspList->count
                                     : 0;
        if (!RoomForMatch(*req, free, RequestsWaiting(cfg->reqList))) {
            req->status = TooManyMatches;
            continue;
        }
        RspInfo* rsp = nullptr;
        if (!CreateRspInfo(&rsp, path, req, areaNum, fileNum)) return 0;
        // Until the list has taken the entry it is still owned here, so a failed insert must
        // destroy it.
        if (FLinsSortD(cfg->rspList, &rsp) == nullptr) {
            DestroyRspInfo(rsp);
            return 0;
        }
        // Set only after the insert, so matches counts listed entries.
        req->status = Matched;
        ++req->matches;
    }
    return 1;
}

}  // namespace kavro
