/*
 * Turns classified log lines into counts, then ranks those counts for a report. Line passes each
 * line to ReadLogLine and acts on its kind, while run_ holds the state of the run in progress.
 * Files known from "Okay" lines are settled only when their run ends, so EndOfLog has to follow
 * the last line of each log, or the files of its last run could be lost. The ranking functions
 * read the tally and leave it unchanged.
 */
#include "stats/tally.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace kavro::stats {

namespace {

constexpr std::int32_t kHalfDay = 12 * 3600;
constexpr std::string_view kOkay = "Okay";
constexpr std::string_view kSrifProgram = "KAVRO-SRIF";
constexpr std::string_view kOtherOutcomes = "(others)";

}  // namespace

// A stamp of 10 after 86390 (23:59:50) gives 10 + 43200 < 86390, so the day advances. One of 35940
// after 36000 does not, so lines slightly out of order stay on their day. lastSeconds starts at 0,
// so the first stamp of a run never advances it.
DayNumber LogCounter::DayOf(std::int32_t seconds) {
    CountedRun& run = *run_;
    if (seconds + kHalfDay < run.lastSeconds) ++run.day;
    run.lastSeconds = seconds;
    return run.day;
}

// Finds or creates the node's entry. Null means the table is full and the node is not in it:
// callers then skip the node's own counts, while nodes already present go on counting.
NodeCounts* LogCounter::Node(const NodeAddress& address) {
    const auto found = tally_.nodes.find(address.Key());
    if (found != tally_.nodes.end()) return &found->second;
    if (tally_.nodes.size() >= kMaxNodes) {
        tally_.nodesFull = true;
        return nullptr;
    }
    return &tally_.nodes[address.Key()];
}

void LogCounter::AddFiles(const FilesByLines& files) {
    tally_.files += files.total;
    // Totals and days are added whether or not a node finds room, so the node table may sum to
    // less than them once it is full.
    for (const auto& [day, count] : files.days) tally_.days[day].files += count;
    for (const auto& [key, count] : files.nodes) {
        if (NodeCounts* node = Node(NodeAddress::FromKey(key))) node->files += count;
    }
}

void LogCounter::EndRun() {
    if (!run_) return;
    const CountedRun& run = *run_;
    // The run's files all go to the day of its requester line, or to the start line's day if it
    // had none, even when the sending ran past midnight. The period is tested against that same
    // day, so a call is counted whole or not at all.
    if (run.okays > 0 && period_.Holds(run.requesterDay)) {
        FilesByLines own;
        FilesByLines& files = run.srif ? srifLines_ : own;
        files.total += run.okays;
        files.days[run.requesterDay] += run.okays;
        if (run.requester) {
            // The same bound as in Node, needed here because these counts wait outside the tally
            // until the log ends.
            if (files.nodes.size() < kMaxNodes || files.nodes.contains(run.requester->Key())) {
                files.nodes[run.requester->Key()] += run.okays;
            } else {
                tally_.nodesFull = true;
            }
        }
        if (!run.srif) AddFiles(own);
    }
    run_.reset();
}

void LogCounter::EndOfLog() {
    // The last run must be closed first, as it may still add to srifLines_. Only then is it known
    // whether the log held a summary line; if it did, these files are dropped, since the summaries
    // have already counted them.
    EndRun();
    if (!logSummarised_) AddFiles(srifLines_);
    srifLines_ = FilesByLines{};
    logSummarised_ = false;
}

void LogCounter::CountResult(DayNumber day, const LogLineFacts& facts) {
    const bool sent = facts.outcome == kOkay;
    // Counted before the period test, because EndRun judges the run by its requester's day and not
    // by the day of each result line.
    if (sent) run_->okays += 1;
    if (!period_.Holds(day)) return;
    const std::string_view subject = facts.subject.substr(0, kMaxNameBytes);
    auto found = tally_.names.find(std::string(subject));
    NameCounts* counts = nullptr;
    if (found != tally_.names.end()) {
        counts = &found->second;
    } else if (tally_.names.size() < kMaxNames) {
        counts = &tally_.names[std::string(subject)];
    } else {
        tally_.namesFull = true;
        // A new name past the bound shares this one entry; names already in the table keep their
        // own.
        counts = &tally_.otherNames;
    }
    counts->requested += 1;
    if (sent) {
        counts->sent += 1;
        return;
    }
    auto kind = tally_.refusals.find(facts.outcome);
    if (kind == tally_.refusals.end()) {
        // Once 64 kinds are held, a new one goes under "(others)", and emplace returns that entry
        // if it already exists. The table thus never holds more than 65.
        if (tally_.refusals.size() < kMaxOutcomes) {
            kind = tally_.refusals.emplace(std::string(facts.outcome), 0).first;
        } else {
            tally_.refusalsFull = true;
            kind = tally_.refusals.emplace(std::string(kOtherOutcomes), 0).first;
        }
    }
    kind->second += 1;
}

