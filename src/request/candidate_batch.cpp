// Candidates made by one source and linked into the RspList together (see
// candidate_batch.h).
#include "request/candidate_batch.h"

#include <algorithm>
#include <new>

namespace kavro {

namespace {

using Made = std::pair<std::uint16_t, FlexNode*>;

// Highest area first, each area's candidates in the order made.
void SortByAreaDescending(std::vector<Made>& made) {
    std::stable_sort(made.begin(), made.end(),
                     [](const Made& a, const Made& b) { return a.first > b.first; });
}

}  // namespace

CandidateBatch::CandidateBatch(Config* cfg)
    : cfg_(cfg),
      room_(cfg->rspList->maxNodes > cfg->rspList->count
                ? cfg->rspList->maxNodes - cfg->rspList->count
                : 0),
      waiting_(RequestsWaiting(cfg->reqList)) {}

CandidateBatch::~CandidateBatch() {
    for (const auto& made : made_) Release(made.second);
}

void CandidateBatch::Release(FlexNode* node) {
    RspInfo* rsp = FLrecordOf<RspInfo>(node);
    cfg_->writtenPaths.erase(rsp);
    DestroyRspInfo(rsp);
    FLfreeN(node);
}

bool CandidateBatch::Make(ReqInfo* req, const char* path, std::uint16_t areaNum,
                          std::uint16_t fileNum, const std::string* written) {
    RspInfo* rsp = nullptr;
    if (!CreateRspInfo(&rsp, path, req, areaNum, fileNum)) return false;
    if (written != nullptr) {
        try {
            cfg_->writtenPaths.emplace(rsp, *written);
        } catch (const std::bad_alloc&) {
            DestroyRspInfo(rsp);
            return false;
        }
    }
    // The node is made now, as the ordered insertion would make it, so that
    // linking it in later cannot fail.
    FlexNode* node = FLmakeN(cfg_->rspList, &rsp);
    if (node == nullptr) {
        cfg_->writtenPaths.erase(rsp);
        DestroyRspInfo(rsp);
        return false;
    }
    try {
        made_.emplace_back(areaNum, node);
    } catch (const std::bad_alloc&) {
        Release(node);
        return false;
    }
    return true;
}

bool CandidateBatch::Offer(CompiledRequests& reqs, const std::vector<std::uint32_t>& groups,
                           const char* path, std::uint16_t areaNum, std::uint16_t fileNum,
                           const std::string* written) {
    if (groups.empty()) return true;
    // A name that one group matches (the usual case) goes to that group's
    // requests, whose positions ascend as the fanned-out ones do.
    const std::vector<std::uint32_t>* hits = &reqs.Members(groups.front());
    if (groups.size() > 1) {
        reqs.FanOut(groups, hits_);
        hits = &hits_;
    }
    for (const std::uint32_t position : *hits) {
        ReqInfo* req = reqs.Request(position);
        if (cfg_->matchLimit != 0 && req->matches + 1 > cfg_->matchLimit) {
            req->status = MatchLimit;
            continue;
        }
        // The RspList holds at most its node limit of candidates, and keeps
        // a place for the first file of each request that has none. A match
        // beyond that is refused and the request says so, so that the call
        // is still answered with the candidates made, the names after a
        // wildcard of many files among them.
        if (!RoomForMatch(*req, Free(), waiting_)) {
            req->status = TooManyMatches;
            continue;
        }
        if (!Make(req, path, areaNum, fileNum, written)) return false;
        if (req->matches == 0) --waiting_;
        req->status = Matched;
        ++req->matches;
    }
    // A group whose every request is stopped and says so would only be told
    // so again by every later name: its matching can stop. A request is
    // stopped by the match limit, or by the room of the list, which never
    // grows again: the places beyond those kept only shrink. This bounds a
    // list of many copies of one pattern by the limit, not by the index.
    if (cfg_->matchLimit == 0 && Free() > waiting_) return true;
    for (const std::uint32_t group : groups) {
        const std::vector<std::uint32_t>& members = reqs.Members(group);
        const bool stopped = std::all_of(members.begin(), members.end(), [&](std::uint32_t at) {
            const ReqInfo* req = reqs.Request(at);
            const bool atLimit = cfg_->matchLimit != 0 && req->matches + 1 > cfg_->matchLimit;
            if (req->status == MatchLimit) return atLimit;
            return req->status == TooManyMatches && !RoomForMatch(*req, Free(), waiting_);
        });
        if (stopped) reqs.Retire(group);
    }
    return true;
}

void CandidateBatch::Finish() {
    RspList* list = cfg_->rspList;
    if (made_.empty()) return;
    // Highest area first, each area's candidates in the order made: every
    // insertion then goes behind all that is already in the list. The
    // cursors are left where the insertions leave them: every later stage
    // puts a list's cursor where it wants it before reading it.
    SortByAreaDescending(made_);
    for (const auto& made : made_) {
        if (FLinsSortN(list, made.second) == nullptr) {
            // Cannot happen: the room was counted and the compare function
            // is set; still, nothing may leak.
            Release(made.second);
        }
    }
    made_.clear();
}

}  // namespace kavro
