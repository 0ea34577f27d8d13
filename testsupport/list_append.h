// Lists built in a given order for tests: each item goes behind the tail,
// and the cursor stays where it was.
#pragma once

#include <cstdint>

#include "flexlist/flexlist.h"

namespace kavro::testing {

// Appends a copy of the item at src; the new item, or null when the list is
// full or memory runs out.
inline void* AppendItem(FlexList* list, const void* src) {
    if (list == nullptr) return nullptr;
    const std::uint16_t at = list->curIndex;
    FLmkcur(list, list->count);
    void* item = FLinsD(list, src);
    FLmkcur(list, at);
    return item;
}

}  // namespace kavro::testing
