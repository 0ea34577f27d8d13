// flexlist internals: linking and unlinking nodes, making and emptying them.
//
// These helpers do no argument checks of their own; the public FL functions
// test the list, the limit and the node first and then call them.
#pragma once

#include <cstdint>

#include "flexlist/flexlist.h"

namespace kavro::flex {

// A fixed list copies dataSize bytes; a list without a node size goes
// through its vft (a header that failed its constructor counts as variant,
// and its null vft makes every copy fail).
inline bool IsFixed(const FlexList* list) {
    return list->nodeSize != 0;
}

inline void ClearCursor(FlexList* list) {
    list->cur = nullptr;
    list->curIndex = 0;
}

// Allocates the node of a data form and copies the item at src into it; a
// fixed list zero-fills the item when src is null. Null when out of memory
// or when a variant list cannot make the node.
FlexNode* MakeNode(const FlexList* list, const void* src);

// Link node in at the head, at the tail, or behind the current node (at the
// head when there is none, the node then becoming current). Each adds 1 to
// count and keeps the cursor on the same node; sorted is not touched.
void LinkAtHead(FlexList* list, FlexNode* node);
void LinkAtTail(FlexList* list, FlexNode* node);
void LinkAfterCursor(FlexList* list, FlexNode* node);

// Unlink the head or the current node (which must exist) and hand it back
// with cleared links.
FlexNode* UnlinkHead(FlexList* list);
FlexNode* UnlinkCurrent(FlexList* list);

// The hand-out step of a removal by a data form: copies the item of node into
// out (when not null) or lets the variant list's takeItem do so. False when
// the removal must not go on.
bool TakeItem(const FlexList* list, FlexNode* node, void* out);

// Copies the item of node into out (never null); false when a variant list
// cannot copy.
bool CopyItem(const FlexList* list, FlexNode* node, void* out);

// Binary search over positions 1..count with the list's compare function and
// key; every probe moves the cursor. An item that compares above the key
// sends the search before it, and so does an equal item when equalGoesBefore
// is set. Returns the final high position (0: before the first item).
std::uint32_t SearchPosition(FlexList* list, const void* key, bool equalGoesBefore);

}  // namespace kavro::flex
