// The request list and the candidate list share one shape: a fixed list whose
// items are one record pointer each, and which owns its records.
#pragma once

#include "flexlist/flexlist.h"

namespace kavro {

// An empty list of record pointers; false on failure (out null).
[[nodiscard]] bool CreateRecordList(FlexList** out);

// Releases every record with destroyRecord, then the list; accepts null.
template <typename Record>
void DestroyRecordList(FlexList* list, void (*destroyRecord)(Record*)) {
    if (list == nullptr) return;
    Record* record = nullptr;
    while (FLpopD(list, &record)) destroyRecord(record);
    FLclear(list);
    delete list;
}

}  // namespace kavro
