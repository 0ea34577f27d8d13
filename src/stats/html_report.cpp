// The page: inline style, charts as inline SVG, no script and nothing
// fetched (a Content-Security-Policy of its own says so to the browser, in
// case a text ever slipped through unescaped). Every text from a log goes
// through EscapeHtml.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "stats/report.h"

namespace kavro::stats {

namespace {

// Sizes are in SVG units. kChartHeight is the base line of the upright bars; the drawing is 30
// taller to leave room for the labels below it.
constexpr int kChartWidth = 720;
constexpr int kChartHeight = 180;
constexpr int kRowHeight = 22;
constexpr int kLabelWidth = 300;
constexpr double kMaxBarStep = 48;

// The result is digits only, which is why it goes into the markup without EscapeHtml.
std::string Number(std::uint64_t n) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIu64, n);
    return text;
}

std::string Fixed(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// The length of the UTF-8 sequence at the front of text, or 0 when it is
// none (overlong forms, surrogates and values past U+10FFFF included).
std::size_t Utf8Sequence(std::string_view text) {
    // Reads the first byte unasked, so text must not be empty; the loop in EscapeHtml sees to
    // that.
    const auto b0 = static_cast<unsigned char>(text[0]);
    std::size_t len = 0;
    std::uint32_t cp = 0;
    // Bytes 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only begin overlong
    // forms, so leading bytes start at 0xC2.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text must be refused before the loop reads past it.
    if (text.size() < len) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0u) != 0x80u) return 0;
        // Each following byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // The leading byte alone does not rule these out: E0 80 80 would give 0, and F4 90 80 80 would
    // give 0x110000. Two bytes need no test for overlong forms, since 0xC2 already gives at least
    // 0x80.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return len;
}

// A vertical bar chart of one value a bar.
void BarChart(std::string& out, const std::string& title, const std::vector<ChartBar>& bars,
              std::uint64_t ChartBar::*value, const std::string& unit) {
    // The member pointer picks the field to draw, so the same bars serve for calls and for
    // kilobytes.
    std::uint64_t max = 0;
    for (const ChartBar& bar : bars) max = std::max(max, bar.*value);
    out += "<h2>" + EscapeHtml(title) + "</h2>\n";
    out += "<svg class=\"chart\" role=\"img\" aria-label=\"" + EscapeHtml(title) + "\" width=\"" +
           Number(kChartWidth) + "\" height=\"" + Number(kChartHeight + 30) + "\" viewBox=\"0 0 " +
           Number(kChartWidth) + " " + Number(kChartHeight + 30) +
           "\" xmlns=\"http://www.w3.org/2000/svg\">\n";
    out += "<line x1=\"0\" y1=\"" + Number(kChartHeight) + "\" x2=\"" + Number(kChartWidth) +
           "\" y2=\"" + Number(kChartHeight) + "\" stroke=\"#444\"/>\n";
    // A bar is at most kMaxBarStep wide, so a week does not draw slabs.
    const double step =
        bars.empty() ? 0 : std::min(kMaxBarStep, static_cast<double>(kChartWidth) / bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const std::uint64_t v = bars[i].*value;
        // The highest bar is 156 units and ends at y = 24, clear of the "most" text at the top.
        // When all values are 0 the height is 0, without a division by max.
        const double h = max == 0 ? 0 : static_cast<double>(v) * (kChartHeight - 24) / max;
        // A bar fills the middle 80% of its step. Seven bars would have steps of 102.9, held to
        // 48, so each is 38.4 wide and the first starts at 4.8. The least width of 0.5 keeps bars
        // visible when there are very many.
        out += "<rect class=\"bar\" x=\"" + Fixed(i * step + step * 0.1) + "\" y=\"" +
               Fixed(kChartHeight - h) + "\" width=\"" + Fixed(std::max(step * 0.8, 0.5)) +
               "\" height=\"" + Fixed(h) + "\"><title>" + EscapeHtml(bars[i].label) + ": " +
               Number(v) + " " + EscapeHtml(unit) + "</title></rect>\n";
    }
    // Only the first and last bars are labelled below the line; the others show their label in the
    // title. A single bar gets one label, not the same one twice.
    if (!bars.empty()) {
        out += "<text x=\"0\" y=\"" + Number(kChartHeight + 20) + "\">" +
               EscapeHtml(bars.front().label) + "</text>\n";
        if (bars.size() > 1) {
            // Anchored at its end, the label stops where the last step does, which is left of the
            // chart's edge when the steps are held to kMaxBarStep.
            out += "<text x=\"" + Fixed(step * bars.size()) + "\" y=\"" +
                   Number(kChartHeight + 20) + "\" text-anchor=\"end\">" +
                   EscapeHtml(bars.back().label) + "</text>\n";
        }
    }
    out += "<text x=\"4\" y=\"12\">most: " + Number(max) + " " + EscapeHtml(unit) + "</text>\n";
    out += "</svg>\n";
}

