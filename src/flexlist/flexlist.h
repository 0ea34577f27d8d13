// flexlist: the program's general list library.
//
// A FlexList is a doubly linked chain of FlexNodes under a header that also
// carries a cursor (the current node and its 1-based position), a limit on
// the number of nodes and an optional compare function. Every item of a list
// has the size given when the list was made.
//
// Functions ending in D copy an item into or out of a node that the library
// allocates; functions ending in N link or unlink a node that the caller owns.
// Every function reports failure only by a null or 0 result; none prints,
// throws or ends the program. Positions, counts and limits are 16-bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kavro {

struct FlexNode {
    FlexNode* next;  // following node; null at the tail
    FlexNode* prev;  // preceding node; null at the head
    // The item follows the links in the same heap block (see FLitemOf).
};

// Compare function: item is a node's data, key is the new item (ordered
// insertion) or the caller's search key. Negative: the item belongs before
// the key; 0: equal (a match); positive: the item belongs after the key.
using FlexCompare = int (*)(const void* item, const void* key);

struct FlexList {
    FlexNode* head;          // first node; null when empty
    FlexNode* cur;           // current node; null when there is none
    FlexNode* tail;          // last node; null when empty
    std::uint16_t curIndex;  // position of cur counted from 1; 0 without cur
    std::uint16_t count;     // number of nodes
    std::uint16_t maxNodes;  // most nodes accepted; 65535 after construction
    std::uint16_t dataSize;  // item size; 0 in a header that failed its constructor
    std::uint16_t nodeSize;  // bytes of one node; 0 in a header that failed its constructor
    std::int16_t sorted;     // 1 while known to be in the order of compare
    FlexCompare compare;     // null when none is set
};

// Largest item of a list.
inline constexpr std::uint16_t kFlexMaxItemSize = 65511;

// Size of the links in front of every item.
inline constexpr std::size_t kFlexLinkSize = sizeof(FlexNode);

// The item pointer of a node: the address of its data.
inline void* FLitemOf(FlexNode* node) {
    return reinterpret_cast<unsigned char*>(node) + kFlexLinkSize;
}

// The record that an item of a list of record pointers (items of one T*
// each) points to. memcpy reads the pointer without assuming the item's
// alignment.
template <typename T>
T* FLrecordOf(const void* item) {
    T* record = nullptr;
    std::memcpy(&record, item, sizeof record);
    return record;
}

// The record of a node of such a list.
template <typename T>
T* FLrecordOf(FlexNode* node) {
    return FLrecordOf<T>(static_cast<const void*>(FLitemOf(node)));
}

// ---- Constructors, deletion and limits -------------------------------------
FlexList* FLfixed(FlexList* list, std::uint16_t itemSize);
int FLclear(FlexList* list);
int FLsetMaxNodes(FlexList* list, std::uint16_t maxNodes);

// ---- Nodes the caller owns -----------------------------------------------
// A node for list holding a copy of the item at src, made from the heap the
// library frees nodes into: a node form links it in later without needing
// memory, and a data form may free it once it is in. A null src gives a
// zero-filled item, as in the data forms. Null when out of memory or when
// the header failed its constructor.
FlexNode* FLmakeN(const FlexList* list, const void* src);
// Frees a node the caller owns (from FLmakeN or FLpopN); null is allowed.
void FLfreeN(FlexNode* node);

// ---- Taking items off the head --------------------------------------------
FlexNode* FLpopN(FlexList* list);
int FLpopD(FlexList* list, void* out);

// ---- Cursor and position ----------------------------------------------------
void* FLmkcur(FlexList* list, std::uint16_t pos);
void* FLnextD(FlexList* list, void* out);
void* FLinsD(FlexList* list, const void* src);

namespace flex {

// Hands record to visit: true when visit returns a bool and it is true,
// which ends the walk there.
template <typename T, typename Visit>
bool VisitEnds(Visit& visit, T* record) {
    if constexpr (std::is_same_v<std::invoke_result_t<Visit&, T*>, bool>) {
        return visit(record);
    } else {
        visit(record);
        return false;
    }
}

// Asks the memory for the record of the node after node and for the node
// after that one. A walk over a long list of records otherwise waits for
// memory at every step: its nodes and records lie all over the heap, and a
// visit that asks the host (a stat) leaves the caches cold. Each node is
// asked for one step ahead, so it is there when its record is asked for.
template <typename T>
void FetchAhead(FlexNode* node) {
    FlexNode* ahead = node->next;
    if (ahead == nullptr) return;
#if defined(__GNUC__)
    __builtin_prefetch(FLrecordOf<T>(ahead));
    __builtin_prefetch(ahead->next);
#endif
}

template <typename T, typename Visit>
T* WalkLinks(FlexNode* node, Visit& visit) {
    for (; node != nullptr; node = node->next) {
        FetchAhead<T>(node);
        T* record = FLrecordOf<T>(node);
        if (VisitEnds(visit, record)) return record;
    }
    return nullptr;
}

}  // namespace flex

// Walks a list of record pointers front to back through its cursor (FLmkcur
// to 0, then FLnextD), handing each record to visit. When visit returns a
// bool, true ends the walk and the walk gives that record; otherwise, and at
// the end, it gives null. The cursor ends where FLnextD leaves it.
template <typename T, typename Visit>
T* FLwalk(FlexList* list, Visit&& visit) {
    FLmkcur(list, 0);
    // The record pointer is read where the item lies, not copied out.
    for (void* item = FLnextD(list, nullptr); item != nullptr; item = FLnextD(list, nullptr)) {
        flex::FetchAhead<T>(list->cur);
        T* record = FLrecordOf<T>(item);
        if (flex::VisitEnds(visit, record)) return record;
    }
    return nullptr;
}

// The same walk by the links alone: the cursor stays where it is, so it may
// run while a search or a walk of the same list is under way. visit must
// not link or unlink nodes. A null list gives null.
template <typename T, typename Visit>
T* FLeach(const FlexList* list, Visit&& visit) {
    return list != nullptr ? flex::WalkLinks<T>(list->head, visit) : nullptr;
}

// FLeach from the current node to the tail; nothing without a current node.
template <typename T, typename Visit>
T* FLeachFromCursor(const FlexList* list, Visit&& visit) {
    return list != nullptr ? flex::WalkLinks<T>(list->cur, visit) : nullptr;
}

// ---- Ordered lists and search ---------------------------------------------
int FLsetCompare(FlexList* list, FlexCompare compare);
int FLsort(FlexList* list, FlexCompare compare);
void* FLinsSortN(FlexList* list, FlexNode* node);
void* FLinsSortD(FlexList* list, const void* src);
void* FLfindFirstD(FlexList* list, const void* key);
void* FLfindNextD(FlexList* list, const void* key);

// Searches by a relation that is not the list's order, under the compare
// function the caller names: item by item from the head (First) or on from
// the cursor (Next), the cursor moving as FLfindFirstD and FLfindNextD move
// it in a list not known to be in order. The list's own compare function
// and sorted flag are neither read nor changed, so its order stays set for
// the stages that insert by it.
void* FLscanFirstD(FlexList* list, FlexCompare compare, const void* key);
void* FLscanNextD(FlexList* list, FlexCompare compare, const void* key);

}  // namespace kavro
