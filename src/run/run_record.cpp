// The record of one run: created empty with its two empty lists, released
// with everything it owns.
#include <new>

#include "request/request.h"
#include "run/run_record.h"

namespace kavro {

int CreateConfig(Config** out) {
    *out = nullptr;
    // Value-initialised: every number and flag 0, every list and text absent.
    auto* cfg = new (std::nothrow) Config{};
    if (cfg == nullptr) return 0;
    if (!CreateReqList(&cfg->reqList)) {
        delete cfg;
        return 0;
    }
    if (!CreateRspList(&cfg->rspList)) {
        DestroyReqList(cfg->reqList);
        delete cfg;
        return 0;
    }
    *out = cfg;
    return 1;
}

void DestroyConfig(Config* cfg) {
    if (cfg == nullptr) return;
    DestroyReqList(cfg->reqList);
    DestroyRspList(cfg->rspList);
    delete cfg;  // the text fields go with the record
}

}  // namespace kavro
