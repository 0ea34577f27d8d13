// A log for the statistics: every line counted, both reports made. The page
// holds no tag but its own: no text of the input reaches it unescaped, so
// it never holds a script; and the calls never exceed the lines.
#include <set>
#include <string>
#include <string_view>

#include "stats/log_files.h"
#include "stats/report.h"
#include "stats/tally.h"
#include "support.h"
#include "targets.h"

namespace kavro::fuzz::stats_log {

int FuzzOne(const std::uint8_t* data, std::size_t size) {
    using namespace kavro::stats;
    Tally tally;
    LogCounter counter(Period{}, tally);
    const LineSink sink = [&counter](std::string_view line) { counter.Line(line); };
    LineSplitter lines(sink);
    lines.Feed(AsText(data, size));
    lines.Finish();
    counter.EndOfLog();
    if (tally.calls > tally.linesRead) Fail("more calls than lines");

    Report report;
    report.tally = &tally;
    report.anyDay = !tally.days.empty();
    if (report.anyDay) {
        report.first = tally.days.begin()->first;
        report.last = tally.days.rbegin()->first;
    }
    TextReport(report);
    const std::string page = HtmlReport(report);
    // Every tag is one of the page's own; a name of the log cannot open one.
    static const std::set<std::string, std::less<>> kOwnTags = {
        "!DOCTYPE", "html", "head", "meta", "title", "style", "body", "h1",   "h2",  "table",
        "tr",       "th",   "td",   "p",    "pre",   "svg",   "line", "rect", "text"};
    for (std::size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
        std::size_t from = at + 1;
        if (from < page.size() && page[from] == '/') ++from;
        std::size_t end = from;
        while (end < page.size() && page[end] != ' ' && page[end] != '>' && page[end] != '\n')
            ++end;
        if (!kOwnTags.contains(std::string_view(page).substr(from, end - from))) {
            Fail("a tag on the page that is not its own");
        }
    }
    return 0;
}

}  // namespace kavro::fuzz::stats_log
