// flexlist: constructors, deletion, clearing and the node limit.
#include <cstddef>
#include <cstdlib>
#include <new>

#include "flexlist/flexlist.h"
#include "flexlist/flexlist_links.h"

namespace kavro {

namespace {

static_assert(kFlexLinkSize + kFlexMaxItemSize <= 0xFFFF, "nodeSize must fit 16 bits");

constexpr std::uint16_t kMostNodes = 0xFFFF;

// The extra area starts at the first fully aligned offset behind the header,
// so that callers may keep any object there.
constexpr std::size_t kExtraOffset = (sizeof(FlexList) + alignof(std::max_align_t) - 1) /
                                     alignof(std::max_align_t) * alignof(std::max_align_t);

bool ItemSizeOk(std::uint16_t itemSize) {
    return itemSize >= 1 && itemSize <= kFlexMaxItemSize;
}

bool UnpackArgsOk(std::uint16_t itemSize, std::uint16_t itemCount, const void* items) {
    return ItemSizeOk(itemSize) && itemCount >= 1 && items != nullptr;
}

void SetUpFixed(FlexList* list, std::uint16_t itemSize) {
    list->maxNodes = kMostNodes;
    list->dataSize = itemSize;
    list->nodeSize = static_cast<std::uint16_t>(kFlexLinkSize + itemSize);
}

void SetUpVariant(FlexList* list, const FlexNodeVFT* vft) {
    list->maxNodes = kMostNodes;
    list->vft = vft;
    list->sorted = 1;
}

// Appends copies of the array's items; what went in before a failed append
// stays, and count tells how many that were.
void AppendItems(FlexList* list, std::uint16_t itemCount, const void* items) {
    const auto* bytes = static_cast<const unsigned char*>(items);
    for (std::size_t k = 0; k < itemCount; ++k) {
        if (FLinsQD(list, bytes + k * list->dataSize) == nullptr) break;
    }
}

int KeepGoing(void*) {
    return 1;
}

// One block: the header, then the caller's extra area (left uninitialised).
FlexList* NewHeader(std::uint16_t extraSize, FlexDestroyHook hook) {
    if (extraSize > kFlexMaxExtraSize) return nullptr;
    void* block = std::malloc(kExtraOffset + extraSize);
    if (block == nullptr) return nullptr;
    auto* list = new (block) FlexList{};
    list->destroy = (hook != nullptr) ? hook : KeepGoing;
    return list;
}

}  // namespace

void* FLextra(FlexList* list) {
    // Only headers from the allocating constructors have an extra area.
    if (list == nullptr || list->destroy == nullptr) return nullptr;
    return reinterpret_cast<unsigned char*>(list) + kExtraOffset;
}

FlexList* FLfixed(FlexList* list, std::uint16_t itemSize) {
    if (list == nullptr) return nullptr;
    *list = FlexList{};
    if (!ItemSizeOk(itemSize)) return nullptr;
    SetUpFixed(list, itemSize);
    list->sorted = 1;
    return list;
}

FlexList* FLunpack(FlexList* list, std::uint16_t itemSize, std::uint16_t itemCount,
                   const void* items) {
    if (list == nullptr) return nullptr;
    *list = FlexList{};
    if (!UnpackArgsOk(itemSize, itemCount, items)) return nullptr;
    SetUpFixed(list, itemSize);
    AppendItems(list, itemCount, items);
    return list;
}

FlexList* FLvariant(FlexList* list, const FlexNodeVFT* vft) {
    if (list == nullptr) return nullptr;
    *list = FlexList{};
    if (vft == nullptr) return nullptr;
    SetUpVariant(list, vft);
    return list;
}

FlexList* FLfixedNew(std::uint16_t itemSize, std::uint16_t extraSize, FlexDestroyHook hook) {
    if (!ItemSizeOk(itemSize)) return nullptr;
    FlexList* list = NewHeader(extraSize, hook);
    if (list == nullptr) return nullptr;
    SetUpFixed(list, itemSize);
    list->sorted = 1;
    return list;
}

FlexList* FLunpackNew(std::uint16_t itemSize, std::uint16_t itemCount, const void* items,
                      std::uint16_t extraSize, FlexDestroyHook hook) {
    if (!UnpackArgsOk(itemSize, itemCount, items)) return nullptr;
    FlexList* list = NewHeader(extraSize, hook);
    if (list == nullptr) return nullptr;
    SetUpFixed(list, itemSize);
    AppendItems(list, itemCount, items);
    return list;
}

FlexList* FLvariantNew(const FlexNodeVFT* vft, std::uint16_t extraSize, FlexDestroyHook hook) {
    if (vft == nullptr) return nullptr;
    FlexList* list = NewHeader(extraSize, hook);
    if (list == nullptr) return nullptr;
    SetUpVariant(list, vft);
    return list;
}

int FLdelete(FlexList** listVar) {
    if (listVar == nullptr || *listVar == nullptr) return 0;
    FlexList* list = *listVar;
    if (list->destroy == nullptr) return 0;  // the caller's own header
    if (list->destroy(FLextra(list)) == 0) return 0;
    if (FLclear(list) == 0) return 0;
    list->~FlexList();
    std::free(list);
    *listVar = nullptr;
    return 1;
}

int FLclear(FlexList* list) {
    if (list == nullptr) return 0;
    while (FLpopD(list, nullptr) != 0) {
    }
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
