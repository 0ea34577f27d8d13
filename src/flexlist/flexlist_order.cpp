// flexlist: the compare function, ordered insertion and sorting.
#include "flexlist/flexlist.h"
#include "flexlist/flexlist_links.h"

namespace kavro {

namespace flex {

std::uint32_t SearchPosition(FlexList* list, const void* key, bool equalGoesBefore) {
    // low + high reaches 131070 in a full list, so 32 bits hold the sum.
    std::uint32_t low = 1;
    std::uint32_t high = list->count;
    while (low <= high) {
        const std::uint32_t mid = (low + high) / 2;
        const int result = list->compare(FLmkcur(list, static_cast<std::uint16_t>(mid)), key);
        if (result > 0 || (equalGoesBefore && result == 0)) {
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    return high;
}

}  // namespace flex

namespace {

// True when node belongs behind the tail, found by one compare call when the
// previous insertion went there too (items that come in order, and FLsort of
// a list already in order). In a list in order under a consistent compare
// function, the items that do not compare above the new one are a prefix of
// the list; when the tail is one of them, that prefix is the whole list and
// the binary search would end at position count as well.
bool BelongsBehindTail(const FlexList* list, FlexNode* node) {
    return list->cur != nullptr && list->cur == list->tail &&
           list->compare(FLitemOf(list->tail), FLitemOf(node)) <= 0;
}

// Links node in behind every item that does not compare above it, so equal
// items keep the order in which they came. Sorts the list first when its
// order is not known.
void* LinkInOrder(FlexList* list, FlexNode* node) {
    if (list->sorted == 0) FLsort(list, nullptr);
    const std::uint32_t high = BelongsBehindTail(list, node)
                                   ? list->count
                                   : flex::SearchPosition(list, FLitemOf(node), false);
    FLmkcur(list, static_cast<std::uint16_t>(high));
    flex::LinkAfterCursor(list, node);
    list->sorted = 1;
    return FLitemOf(node);
}

bool CanInsertInOrder(const FlexList* list) {
    return list->count < list->maxNodes && list->compare != nullptr;
}

}  // namespace

int FLsetCompare(FlexList* list, FlexCompare compare) {
    if (list == nullptr) return 0;
    list->compare = compare;
    list->sorted = 0;
    return 1;
}

int FLsort(FlexList* list, FlexCompare compare) {
    if (list == nullptr) return 0;
    if (list->sorted != 0 && (compare == nullptr || compare == list->compare)) {
        flex::ClearCursor(list);
        return 1;
    }
    if (list->sorted == 0 && list->compare == nullptr && compare == nullptr) return 0;
    if (compare != nullptr) list->compare = compare;
    if (list->count == 0) {
        list->sorted = 1;
        return 1;
    }
    // Binary insertion into a work list on the stack: the nodes are relinked,
    // never copied, so item pointers survive and no memory is needed. Taking
    // them from the front and placing each behind its equals keeps it stable.
    FlexList work{};
    work.maxNodes = 0xFFFF;
    work.sorted = 1;
    work.compare = list->compare;
    while (FlexNode* node = FLpopN(list)) FLinsSortN(&work, node);
    list->head = work.head;
    list->tail = work.tail;
    list->count = work.count;
    list->sorted = 1;
    return 1;
}

void* FLinsSortN(FlexList* list, FlexNode* node) {
    if (list == nullptr || node == nullptr || !CanInsertInOrder(list)) return nullptr;
    return LinkInOrder(list, node);
}

void* FLinsSortD(FlexList* list, const void* src) {
    if (list == nullptr || src == nullptr || !CanInsertInOrder(list)) return nullptr;
    // The node is made before anything moves, so a failure leaves the list as it was.
    FlexNode* node = FLmakeN(list, src);
    if (node == nullptr) return nullptr;
    return LinkInOrder(list, node);
}

}  // namespace kavro
