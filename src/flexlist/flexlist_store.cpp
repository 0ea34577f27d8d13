// flexlist: reading and overwriting the item at a position, and packing a
// list into one block.
#include <cstdlib>
#include <cstring>

#include "flexlist/flexlist.h"
#include "flexlist/flexlist_links.h"

namespace kavro {

namespace {

// Position 0 means the current item, which must then exist.
bool PositionOk(const FlexList* list, std::uint16_t pos) {
    return pos <= list->count && (pos != 0 || list->cur != nullptr);
}

}  // namespace

int FLstoreD(FlexList* list, const void* src, std::uint16_t pos) {
    if (list == nullptr || src == nullptr || !PositionOk(list, pos)) return 0;
    if (flex::IsFixed(list)) {
        // The cursor moves to pos and stays there; position 0 overwrites the current item without
        // moving it.
        if (pos != 0) FLmkcur(list, pos);
        std::memcpy(FLitemOf(list->cur), src, list->dataSize);
    } else {
        // Tested before the cursor moves, so a list lacking the operation is refused with its
        // cursor unchanged.
        if (list->vft == nullptr || list->vft->storeItem == nullptr) return 0;
        const std::uint16_t was = list->curIndex;
        if (pos != 0) FLmkcur(list, pos);
        if (list->vft->storeItem(FLitemOf(list->cur), src) == 0) {
            // Puts the cursor back. If there was none, was is 0 and FLmkcur clears the cursor
            // again.
            FLmkcur(list, was);
            return 0;
        }
    }
    list->sorted = 0;  // the new value may be out of order
    return 1;
}

// Copies the item at pos, by dataSize bytes or through copyItem, and leaves the cursor on it.
// Neither copy is told the size of out, so the caller must provide room for the whole item.
int FLrecallD(FlexList* list, void* out, std::uint16_t pos) {
    if (list == nullptr || out == nullptr || !PositionOk(list, pos)) return 0;
    if (flex::IsFixed(list)) {
        if (pos != 0) FLmkcur(list, pos);
        std::memcpy(out, FLitemOf(list->cur), list->dataSize);
        return 1;
    }
    if (list->vft == nullptr || list->vft->copyItem == nullptr) return 0;
    const std::uint16_t was = list->curIndex;
    if (pos != 0) FLmkcur(list, pos);
    if (list->vft->copyItem(FLitemOf(list->cur), out) == 0) {
        FLmkcur(list, was);
        return 0;
    }
    return 1;
}

// Copies the items end to end in list order without moving the cursor: three items of 8 bytes give
// 24 bytes, the third at offset 16. The caller owns the block and releases it with std::free. An
// empty list gives null.
void* FLpack(FlexList* list) {
    if (list == nullptr) return nullptr;
    // Both factors are 16-bit, so their product fits a size_t.
    const std::size_t size = std::size_t{list->dataSize} * list->count;
    if (size == 0 || size > kFlexMaxPackSize) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size));
    if (block == nullptr) return nullptr;
    unsigned char* at = block;
    for (FlexNode* node = list->head; node != nullptr; node = node->next) {
        std::memcpy(at, FLitemOf(node), list->dataSize);
        at += list->dataSize;
    }
    return block;
}

// Copies no items, unlike FLpack: the entries point into the nodes, so each is valid only while
// its node lives. Three items give four pointers, the last one null as the end mark, and an empty
// list gives the null alone. The caller releases just the array, with std::free.
void** FLpackPtrs(FlexList* list) {
    if (list == nullptr || list->count > kFlexMaxPackPtrs) return nullptr;
    auto** ptrs = static_cast<void**>(std::malloc((std::size_t{list->count} + 1) * sizeof(void*)));
    if (ptrs == nullptr) return nullptr;
    std::size_t k = 0;
    for (FlexNode* node = list->head; node != nullptr; node = node->next)
        ptrs[k++] = FLitemOf(node);
    ptrs[k] = nullptr;
    return ptrs;
}

}  // namespace kavro
