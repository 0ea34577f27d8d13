// Candidates made by one source and linked into the RspList together (see
// candidate_batch.h).
#include "request/candidate_batch.h"

#include <algorithm>
#include <array>
#include <new>

namespace kavro {

namespace {

using Made = std::pair<std::uint16_t, FlexNode*>;

// The bucket of a candidate's area in one pass of the sort: higher areas
// in lower buckets, so that the sort puts them first.
std::size_t Bucket(const Made& made, unsigned shift) {
    return 0xFF - ((made.first >> shift) & 0xFFu);
}

// One stable pass of the sort: from into to by the byte of the area at shift.
void DistributeByByte(const std::vector<Made>& from, std::vector<Made>& to, unsigned shift) {
    std::array<std::size_t, 257> at{};
    for (const Made& made : from) ++at[Bucket(made, shift) + 1];
    for (std::size_t b = 1; b < at.size(); ++b) at[b] += at[b - 1];
    for (const Made& made : from) to[at[Bucket(made, shift)]++] = made;
}

// Highest area first, each area's candidates in the order made. The areas
// are 16-bit: a stable pass by the low byte and one by the high byte sort
// them in linear time. Without room for the passes, the library's stable
// sort does it, as it can in place.
void SortByAreaDescending(std::vector<Made>& made) {
    const auto higherArea = [](const Made& a, const Made& b) { return a.first > b.first; };
    if (std::is_sorted(made.begin(), made.end(), higherArea)) return;
    std::vector<Made> scratch;
    try {
        scratch.resize(made.size());
    } catch (const std::bad_alloc&) {
        std::stable_sort(made.begin(), made.end(), higherArea);
        return;
    }
    DistributeByByte(made, scratch, 0);
    DistributeByByte(scratch, made, 8);
}

}  // namespace

CandidateBatch::CandidateBatch(Config* cfg)
    : cfg_(cfg),
      room_(cfg->rspList->maxNodes > cfg->rspList->count
                ? cfg->rspList->maxNodes - cfg->rspList->count
                : 0),
      slots_(kSlotsPerBlock) {}

CandidateBatch::~CandidateBatch() {
    for (const auto& made : made_) {
        RspInfo* rsp = FLrecordOf<RspInfo>(made.second);
        cfg_->writtenPaths.erase(rsp);
        ReleaseRspInfo(rsp);
    }
}

bool CandidateBatch::Make(ReqInfo* req, const char* path, std::uint16_t areaNum,
                          std::uint16_t fileNum, const std::string* written) {
    RspInfo* rsp = slots_.Place(path, req, areaNum, fileNum);
    if (rsp == nullptr) return false;
    if (written != nullptr) {
        try {
            cfg_->writtenPaths.emplace(rsp, *written);
        } catch (const std::bad_alloc&) {
            ReleaseRspInfo(rsp);
            return false;
        }
    }
    // The node is made now, as the ordered insertion would make it, so that
    // linking it in later cannot fail; its room comes with the record's.
    FlexNode* node = FLplaceN(cfg_->rspList, NodeRoomOf(rsp), &rsp);
    if (node == nullptr) {
        cfg_->writtenPaths.erase(rsp);
        ReleaseRspInfo(rsp);
        return false;
    }
    try {
        made_.emplace_back(areaNum, node);
    } catch (const std::bad_alloc&) {
        cfg_->writtenPaths.erase(rsp);
        ReleaseRspInfo(rsp);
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
        // The RspList holds at most its node limit of candidates. A match
        // beyond it is refused as one beyond the match limit is, so that the
        // call is still answered with the candidates made and the request
        // tells the caller that it matched more files than one reply holds.
        if (Full()) {
            req->status = MatchLimit;
            continue;
        }
        if (!Make(req, path, areaNum, fileNum, written)) return false;
        req->status = Matched;
        ++req->matches;
    }
    // A group whose every request is stopped and says so would only be told
    // so again by every later name: its matching can stop. A request is
    // stopped by the match limit, or by the full list, which no later name
    // can enter. This bounds a list of many copies of one pattern by the
    // limit, not by the index.
    const bool full = Full();
    if (cfg_->matchLimit != 0 || full) {
        for (const std::uint32_t group : groups) {
            const std::vector<std::uint32_t>& members = reqs.Members(group);
            const bool stopped =
                std::all_of(members.begin(), members.end(), [&](std::uint32_t position) {
                    const ReqInfo* req = reqs.Request(position);
                    const bool atLimit =
                        cfg_->matchLimit != 0 && req->matches + 1 > cfg_->matchLimit;
                    return req->status == MatchLimit && (full || atLimit);
                });
            if (stopped) reqs.Retire(group);
        }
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
            ReleaseRspInfo(FLrecordOf<RspInfo>(made.second));
        }
    }
    made_.clear();
}

}  // namespace kavro
