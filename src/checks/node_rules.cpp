// The per-node rules applied to one call, and its count in the daily quota.
#include "checks/node_rules.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "base/log.h"
#include "base/node_rule.h"
#include "platform/clock.h"
#include "platform/dos_path.h"

namespace kavro {

namespace {

// A limit of the rule where it is tighter than the call's (0 is none, the
// loosest). A rule only tightens limits: a looser one would be the
// caller's to take by claiming the address.
template <typename T>
void Tighten(T& limit, const std::optional<T>& rule) {
    // A rule's 0 must not reach the comparison below, where it would pass for the tightest limit
    // and lift the call's own. With 10 in the rule, a call limit of 0 becomes 10 and one of 5
    // stays 5.
    if (!rule || *rule == 0) return;
    if (limit == 0 || *rule < limit) limit = *rule;
}

// What a counter with its day's limits leaves, folded into left.
void Leave(QuotaLeft& left, const QuotaUsed& used, const NodeRule& rule) {
    // Use beyond the quota leaves 0, not a negative number: 12 files used of 10 leave none. Unlike
    // in Tighten, a day's quota of 0 is a real limit and leaves nothing.
    if (rule.dayFiles) {
        left.files = std::min<std::int64_t>(left.files,
                                            std::max<std::int64_t>(0, *rule.dayFiles - used.files));
    }
    if (rule.dayKbytes) {
        left.kbytes = std::min<std::int64_t>(
            left.kbytes, std::max<std::int64_t>(0, *rule.dayKbytes - used.kbytes));
    }
}

// The text becomes one word of a line in the quota file, so it must hold no blanks. The point is
// always written, 0 included, which gives each address a single spelling.
std::string AddressText(const Address& a) {
    return std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node) +
           "." + std::to_string(a.point);
}

bool HasQuota(const NodeRule& rule) {
    return rule.dayFiles.has_value() || rule.dayKbytes.has_value();
}

}  // namespace

bool ApplyNodeRules(Config* cfg, CallQuota& quota, bool counting) {
    for (const std::string& line : cfg->badNodeRules) {
        LogErr("Error: Node rule not understood:\n");
        LogErr("       %s.\n", line.c_str());
    }
    if (!cfg->badNodeRules.empty()) return false;

    const bool verified = cfg->secure == 1;
    const NodeRule* rule = nullptr;
    const NodeRule* pool = nullptr;
    // The pool rule is kept apart from the address rules: its quota is used below, but its level
    // and limits are not applied. The strict comparison keeps the earlier of two equally narrow
    // patterns.
    for (const NodeRule& candidate : cfg->nodeRules) {
        if (candidate.unprotectedPool) {
            if (pool == nullptr) pool = &candidate;
        } else if (PatternMatches(candidate.pattern, cfg->reqAddr) &&
                   (rule == nullptr ||
                    PatternParts(candidate.pattern) > PatternParts(rule->pattern))) {
            rule = &candidate;
        }
    }
    if (rule != nullptr) {
        Log("Node rule: %s\n", rule->line.c_str());
        if (rule->priv) cfg->priv = verified ? *rule->priv : std::min(cfg->priv, *rule->priv);
        Tighten(cfg->fileLimit, rule->fileLimit);
        Tighten(cfg->kbyteLimit, rule->kbyteLimit);
        Tighten(cfg->timeLimit, rule->timeLimit);
    }

    // Runs in step with quota.counters: limits[i] is the rule for counters[i]. The two are always
    // extended together, and the counters must be empty on entry.
    std::vector<const NodeRule*> limits;
    if (rule != nullptr && HasQuota(*rule)) {
        quota.counters.push_back((verified ? "P " : "U ") + AddressText(cfg->reqAddr));
        limits.push_back(rule);
    }
    if (!verified && pool != nullptr) {
        quota.counters.emplace_back("U *");
        limits.push_back(pool);
    }
    // quotaLeft stays unset here, so the limits stage makes no quota test, and no quota file is
    // needed.
    if (limits.empty()) return true;

    const std::optional<std::string> host =
        cfg->quotaPath ? MapDosPath(*cfg->quotaPath, PathUse::Create) : std::nullopt;
    if (!cfg->quotaPath) {
        LogErr("Error: A daily quota needs the file of the day's counts (keyword quota).\n");
        return false;
    }
    std::string err;
    if (!host) {
        err = *cfg->quotaPath + ": its folder cannot be found";
    } else if (quota.counts.Open(*host, ClockNow(), counting, err)) {
        // Starts at the largest values, so that an amount no rule limits stays open. Each counter
        // can only lower them: if the address has 3 files left and the pool 5, the call may take
        // 3.
        QuotaLeft left{std::numeric_limits<std::int64_t>::max(),
                       std::numeric_limits<std::int64_t>::max()};
        for (std::size_t i = 0; i < limits.size(); ++i) {
            Leave(left, quota.counts.Used(quota.counters[i]), *limits[i]);
        }
        cfg->quotaLeft = left;
        // With no counters left, CountQuota returns before it writes; this matters because Open
        // took no lock for a test run.
        if (!counting) quota.counters.clear();
        return true;
    }
    LogErr("Error: Unable to read the daily quota file:\n");
    LogErr("       %s.\n", err.c_str());
    return false;
}

bool CountQuota(Config* cfg, CallQuota& quota) {
    // A call that admitted nothing leaves the file untouched.
    if (quota.counters.empty() || cfg->admittedFiles == 0) return true;
    std::string err;
    // Each counter gets the whole call, so an unprotected call can be charged both to its address
    // and to the pool. The lock taken in Open is still held, so no other call's count is
    // overwritten.
    if (quota.counts.Add(quota.counters, {cfg->admittedFiles, cfg->admittedKbytes}, err)) {
        return true;
    }
    LogErr("Error: Unable to write the daily quota file:\n");
    LogErr("       %s.\n", err.c_str());
    return false;
}

// May also follow a call that counted nothing, as Undo then does nothing. A failure is only a
// warning: the counts stay too high, which costs the caller quota but lets nothing out uncounted.
void TakeBackQuota(CallQuota& quota) {
    std::string err;
    if (quota.counts.Undo(err)) return;
    LogErr("Warning: The call's files stay counted in the daily quota file:\n");
    LogErr("         %s.\n", err.c_str());
}

}  // namespace kavro
