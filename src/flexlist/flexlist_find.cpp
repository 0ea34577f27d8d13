// flexlist: searching for items equal to a key.
//
// A list known to be in order is searched by halving; any other list item by
// item, and so is every search under a compare function the caller names.
// Every search moves the list's cursor.
#include "flexlist/flexlist.h"
#include "flexlist/flexlist_links.h"

namespace kavro {

namespace {

bool CanSearch(const FlexList* list, const void* key) {
    return list != nullptr && key != nullptr && list->compare != nullptr;
}

// Steps on from the cursor until an item equal under compare. In a list in
// the order of compare the equal items are neighbours, so one item that does
// not match ends the search and keeps the cursor.
void* ScanForward(FlexList* list, FlexCompare compare, const void* key, bool inOrder) {
    for (;;) {
        void* item = FLnextD(list, nullptr);
        if (item == nullptr) return nullptr;
        if (compare(item, key) == 0) return item;
        if (inOrder) return nullptr;
    }
}

}  // namespace

void* FLfindFirstD(FlexList* list, const void* key) {
    if (!CanSearch(list, key)) return nullptr;
    if (list->sorted == 0) {
        flex::ClearCursor(list);
        return ScanForward(list, list->compare, key, false);
    }
    const std::uint32_t high = flex::SearchPosition(list, key, true);
    if (high < list->count) {
        void* item = FLmkcur(list, static_cast<std::uint16_t>(high + 1));
        if (list->compare(item, key) == 0) return item;
    }
    // Leave the cursor on the last item that belongs before the key.
    FLmkcur(list, static_cast<std::uint16_t>(high));
    return nullptr;
}

void* FLfindNextD(FlexList* list, const void* key) {
    if (!CanSearch(list, key)) return nullptr;
    return ScanForward(list, list->compare, key, list->sorted != 0);
}

void* FLscanFirstD(FlexList* list, FlexCompare compare, const void* key) {
    if (list == nullptr || compare == nullptr || key == nullptr) return nullptr;
    flex::ClearCursor(list);
    return ScanForward(list, compare, key, false);
}

void* FLscanNextD(FlexList* list, FlexCompare compare, const void* key) {
    if (list == nullptr || compare == nullptr || key == nullptr) return nullptr;
    return ScanForward(list, compare, key, false);
}

}  // namespace kavro
