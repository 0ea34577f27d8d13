// flexlist internals: the link surgery shared by every insertion and removal,
// and the making of nodes (FLmakeN, which every data form uses too).
#include "flexlist/flexlist_links.h"

#include <cstdlib>
#include <cstring>

namespace kavro {

namespace {

// Every list of the program holds one record pointer per item: a copy of
// that size is a single move, without a call.
void CopyData(void* out, const void* in, std::size_t size) {
    if (size == sizeof(void*)) {
        std::memcpy(out, in, sizeof(void*));
    } else {
        std::memcpy(out, in, size);
    }
}

// Puts the item at src (zeros when null) into a node of list.
void FillItem(const FlexList* list, FlexNode* node, const void* src) {
    if (src != nullptr) {
        CopyData(FLitemOf(node), src, list->dataSize);
    } else {
        std::memset(FLitemOf(node), 0, list->dataSize);
    }
}

}  // namespace

FlexNode* FLmakeN(const FlexList* list, const void* src) {
    if (list == nullptr || !flex::Usable(list)) return nullptr;
    auto* node = static_cast<FlexNode*>(std::malloc(list->nodeSize));
    if (node == nullptr) return nullptr;
    FillItem(list, node, src);
    return node;
}

void FLfreeN(FlexNode* node) {
    std::free(node);
}

namespace flex {

void LinkAtHead(FlexList* list, FlexNode* node) {
    node->prev = nullptr;
    node->next = list->head;
    if (list->head != nullptr) {
        list->head->prev = node;
    } else {
        list->tail = node;
    }
    list->head = node;
    ++list->count;
    if (list->curIndex != 0) ++list->curIndex;
}

void LinkAfterCursor(FlexList* list, FlexNode* node) {
    FlexNode* cur = list->cur;
    if (cur == nullptr) {
        LinkAtHead(list, node);  // curIndex stays 0 there
    } else {
        node->prev = cur;
        node->next = cur->next;
        if (cur->next != nullptr) {
            cur->next->prev = node;
        } else {
            list->tail = node;
        }
        cur->next = node;
        ++list->count;
    }
    list->cur = node;
    ++list->curIndex;
}

FlexNode* UnlinkHead(FlexList* list) {
    FlexNode* node = list->head;
    if (node == list->tail) {
        list->tail = nullptr;
    } else {
        node->next->prev = nullptr;
    }
    list->head = node->next;
    --list->count;
    if (list->curIndex != 0 && --list->curIndex == 0) list->cur = nullptr;
    node->next = nullptr;
    node->prev = nullptr;
    return node;
}

bool TakeItem(const FlexList* list, FlexNode* node, void* out) {
    if (!Usable(list)) return false;
    if (out != nullptr) CopyData(out, FLitemOf(node), list->dataSize);
    return true;
}

bool CopyItem(const FlexList* list, FlexNode* node, void* out) {
    if (!Usable(list)) return false;
    CopyData(out, FLitemOf(node), list->dataSize);
    return true;
}

}  // namespace flex

}  // namespace kavro