// A horizontal bar chart of labelled counts; each count may carry a note
// ("2 sent").
void RowChart(std::string& out, const std::string& title,
              const std::vector<std::pair<std::string, std::uint64_t>>& rows,
              const std::vector<std::string>& notes = {}) {
    out += "<h2>" + EscapeHtml(title) + "</h2>\n";
    // Returning here also keeps an empty list from drawing an SVG with no rows.
    if (rows.empty()) {
        out += "<p>None in the period.</p>\n";
        return;
    }
    std::uint64_t max = 0;
    for (const auto& row : rows) max = std::max(max, row.second);
    const int height = static_cast<int>(rows.size()) * kRowHeight + 4;
    out += "<svg class=\"chart\" role=\"img\" aria-label=\"" + EscapeHtml(title) + "\" width=\"" +
           Number(kChartWidth) + "\" height=\"" + Number(height) + "\" viewBox=\"0 0 " +
           Number(kChartWidth) + " " + Number(height) +
           "\" xmlns=\"http://www.w3.org/2000/svg\">\n";
    // This leaves 720 - 300 - 60 = 360 units for the longest bar; the last 60 are for the count
    // and its note.
    const int barRoom = kChartWidth - kLabelWidth - 60;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int y = static_cast<int>(i) * kRowHeight;
        // With a max of 20, a count of 5 gets 5 * 360 / 20 = 90 units.
        const double w =
            max == 0 ? 0 : static_cast<double>(rows[i].second) * barRoom / static_cast<double>(max);
        std::string label = rows[i].first;
        // The end of a long name is kept: three dots and the last 45 bytes make 48 again. The cut
        // has to come before EscapeHtml, since cutting escaped text could split an entity such as
        // &amp;. The bar's title still gives the full name.
        if (label.size() > 48) label = "..." + label.substr(label.size() - 45);
        out += "<text x=\"" + Number(kLabelWidth - 6) + "\" y=\"" + Number(y + 15) +
               "\" text-anchor=\"end\">" + EscapeHtml(label) + "</text>\n";
        // A width of at least 1 leaves a sliver even for a count of 0, and the text after the bar
        // is placed by the same width.
        out += "<rect class=\"bar\" x=\"" + Number(kLabelWidth) + "\" y=\"" + Number(y + 3) +
               "\" width=\"" + Fixed(std::max(w, 1.0)) + "\" height=\"" + Number(kRowHeight - 6) +
               "\"><title>" + EscapeHtml(rows[i].first) + ": " + Number(rows[i].second) +
               "</title></rect>\n";
        // Notes belong to rows by index; a list shorter than rows, or none, leaves the remaining
        // counts bare.
        out += "<text x=\"" + Fixed(kLabelWidth + std::max(w, 1.0) + 6) + "\" y=\"" +
               Number(y + 15) + "\">" + Number(rows[i].second) +
               (i < notes.size() ? EscapeHtml(notes[i]) : std::string()) + "</text>\n";
    }
    out += "</svg>\n";
}

