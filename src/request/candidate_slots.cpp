// Candidate records in slots of shared blocks (see candidate_slots.h).
#include "request/candidate_slots.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "platform/ascii_case.h"

namespace kavro {

// A block of slots: this header, then the slots.
struct SlotBlock {
    std::size_t live;  // records placed and not released, and 1 while open in a source
    std::size_t used;  // slots handed out
    std::size_t size;  // slots in the block

    CandidateSlot* Slot(std::size_t k) { return reinterpret_cast<CandidateSlot*>(this + 1) + k; }
};

static_assert(sizeof(SlotBlock) % alignof(CandidateSlot) == 0,
              "the slots behind the header must be aligned");

namespace {

// Upper-cases text in place, eight bytes at a step where it can: every
// candidate's name comes through here. Of a byte from 'a' to 'z' (high bit
// clear) 0x20 is taken; each sum below stays within its byte.
void UpperInPlace(std::string& text) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x80 * kOnes;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, sizeof word);
        const std::uint64_t low7 = word & ~kHighs;
        const std::uint64_t fromA = low7 + (0x80 - 'a') * kOnes;      // high bit: at least 'a'
        const std::uint64_t pastZ = low7 + (0x80 - 'z' - 1) * kOnes;  // high bit: above 'z'
        const std::uint64_t lower = fromA & ~pastZ & ~word & kHighs;
        word -= lower >> 2;
        std::memcpy(text.data() + at, &word, sizeof word);
    }
    for (; at < text.size(); ++at) text[at] = UpperChar(text[at]);
}

// One holder of block is done with it; the last frees it.
void LetGo(SlotBlock* block) {
    if (--block->live != 0) return;
    block->~SlotBlock();
    ::operator delete(block);
}

}  // namespace

SlotSource::~SlotSource() {
    if (open_ != nullptr) LetGo(open_);
}

bool SlotSource::OpenNext() {
    void* memory =
        ::operator new(sizeof(SlotBlock) + slotsPerBlock_ * sizeof(CandidateSlot), std::nothrow);
    if (memory == nullptr) return false;
    if (open_ != nullptr) LetGo(open_);
    open_ = new (memory) SlotBlock{1, 0, slotsPerBlock_};
    return true;
}

RspInfo* SlotSource::Place(std::string_view path, ReqInfo* req, std::uint16_t areaNum,
                           std::uint16_t fileNum) {
    if ((open_ == nullptr || open_->used == open_->size) && !OpenNext()) return nullptr;
    auto* slot = new (open_->Slot(open_->used)) CandidateSlot;
    RspInfo* rsp = nullptr;
    try {
        rsp = new (slot->record)
            RspInfo{std::string(path), std::nullopt, req, areaNum, fileNum, Okay};
    } catch (const std::bad_alloc&) {
        return nullptr;  // the slot stays free for the next record
    }
    UpperInPlace(rsp->path);
    slot->block = open_;
    ++open_->used;
    ++open_->live;
    return rsp;
}

void ReleaseRspInfo(RspInfo* rsp) {
    SlotBlock* block = SlotOf(rsp)->block;
    rsp->~RspInfo();
    LetGo(block);
}

}  // namespace kavro
