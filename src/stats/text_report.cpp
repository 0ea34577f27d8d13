/*
 * Lays out a finished tally as plain text for the terminal: a heading, the totals, then the ranked
 * names, nodes and refusals. TextReport builds one string from top to bottom, taking its rankings
 * from the tally's functions and passing text that comes from logs through Printable. Where a
 * table was full or sizes are known for only some calls, the affected figures are marked as
 * partial.
 */
#include <cinttypes>
#include <cstdio>
#include <string>

#include "stats/report.h"

namespace kavro::stats {

namespace {

// Adds one formatted piece, cut at 511 bytes. snprintf returns the length the whole text would
// have had, hence the min, without which a longer text would be read past the buffer; a negative
// result adds nothing.
void Append(std::string& out, const char* fmt, auto... args) {
    char line[512];
    const int n = std::snprintf(line, sizeof line, fmt, args...);
    if (n > 0) out.append(line, std::min(static_cast<std::size_t>(n), sizeof line - 1));
}

// A name as it goes to the terminal: control bytes as "?", so that a log
// cannot send escapes to it.
std::string Printable(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        // The unsigned byte matters: where char is signed, bytes from 0x80 up would be negative
        // and turn into "?" too. As it is, they pass unchanged.
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return out;
}

}  // namespace

// Each unit is kept until the next would show at least 10: 10239 gives "10239 KB", 10240 gives
// "10.0 MB", and 10485760 gives "10.0 GB".
std::string KbytesText(std::uint64_t kbytes) {
    char text[64];
    if (kbytes < 10 * 1024) {
        std::snprintf(text, sizeof text, "%" PRIu64 " KB", kbytes);
    } else if (kbytes < 10ULL * 1024 * 1024) {
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(kbytes) / 1024);
    } else {
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(kbytes) / (1024 * 1024));
    }
    return text;
}

// A dash says that no summary gave a size for this node, which "0 KB" would hide.
std::string NodeKbytesText(const NodeCounts& counts) {
    return counts.summaries > 0 ? KbytesText(counts.kbytes) : std::string("-");
}

std::string TextReport(const Report& report) {
    const Tally& t = *report.tally;
    std::string out;
    if (report.anyDay) {
        Append(out, "KAVRO statistics, %s to %s\n", IsoDate(report.first).c_str(),
               IsoDate(report.last).c_str());
    } else {
        out += "KAVRO statistics: no call in the period\n";
    }
    Append(out, "Logs read          %zu (%" PRIu64 " lines)\n", report.logs.size(), t.linesRead);
    for (const std::string& fault : report.faults) {
        // Joined directly and not through Append, so a long fault text is not cut.
        out += "  not read whole: " + Printable(fault) + "\n";
    }
    out += "\n";
    Append(out, "Calls              %" PRIu64 "\n", t.calls);
    Append(out, "Distinct nodes     %s%zu\n", t.nodesFull ? "at least " : "", t.nodes.size());
    Append(out, "Files sent         %" PRIu64 "\n", t.files);
    Append(out, "Sent               %s", KbytesText(t.kbytes).c_str());
    // Calls without a summary line add no kilobytes, so the total is qualified by how many calls
    // it covers.
    if (t.summaries < t.calls) {
        Append(out, " (the %" PRIu64 " of %" PRIu64 " calls whose log gives sizes)", t.summaries,
               t.calls);
    }
    out += "\n";
    if (t.summaries > 0) {
        Append(out, "Protected sessions %" PRIu64 " of %" PRIu64 " that say\n", t.protectedCalls,
               t.summaries);
    }

    out += "\nMost requested\n";
    const auto names = TopNames(t, report.top);
    if (names.empty()) out += "  (none)\n";
    if (!names.empty()) out += "  requests      sent  name\n";
    for (const auto& [name, counts] : names) {
        Append(out, "  %8" PRIu64 "  %8" PRIu64 "  %s\n", counts.requested, counts.sent,
               Printable(name).c_str());
    }
    // This row stands apart from the ranking, as it sums many names and would otherwise pass for a
    // single one.
    if (t.namesFull) {
        Append(out, "  %8" PRIu64 "  %8" PRIu64 "  (names past the table's %zu)\n",
               t.otherNames.requested, t.otherNames.sent, kMaxNames);
    }

    out += "\nBusiest nodes\n";
    const auto nodes = TopNodes(t, report.top);
    if (nodes.empty()) out += "  (none)\n";
    if (!nodes.empty()) out += "     calls     files        sent  node\n";
    for (const auto& [address, counts] : nodes) {
        // The name was cut to 255 bytes in the tally and Printable keeps its length, so the row
        // fits Append's buffer.
        Append(out, "  %8" PRIu64 "  %8" PRIu64 "  %10s  %s%s%s\n", counts.calls, counts.files,
               NodeKbytesText(counts).c_str(), NodeText(address).c_str(),
               counts.name.empty() ? "" : ", ", Printable(counts.name).c_str());
    }

    out += "\nRefusals by kind\n";
    const auto refusals = RefusalsByCount(t);
    if (refusals.empty()) out += "  (none)\n";
    // Unlike the two lists above, this one is not limited by report.top; the tally's own bound on
    // outcomes keeps it short.
    for (const auto& [kind, count] : refusals) {
        Append(out, "  %8" PRIu64 "  %s\n", count, Printable(kind).c_str());
    }
    return out;
}

}  // namespace kavro::stats
