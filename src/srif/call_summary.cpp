// The one line a call leaves in the log about itself, so that what a caller
// took can be read from that line alone: the lines of calls that share a
// log may stand between each other's.
#include <cinttypes>
#include <cstddef>
#include <string>

#include "base/log.h"
#include "flexlist/flexlist.h"
#include "request/request.h"
#include "srif/srif.h"

namespace kavro::srif {

namespace {

// A FidoNet operator's name is at most 35 characters; a longer one from the
// SRIF is cut so that the line stays whole in the log.
constexpr std::size_t kMaxLoggedName = 64;

// The requests reported on their own and the files not sent, as the result
// lines of the call name them.
std::size_t CountRefused(const Config& cfg) {
    std::size_t refused = 0;
    FLwalk<ReqInfo>(cfg.reqList, [&refused](ReqInfo* req) {
        if (req->status != Matched) ++refused;
    });
    FLwalk<RspInfo>(cfg.rspList, [&refused](RspInfo* rsp) {
        if (rsp->status != Okay) ++refused;
    });
    return refused;
}

}  // namespace

void LogCallSummary(const Config& cfg, const CallTotals& sent, bool written) {
    const Address& req = cfg.reqAddr;
    const CallTotals totals = written ? sent : CallTotals{};
    const std::size_t refused = written ? CountRefused(cfg) : 0;
    const std::int64_t kbytes = (totals.bytes + 1023) / 1024;
    std::string name;
    if (cfg.sysopName && !cfg.sysopName->empty()) {
        name = ", " + cfg.sysopName->substr(0, kMaxLoggedName);
    }
    Log("Summary: %hu:%hu/%hu.%hu %s, %zu files, %" PRId64 " KB, %zu refused%s\n", req.zone,
        req.net, req.node, req.point, cfg.secure == 1 ? "protected" : "unprotected", totals.files,
        kbytes, refused, name.c_str());
}

}  // namespace kavro::srif
