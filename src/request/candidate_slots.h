// Where candidate records live. A run makes its candidates by the ten
// thousand; each record was a heap block of its own, and so was the node
// that links it into the RspList: two allocations to make a candidate and
// two frees to release it. Here every record lies in a slot together with
// the room of its list node, the slots come from blocks of many, and a block
// goes back to the heap with the last record that lies in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "flexlist/flexlist.h"
#include "request/request.h"

namespace kavro {

struct SlotBlock;

// One record and the room of the node that links it into the RspList. The
// node is made there (FLplaceN) only by the source that made the record
// (see CandidateBatch); a record made alone leaves the room unused.
struct CandidateSlot {
    alignas(FlexNode) unsigned char node[FLnodeSize(sizeof(RspInfo*))];
    SlotBlock* block;  // the block the slot lies in
    alignas(RspInfo) unsigned char record[sizeof(RspInfo)];
};

// The slot a record lies in.
inline CandidateSlot* SlotOf(RspInfo* rsp) {
    return reinterpret_cast<CandidateSlot*>(reinterpret_cast<unsigned char*>(rsp) -
                                            offsetof(CandidateSlot, record));
}

// The room for the node of a record's slot: where the node that links it in
// lies when its source made one there.
inline void* NodeRoomOf(RspInfo* rsp) {
    return SlotOf(rsp)->node;
}

// Hands out slots from one block at a time, each block of slotsPerBlock
// slots; a new one when it is used up. A block is held while slots are taken
// from it and by every record placed in it.
class SlotSource {
  public:
    explicit SlotSource(std::uint32_t slotsPerBlock) : slotsPerBlock_(slotsPerBlock) {}
    ~SlotSource();
    SlotSource(const SlotSource&) = delete;
    SlotSource& operator=(const SlotSource&) = delete;

    // A record in a free slot, upper-casing path, or null when memory runs
    // out.
    RspInfo* Place(std::string_view path, ReqInfo* req, std::uint16_t areaNum,
                   std::uint16_t fileNum);

  private:
    bool OpenNext();  // a new block to take slots from; false without memory for one

    std::uint32_t slotsPerBlock_;
    SlotBlock* open_ = nullptr;  // the block slots are taken from; null before the first
};

// Destroys a record placed by a SlotSource and gives its slot back.
void ReleaseRspInfo(RspInfo* rsp);

}  // namespace kavro