// Both cells are escaped here, so callers pass plain text. Text escaped beforehand would show its
// entities on the page.
void Row(std::string& out, const std::string& key, const std::string& value) {
    out += "<tr><th>" + EscapeHtml(key) + "</th><td>" + EscapeHtml(value) + "</td></tr>\n";
}

}  // namespace

// The result fits both element text and quoted attributes, as both kinds of quote are replaced. It
// is also valid UTF-8 whatever the bytes of text, in keeping with the page's charset. Escaping
// twice is not harmless: "&" would become "&amp;amp;".
std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const char c = text.front();
        const auto byte = static_cast<unsigned char>(c);
        std::size_t taken = 1;
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                // Tabs and line breaks are replaced too, so the result is always a single line.
                if (byte < 0x20 || byte == 0x7F) {
                    out += "&#xFFFD;";
                } else if (byte < 0x80) {
                    out += c;
                } else if (const std::size_t len = Utf8Sequence(text); len > 0) {
                    out.append(text.substr(0, len));
                    taken = len;
                } else {
                    // Only one byte is passed over, so the next is judged by itself: C3 followed
                    // by "<" gives the replacement character and then "&lt;".
                    out += "&#xFFFD;";
                }
        }
        text.remove_prefix(taken);
    }
    return out;
}

// Gives one bar a day for a short period and one a month for a longer one, in order of time. Days
// without an entry in the tally still have their place, with zero values. The bars are empty when
// the period holds no day.
std::vector<ChartBar> ChartBars(const Report& report) {
    std::vector<ChartBar> bars;
    if (!report.anyDay || report.last < report.first) return bars;
    const Tally& t = *report.tally;
    // The days of [from, to] summed into the last bar.
    const auto sum = [&t, &bars](DayNumber from, DayNumber to) {
        // Adds to bars.back(), so the bar must be pushed before each call. Starting at lower_bound
        // skips days that have no entry.
        for (auto day = t.days.lower_bound(from); day != t.days.end() && day->first <= to; ++day) {
            bars.back().calls += day->second.calls;
            bars.back().kbytes += day->second.kbytes;
        }
    };
    // last - first is one less than the number of days, so "<" allows exactly kMaxDailyBars bars.
    // A period of one day gives 0 and one bar.
    if (static_cast<std::size_t>(report.last - report.first) < kMaxDailyBars) {
        for (DayNumber d = report.first; d <= report.last; ++d) {
            bars.push_back({IsoDate(d), 0, 0});
            sum(d, d);
        }
        return bars;
    }
    // Starting from day 1 makes each step land on the first of a month, whatever day the period
    // begins.
    CivilDate month = CivilFromDays(report.first);
    month.day = 1;
    for (;;) {
        const DayNumber start = DaysFromCivil(month);
        if (start > report.last) break;
        // The month moves on before the sum, so that the day before its new start is the last day
        // of the bar being filled. This spares asking for the length of the month.
        month = month.month == 12 ? CivilDate{month.year + 1, 1, 1}
                                  : CivilDate{month.year, month.month + 1, 1};
        bars.push_back({IsoDate(start).substr(0, 7), 0, 0});
        // The first and last months are clipped to the period: 15 January to 10 March gives three
        // bars, for 15 to 31 January, all of February and 1 to 10 March.
        sum(std::max(start, report.first), std::min(DaysFromCivil(month) - 1, report.last));
    }
    return bars;
}

