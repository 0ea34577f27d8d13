// flexlist: the constructor, clearing and the node limit.
#include "flexlist/flexlist.h"
#include "flexlist/flexlist_links.h"

namespace kavro {

namespace {

// Prepares a list header, empties it and bounds its growth. FLfixed sets the sizes that node
// making and item copying depend on, and FLclear drains the list through FLpopD. The assertion
// guarantees that the cast in SetUpFixed loses no bits.
static_assert(kFlexLinkSize + kFlexMaxItemSize <= 0xFFFF, "nodeSize must fit 16 bits");

constexpr std::uint16_t kMostNodes = 0xFFFF;

bool ItemSizeOk(std::uint16_t itemSize) {
    return itemSize >= 1 && itemSize <= kFlexMaxItemSize;
}

void SetUpFixed(FlexList* list, std::uint16_t itemSize) {
    list->maxNodes = kMostNodes;
    list->dataSize = itemSize;
    list->nodeSize = static_cast<std::uint16_t>(kFlexLinkSize + itemSize);
}

}  // namespace

FlexList* FLfixed(FlexList* list, std::uint16_t itemSize) {
    if (list == nullptr) return nullptr;
    *list = FlexList{};
    // A refused size leaves the header reset, with the zero node size that Usable tests.
    if (!ItemSizeOk(itemSize)) return nullptr;
    SetUpFixed(list, itemSize);
    list->sorted = 1;
    return list;
}

int FLclear(FlexList* list) {
    if (list == nullptr) return 0;
    while (FLpopD(list, nullptr) != 0) {
    }
    // FLpopD also returns 0 when it cannot take an item, so count decides whether the list was
    // really emptied.
    if (list->count != 0) return 0;
    list->sorted = 1;
    return 1;
}

int FLsetMaxNodes(FlexList* list, std::uint16_t maxNodes) {
    if (list == nullptr || maxNodes < list->count) return 0;
    list->maxNodes = maxNodes;
    return 1;
}

}  // namespace kavro
