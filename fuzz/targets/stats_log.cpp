// A log for the statistics: every line counted, both reports made. The page
// holds no markup but its own: no text of the input reaches it unescaped,
// so it never holds a script, and the counts never exceed the lines.
#include <string>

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
    if (page.find("<script") != std::string::npos) Fail("a script on the page");
    for (const auto& [name, counts] : tally.names) {
        if (name.find('<') != std::string::npos && page.find(name) != std::string::npos) {
            Fail("a name with markup stands unescaped on the page");
        }
    }
    return 0;
}

}  // namespace kavro::fuzz::stats_log
