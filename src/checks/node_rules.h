// The per-node rules of a call: the level, the limits and the daily quota
// that the configuration's "node" lines give the requester's address.
#pragma once

#include <string>
#include <vector>

#include "base/config.h"
#include "checks/daily_quota.h"

namespace kavro {

// The daily quota as one call sees it: the day's counts and the counters
// the call adds to.
struct CallQuota {
    DailyQuota counts;
    std::vector<std::string> counters;  // empty: no quota for this call
};

// Once the setup stage has set the requester and the limits: the narrowest
// rule whose pattern matches the requester's address (the first of equal
// ones) gives its level, on a password-protected session only, since only
// there has the mailer checked the address (elsewhere a rule may only lower
// the level), and its limits wherever they are tighter than the call's.
// The rule's daily quota counts per address and session kind, so a caller
// that claims an address without its password cannot use up the real
// node's; every unprotected session also counts against the pool of "node
// unprotected". What the quotas leave the call goes to cfg->quotaLeft, for
// the limits stage. With counting false (a test run) the counts are read
// but never changed. False, with an error line, for a rule line that did
// not read, a quota without its file, and a quota file that cannot be had.
[[nodiscard]] bool ApplyNodeRules(Config* cfg, CallQuota& quota, bool counting);

// After the limits: adds what they admitted to the call's counters. False,
// with an error line, when the file cannot be written: the call is then not
// answered, so nothing goes out uncounted.
[[nodiscard]] bool CountQuota(Config* cfg, CallQuota& quota);

// After a call whose answer did not go out: its count is taken back.
void TakeBackQuota(CallQuota& quota);

}  // namespace kavro