// Builds the page from top to bottom in one string and leaves writing it to the caller.
// report.tally must be set, even when the period holds no call.
std::string HtmlReport(const Report& report) {
    const Tally& t = *report.tally;
    std::string out;
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // Inline style is allowed because the page's own style element needs it. A script, font or
    // image added to the page would be blocked by the browser until this policy names it.
    out +=
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; img-src 'none'\">\n";
    // first and last are read only when anyDay says that they hold a period.
    const std::string period = report.anyDay ? IsoDate(report.first) + " to " + IsoDate(report.last)
                                             : std::string("no call in the period");
    out += "<title>KAVRO statistics, " + EscapeHtml(period) + "</title>\n";
    out +=
        "<style>\nbody{font-family:sans-serif;margin:2em;color:#222;background:#fff}\n"
        "table{border-collapse:collapse}th,td{padding:2px 10px;text-align:left}\n"
        "td.n{text-align:right}tr:nth-child(even){background:#f2f2f2}\n"
        "svg.chart{display:block;margin:0.5em 0 1.5em 0;font-size:12px}\n"
        "rect.bar{fill:#3a6ea5}\n</style>\n</head>\n<body>\n";
    out += "<h1>KAVRO statistics, " + EscapeHtml(period) + "</h1>\n<table class=\"totals\">\n";
    Row(out, "Calls", Number(t.calls));
    // With nodesFull set, the size of the set is only a lower bound, and the text says so.
    Row(out, "Distinct nodes", (t.nodesFull ? "at least " : "") + Number(t.nodes.size()));
    Row(out, "Files sent", Number(t.files));
    std::string sent = KbytesText(t.kbytes);
    // Kilobytes come only from calls with a summary, so the total is qualified when some have
    // none, as in "the 8 of 10 calls".
    if (t.summaries < t.calls) {
        sent += " (the " + Number(t.summaries) + " of " + Number(t.calls) +
                " calls whose log gives sizes)";
    }
    Row(out, "Sent", sent);
    // The share is taken of the calls with a summary, not of all calls; without any, the row is
    // left out rather than shown as 0 of 0.
    if (t.summaries > 0) {
        Row(out, "Protected sessions",
            Number(t.protectedCalls) + " of " + Number(t.summaries) + " that say");
    }
    Row(out, "Logs read", Number(report.logs.size()) + " (" + Number(t.linesRead) + " lines)");
    out += "</table>\n";
    for (const std::string& fault : report.faults) {
        out += "<p class=\"fault\">Not read whole: " + EscapeHtml(fault) + "</p>\n";
    }

    // Both charts use the same bars, so a day or month stands at the same place in each.
    const std::vector<ChartBar> bars = ChartBars(report);
    BarChart(out, "Calls per day", bars, &ChartBar::calls, "calls");
    BarChart(out, "Kilobytes sent per day", bars, &ChartBar::kbytes, "KB");

    // Filled in one loop, because RowChart matches a note to its name by index. The bar's length
    // shows the requests and the note adds the files sent, as in "12, 9 sent".
    std::vector<std::pair<std::string, std::uint64_t>> names;
    std::vector<std::string> sentNotes;
    for (const auto& [name, counts] : TopNames(t, report.top)) {
        names.emplace_back(name, counts.requested);
        sentNotes.push_back(", " + Number(counts.sent) + " sent");
    }
    RowChart(out, "Most requested", names, sentNotes);

    out +=
        "<h2>Busiest nodes</h2>\n<table class=\"nodes\">\n"
        "<tr><th>node</th><th>name</th><th>calls</th><th>files</th><th>sent</th></tr>\n";
    // Names and addresses are escaped, as they are text; the counts from Number need no escaping.
    for (const auto& [address, counts] : TopNodes(t, report.top)) {
        out += "<tr><td>" + EscapeHtml(NodeText(address)) + "</td><td>" + EscapeHtml(counts.name) +
               "</td><td class=\"n\">" + Number(counts.calls) + "</td><td class=\"n\">" +
               Number(counts.files) + "</td><td class=\"n\">" + EscapeHtml(NodeKbytesText(counts)) +
               "</td></tr>\n";
    }
    out += "</table>\n";

    RowChart(out, "Refusals by kind", RefusalsByCount(t));
    out += "</body>\n</html>\n";
    return out;
}

}  // namespace kavro::stats
