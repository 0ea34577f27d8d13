// flexlist: searching for items equal to a key.
//
// A list known to be in order is searched by halving; any other list item by
// item. Every search moves the list's cursor.
#include "flexlist/flexlist.h"
#include "flexlist/flexlist_links.h"

namespace kavro {

namespace {

bool CanSearch(const FlexList* list, const void* key) {
    return list != nullptr && key != nullptr && list->compare != nullptr;
}

// Steps on from the cursor until an equal item. In a list in order the equal
// items are neighbours, so one item that does not match ends the search and
// keeps the cursor.
void* ScanForward(FlexList* list, const void* key) {
    for (;;) {
        void* item = FLnextD(list, nullptr);
        if (item == nullptr) return nullptr;
        if (list->compare(item, key) == 0) return item;
        if (list->sorted != 0) return nullptr;
    }
}

}  // namespace

void* FLfindFirstD(FlexList* list, const void* key) {
    if (!CanSearch(list, key)) return nullptr;
    if (list->sorted == 0) {
        flex::ClearCursor(list);
        return ScanForward(list, key);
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
    return ScanForward(list, key);
}

}  // namespace kavro
