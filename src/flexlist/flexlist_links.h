// flexlist internals: linking and unlinking nodes, and copying items out.
// The data forms make their nodes with FLmakeN.
//
// These helpers do no argument checks of their own; the public FL functions
// test the list, the limit and the node first and then call them.
#pragma once

#include <cstdint>

#include "flexlist/flexlist.h"

namespace kavro::flex {

// A list copies dataSize bytes into and out of its nodes; a header that
// failed its constructor has no node size, and every copy from it fails.
inline bool Usable(const FlexList* list) {
    return list->nodeSize != 0;
}

inline void ClearCursor(FlexList* list) {
    list->cur = nullptr;
    list->curIndex = 0;
}

// Link node in at the head, or behind the current node (at the head when
// there is none, the node then becoming current). Each adds 1 to count and
// keeps the cursor on the same node; sorted is not touched.
void LinkAtHead(FlexList* list, FlexNode* node);
void LinkAfterCursor(FlexList* list, FlexNode* node);

// Unlinks the head (which must exist) and hands it back with cleared links.
FlexNode* UnlinkHead(FlexList* list);

// The hand-out step of a removal by a data form: copies the item of node into
// out (when not null). False when the removal must not go on.
bool TakeItem(const FlexList* list, FlexNode* node, void* out);

// Copies the item of node into out (never null); false when it cannot.
bool CopyItem(const FlexList* list, FlexNode* node, void* out);

// Binary search over positions 1..count with the list's compare function and
// key; every probe moves the cursor. An item that compares above the key
// sends the search before it, and so does an equal item when equalGoesBefore
// is set. Returns the final high position (0: before the first item).
std::uint32_t SearchPosition(FlexList* list, const void* key, bool equalGoesBefore);

}  // namespace kavro::flex
