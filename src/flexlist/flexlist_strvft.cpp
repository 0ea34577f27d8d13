// flexlist: node operations for lists of NUL-terminated strings.
#include <cstdlib>
#include <cstring>

#include "flexlist/flexlist.h"

namespace kavro {

namespace {

FlexNode* MakeStrNode(const void* src) {
    if (src == nullptr) return nullptr;
    const std::size_t size = std::strlen(static_cast<const char*>(src)) + 1;
    auto* node = static_cast<FlexNode*>(std::malloc(kFlexLinkSize + size));
    if (node == nullptr) return nullptr;
    std::memcpy(FLitemOf(node), src, size);
    return node;
}

// The node was sized for the stored string, so a longer new string is cut at
// the stored terminator, which stays where it is.
int StoreStr(void* item, const void* src) {
    char* to = static_cast<char*>(item);
    const char* from = static_cast<const char*>(src);
    for (std::size_t i = 0; to[i] != '\0'; ++i) {
        to[i] = from[i];
        if (from[i] == '\0') break;
    }
    return 1;
}

int CopyStr(const void* item, void* out) {
    std::strcpy(static_cast<char*>(out), static_cast<const char*>(item));
    return 1;
}

int TakeStr(void* item, void* out) {
    if (out != nullptr) std::strcpy(static_cast<char*>(out), static_cast<const char*>(item));
    return 1;
}

}  // namespace

const FlexNodeVFT FlexNodeStrVFT{MakeStrNode, StoreStr, CopyStr, TakeStr};

}  // namespace kavro
