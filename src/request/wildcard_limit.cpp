// The wildcard limit: each different wildcard pattern of a run is tested
// against every name of the index, so a caller could hold the processor for
// as long as he has patterns to send. Copies of one pattern cost nothing
// extra (they are matched once), so the limit counts different patterns;
// the requests of a pattern beyond it are refused and reported as such.
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_set>

#include "base/log.h"
#include "request/request.h"

namespace kavro {

int LimitWildcards(Config* cfg) {
    if (cfg == nullptr || cfg->reqList == nullptr || cfg->wildcardLimit == 0) return 1;
    try {
        std::unordered_set<std::string_view> served;
        FLeach<ReqInfo>(cfg->reqList, [&](ReqInfo* req) {
            // The pattern as patmat sees it: up to a NUL inside the name.
            const char* pattern = req != nullptr ? req->name.c_str() : "";
            if (std::strpbrk(pattern, "*?") == nullptr) return;
            if (served.count(pattern) != 0) return;
            if (served.size() < cfg->wildcardLimit) {
                served.insert(pattern);
            } else {
                req->status = WildcardLimit;
            }
        });
    } catch (const std::bad_alloc&) {
        LogErr("Error: Insufficient memory.\n");
        return 0;
    }
    return 1;
}

}  // namespace kavro
