// Candidate files: the RspInfo record and the RspList, and the compare
// functions that order and search the two lists of a run.
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"
#include "request/record_list.h"
#include "request/request.h"

namespace kavro {

// On failure the result is 0 and *out is null; req is stored as a bare pointer, so the record does
// not own its request.
int CreateRspInfo(RspInfo** out, std::string_view path, ReqInfo* req, std::uint16_t areaNum,
                  std::uint16_t fileNum) {
    if (out == nullptr) return 0;
    // Both the upper-cased copy of path and the record itself can run out of memory here.
    try {
        *out = new RspInfo{UpperCase(path), std::nullopt, req, areaNum, fileNum, Okay};
    } catch (const std::bad_alloc&) {
        *out = nullptr;
        return 0;
    }
    return 1;
}

void DestroyRspInfo(RspInfo* rsp) {
    delete rsp;
}

int CreateRspList(RspList** out) {
    return CreateRecordList(out) ? 1 : 0;
}

// Records go by plain delete, so the list must not hold any that a SlotSource placed.
void ClearRspList(RspList* list) {
    if (list == nullptr) return;
    while (FlexNode* node = FLpopN(list)) {
        // The record is reached through its node, so it goes first.
        DestroyRspInfo(FLrecordOf<RspInfo>(node));
        FLfreeN(node);
    }
    FLclear(list);
}

// A null list is fine: the clearing returns early and delete ignores null.
void DestroyRspList(RspList* list) {
    ClearRspList(list);
    delete list;
}

std::size_t RequestsWaiting(ReqList* list) {
    std::size_t waiting = 0;
    FLeach<ReqInfo>(list, [&waiting](const ReqInfo* req) {
        // A refused request also has no matches but can never get one, so it does not count as
        // waiting.
        if (req != nullptr && req->matches == 0 && req->status != WildcardLimit) ++waiting;
    });
    return waiting;
}

int CmpRspInfoToRspInfo(const void* a, const void* b) {
    const std::uint16_t left = FLrecordOf<RspInfo>(a)->areaNum;
    const std::uint16_t right = FLrecordOf<RspInfo>(b)->areaNum;
    // Reversed on purpose: the higher area comes first, aliases (65535) at the head.
    if (left < right) return 1;
    if (left > right) return -1;
    return 0;
}

// Yields only 0 or -1, which suits an item-by-item search but not sorting.
int CmpReqInfoToStr(const void* item, const void* text) {
    const ReqInfo* req = FLrecordOf<ReqInfo>(item);
    if (req->status == WildcardLimit) return -1;  // refused: matches nothing
    return patmat(static_cast<const char*>(text), req->name.c_str()) ? 0 : -1;
}

int CmpRspInfoToPath(const void* item, const void* text) {
    const RspInfo* rsp = FLrecordOf<RspInfo>(item);
    const std::string_view path(rsp->path);
    // Case counts, and path was stored upper-cased: "DOOM" finds "DOOM1.ZIP", "doom" does not.
    return path.find(static_cast<const char*>(text)) != std::string_view::npos ? 0 : -1;
}

}  // namespace kavro
