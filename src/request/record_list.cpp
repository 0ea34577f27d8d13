// The shared shape of the request and candidate lists.
#include "request/record_list.h"

#include <new>

namespace kavro {

int CreateRecordList(FlexList** out) {
    if (out == nullptr) return 0;
    *out = nullptr;
    auto* list = new (std::nothrow) FlexList{};
    if (list == nullptr) return 0;
    if (FLfixed(list, sizeof(void*)) == nullptr) {
        delete list;
        return 0;
    }
    *out = list;
    return 1;
}

}  // namespace kavro
