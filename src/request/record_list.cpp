// The shared shape of the request and candidate lists.
#include "request/record_list.h"

#include <new>

namespace kavro {

bool CreateRecordList(FlexList** out) {
    if (out == nullptr) return false;
    *out = nullptr;
    auto* list = new (std::nothrow) FlexList{};
    if (list == nullptr) return false;
    if (FLfixed(list, sizeof(void*)) == nullptr) {
        delete list;
        return false;
    }
    *out = list;
    return true;
}

}  // namespace kavro
