// Candidates made by one source and linked into the RspList together (see
// candidate_batch.h).
#include "request/candidate_batch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kavro {

CandidateBatch::CandidateBatch(Config* cfg)
    : cfg_(cfg),
      room_(cfg->rspList->maxNodes > cfg->rspList->count
                ? cfg->rspList->maxNodes - cfg->rspList->count
                : 0) {}

CandidateBatch::~CandidateBatch() {
    for (const auto& made : made_) {
        DestroyRspInfo(FLrecordOf<RspInfo>(made.second));
        std::free(made.second);
    }
}

bool CandidateBatch::Make(ReqInfo* req, const char* path, std::uint16_t areaNum,
                          std::uint16_t fileNum) {
    RspInfo* rsp = nullptr;
    if (!CreateRspInfo(&rsp, path, req, areaNum, fileNum)) return false;
    // The node is made now, as the ordered insertion would make it, so that
    // linking it in later cannot fail. The list frees it with std::free.
    FlexNode* node = nullptr;
    if (made_.size() < room_) node = static_cast<FlexNode*>(std::malloc(cfg_->rspList->nodeSize));
    if (node == nullptr) {
        DestroyRspInfo(rsp);
        return false;
    }
    std::memcpy(FLitemOf(node), &rsp, sizeof rsp);
    try {
        made_.emplace_back(areaNum, node);
    } catch (const std::bad_alloc&) {
        std::free(node);
        DestroyRspInfo(rsp);
        return false;
    }
    return true;
}

bool CandidateBatch::Offer(const CompiledRequests& reqs, const std::vector<std::uint32_t>& hits,
                           const char* path, std::uint16_t areaNum, std::uint16_t fileNum) {
    for (const std::uint32_t position : hits) {
        ReqInfo* req = reqs.Request(position);
        if (cfg_->matchLimit != 0 && req->matches + 1 > cfg_->matchLimit) {
            req->status = MatchLimit;
            continue;
        }
        if (!Make(req, path, areaNum, fileNum)) {
            failedAt_ = position + 1;
            return false;
        }
        req->status = Matched;
        ++req->matches;
    }
    return true;
}

void CandidateBatch::Finish(bool nameOffered) {
    RspList* list = cfg_->rspList;
    if (!made_.empty()) {
        FlexNode* lastMade = made_.back().second;
        // Highest area first, each area's candidates in the order made: every
        // insertion then goes behind all that is already in the list.
        std::stable_sort(made_.begin(), made_.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        std::uint16_t lastPosition = 0;
        for (const auto& made : made_) {
            if (FLinsSortN(list, made.second) == nullptr) {
                // Cannot happen: the room was counted and the compare
                // function is set; still, nothing may leak.
                DestroyRspInfo(FLrecordOf<RspInfo>(made.second));
                std::free(made.second);
                continue;
            }
            // Later candidates belong to lower areas and go behind it.
            if (made.second == lastMade) lastPosition = list->curIndex;
        }
        made_.clear();
        FLmkcur(list, lastPosition);
    }
    // AddCandidates searches the ReqList item by item: the search ends past
    // the last request, or on the one whose candidate could not be made.
    if (nameOffered) FLmkcur(cfg_->reqList, static_cast<std::uint16_t>(failedAt_));
}

}  // namespace kavro
