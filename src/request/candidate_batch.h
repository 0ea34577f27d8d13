// The candidates that one source (the alias list, the area index) makes,
// linked into the RspList together when the source is done.
//
// Offering each name by AddCandidates (the item-by-item form, kept in the
// test support as the reference of these batches) inserts every candidate
// into the RspList at once, and an ordered insertion at a random place of a long
// linked list costs a walk along it. Here each matching request is treated
// exactly as AddCandidates treats it (match limit and the list's node limit,
// status, count of matches, the point where memory runs out), but the new
// candidates wait and go in highest area first, each then landing at the
// list's tail. Under CmpRspInfoToRspInfo the list ends up the same: the
// same candidates, each area's in the order they were made, and the cursors
// of both lists where the item-by-item offering leaves them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "request/compiled_requests.h"
#include "request/request.h"

namespace kavro {

class CandidateBatch {
  public:
    // The RspList must have CmpRspInfoToRspInfo as its compare function.
    explicit CandidateBatch(Config* cfg);
    ~CandidateBatch();  // releases what Finish did not link in
    CandidateBatch(const CandidateBatch&) = delete;
    CandidateBatch& operator=(const CandidateBatch&) = delete;

    // What AddCandidates does for a name that the requests of groups match
    // (as MatchGroups gives them): false when memory runs out; the offering
    // then ends. A match that the RspList has no room for (RoomForMatch)
    // sets the request's status to TooManyMatches. A group that the match
    // limit or the room of the list has stopped for good is retired from
    // reqs. written: the sysop's own spelling of path, kept for every
    // candidate made (Config::writtenPaths); null for a file of the areas.
    bool Offer(CompiledRequests& reqs, const std::vector<std::uint32_t>& groups, const char* path,
               std::uint16_t areaNum, std::uint16_t fileNum, const std::string* written = nullptr);

    // Links every candidate in. The cursors of both lists are left where
    // the insertions leave them, not where AddCandidates would: no later
    // stage reads a cursor before it sets it.
    void Finish();

  private:
    std::size_t Free() const { return room_ > made_.size() ? room_ - made_.size() : 0; }
    bool Make(ReqInfo* req, const char* path, std::uint16_t areaNum, std::uint16_t fileNum,
              const std::string* written);
    // A candidate made and not linked in, with its node.
    void Release(FlexNode* node);

    Config* cfg_;
    std::size_t room_;     // insertions the RspList accepts before its node limit
    std::size_t waiting_;  // requests that may still get a first candidate
    std::vector<std::pair<std::uint16_t, FlexNode*>> made_;  // area and node, in order made
    std::vector<std::uint32_t> hits_;                        // list positions of one offering
};

}  // namespace kavro
