// flexlist: queue operations; the head is the front.
#include <cstdlib>

#include "flexlist/flexlist.h"
#include "flexlist/flexlist_links.h"

namespace kavro {

namespace {

bool Full(const FlexList* list) {
    return list->count >= list->maxNodes;
}

}  // namespace

void* FLinsQD(FlexList* list, const void* src) {
    if (list == nullptr || Full(list)) return nullptr;
    FlexNode* node = flex::MakeNode(list, src);
    if (node == nullptr) return nullptr;
    flex::LinkAtTail(list, node);
    list->sorted = 0;
    return FLitemOf(node);
}

FlexNode* FLpopN(FlexList* list) {
    if (list == nullptr || list->head == nullptr) return nullptr;
    return flex::UnlinkHead(list);
}

int FLpopD(FlexList* list, void* out) {
    if (list == nullptr || list->head == nullptr) return 0;
    if (!flex::TakeItem(list, list->head, out)) return 0;
    std::free(flex::UnlinkHead(list));
    return 1;
}

}  // namespace kavro