void LogCounter::Line(std::string_view line) {
    tally_.linesRead += 1;
    const LogLineFacts facts = ReadLogLine(line);
    if (facts.kind == LineKind::Start) {
        EndRun();
        run_.emplace();
        run_->day = facts.day;
        run_->requesterDay = facts.day;
        run_->srif = facts.program == kSrifProgram;
        return;
    }
    // Left before DayOf, so such a line cannot move the run's clock.
    if (facts.kind == LineKind::Other) return;
    if (!run_) {
        tally_.linesWithoutDay += 1;
        return;
    }
    // Called for every stamped line of a run, even outside the period, since a skipped stamp could
    // hide a passage over midnight.
    const DayNumber day = DayOf(facts.seconds);
    switch (facts.kind) {
        case LineKind::Requester: {
            run_->requester = facts.caller;
            // Set before the period test, as EndRun needs the day even of a call that is not
            // counted.
            run_->requesterDay = day;
            if (!period_.Holds(day)) return;
            tally_.calls += 1;
            tally_.days[day].calls += 1;
            if (NodeCounts* node = Node(facts.caller)) node->calls += 1;
            return;
        }
        case LineKind::Summary: {
            // Also set before the period test: a summary outside the period still shows that this
            // log writes them, so its "Okay" lines must not be added as well.
            logSummarised_ = true;
            if (!period_.Holds(day)) return;
            tally_.summaries += 1;
            if (facts.protectedSession) tally_.protectedCalls += 1;
            tally_.files += facts.files;
            tally_.kbytes += facts.kbytes;
            DayCounts& counts = tally_.days[day];
            counts.files += facts.files;
            counts.kbytes += facts.kbytes;
            if (NodeCounts* node = Node(facts.caller)) {
                node->files += facts.files;
                node->kbytes += facts.kbytes;
                node->summaries += 1;
                // A summary without a name leaves the earlier name in place.
                if (!facts.name.empty())
                    node->name = std::string(facts.name.substr(0, kMaxNameBytes));
            }
            return;
        }
        case LineKind::Result:
            CountResult(day, facts);
            return;
        case LineKind::Start:
        case LineKind::Other:
            return;
    }
}

std::vector<std::pair<std::string, NameCounts>> TopNames(const Tally& tally, std::size_t n) {
    // Ranked by pointer: a full table's names are not copied to be ranked.
    using Entry = const std::pair<const std::string, NameCounts>*;
    std::vector<Entry> all;
    all.reserve(tally.names.size());
    for (const auto& entry : tally.names) all.push_back(&entry);
    // The counts are compared with a and b swapped, which puts larger ones first, while the names
    // stand in normal order. With 5 requests each, 3 sent comes before 2 sent, and equal counts go
    // by name.
    const auto before = [](Entry a, Entry b) {
        return std::tie(b->second.requested, b->second.sent, a->first) <
               std::tie(a->second.requested, a->second.sent, b->first);
    };
    const std::size_t kept = std::min(n, all.size());
    // Only the first kept entries need ordering; the rest stay unsorted and are not read.
    std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept), all.end(),
                      before);
    std::vector<std::pair<std::string, NameCounts>> top;
    for (std::size_t i = 0; i < kept; ++i) top.emplace_back(all[i]->first, all[i]->second);
    return top;
}

std::vector<std::pair<NodeAddress, NodeCounts>> TopNodes(const Tally& tally, std::size_t n) {
    std::vector<std::pair<std::uint64_t, const NodeCounts*>> all;
    all.reserve(tally.nodes.size());
    for (const auto& [key, counts] : tally.nodes) all.emplace_back(key, &counts);
    // Calls decide first, then files, then kilobytes, each larger first; the smaller key settles a
    // full tie, so the order does not depend on the hash table's.
    const auto before = [](const auto& a, const auto& b) {
        return std::tie(b.second->calls, b.second->files, b.second->kbytes, a.first) <
               std::tie(a.second->calls, a.second->files, a.second->kbytes, b.first);
    };
    const std::size_t kept = std::min(n, all.size());
    std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept), all.end(),
                      before);
    std::vector<std::pair<NodeAddress, NodeCounts>> top;
    for (std::size_t i = 0; i < kept; ++i) {
        top.emplace_back(NodeAddress::FromKey(all[i].first), *all[i].second);
    }
    return top;
}

std::vector<std::pair<std::string, std::uint64_t>> RefusalsByCount(const Tally& tally) {
    std::vector<std::pair<std::string, std::uint64_t>> all(tally.refusals.begin(),
                                                           tally.refusals.end());
    // The map yields outcomes in text order, and the stable sort keeps that order among equal
    // counts.
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return all;
}

std::string NodeText(const NodeAddress& a) {
    char text[32];
    if (a.point != 0) {
        std::snprintf(text, sizeof text, "%u:%u/%u.%u", a.zone, a.net, a.node, a.point);
    } else {
        std::snprintf(text, sizeof text, "%u:%u/%u", a.zone, a.net, a.node);
    }
    return text;
}

}  // namespace kavro::stats
