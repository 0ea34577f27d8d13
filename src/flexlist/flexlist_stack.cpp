// flexlist: taking items off the head.
#include <cstdlib>

#include "flexlist/flexlist.h"
#include "flexlist/flexlist_links.h"

namespace kavro {

// Removes the head node: FLpopN hands it to the caller, who then owns it, while FLpopD copies the
// item out and frees the node.
FlexNode* FLpopN(FlexList* list) {
    if (list == nullptr || list->head == nullptr) return nullptr;
    return flex::UnlinkHead(list);
}

int FLpopD(FlexList* list, void* out) {
    if (list == nullptr || list->head == nullptr) return 0;
    // Runs before the unlinking, so a refusal leaves the list unchanged.
    if (!flex::TakeItem(list, list->head, out)) return 0;
    std::free(flex::UnlinkHead(list));
    return 1;
}

}  // namespace kavro
