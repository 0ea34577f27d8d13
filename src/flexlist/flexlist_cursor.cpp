// flexlist: the cursor, and insertion at the cursor.
#include "flexlist/flexlist.h"
#include "flexlist/flexlist_links.h"

namespace kavro {

namespace {

// Where FLmkcur starts walking: the current node, the head or the tail,
// whichever the halved distances favour. Each value is halved by itself so
// that no sum leaves 16 bits.
void WalkTo(FlexList* list, std::uint16_t pos) {
    const std::uint16_t count = list->count;
    bool forward;
    if (list->cur != nullptr && list->curIndex < pos) {
        // Walking on from the cursor wins while pos is no further than midway to the tail. With
        // count 10 and curIndex 4 the midpoint is 5 + 2 = 7: position 7 takes three steps forward,
        // position 8 two steps back from the tail.
        forward = count / 2 + list->curIndex / 2 >= pos;
        if (!forward) {
            list->cur = list->tail;
            list->curIndex = count;
        }
    } else if (list->cur != nullptr) {
        // Here pos lies before the cursor. Up to half of curIndex the head is nearer; beyond that
        // the walk goes back from the cursor.
        forward = !(list->curIndex / 2 < pos);
        if (forward) {
            list->cur = list->head;
            list->curIndex = 1;
        }
    } else {
        forward = count / 2 >= pos;
        list->cur = forward ? list->head : list->tail;
        list->curIndex = forward ? 1 : count;
    }
    while (list->curIndex != pos) {
        if (forward) {
            list->cur = list->cur->next;
            ++list->curIndex;
        } else {
            list->cur = list->cur->prev;
            --list->curIndex;
        }
    }
}

}  // namespace

void* FLmkcur(FlexList* list, std::uint16_t pos) {
    if (list == nullptr) return nullptr;
    if (pos == 0 || pos > list->count) {
        flex::ClearCursor(list);
        return nullptr;
    }
    if (pos != list->curIndex) WalkTo(list, pos);
    return FLitemOf(list->cur);
}

void* FLnextD(FlexList* list, void* out) {
    if (list == nullptr) return nullptr;
    FlexNode* was = list->cur;
    FlexNode* step = (was != nullptr) ? was->next : list->head;
    if (step == nullptr) {
        // Running off the tail clears the cursor, so the following call starts again at the head.
        flex::ClearCursor(list);
        return nullptr;
    }
    // The copy comes before the cursor moves, so a failed copy leaves the cursor where it was.
    if (out != nullptr && !flex::CopyItem(list, step, out)) return nullptr;
    list->cur = step;
    ++list->curIndex;
    return FLitemOf(step);
}

void* FLinsD(FlexList* list, const void* src) {
    if (list == nullptr || list->count >= list->maxNodes) return nullptr;
    FlexNode* node = FLmakeN(list, src);
    if (node == nullptr) return nullptr;
    flex::LinkAfterCursor(list, node);
    // The node went in without a compare call, so the order is no longer known and the next
    // ordered insertion sorts first.
    list->sorted = 0;
    return FLitemOf(node);
}

}  // namespace kavro
