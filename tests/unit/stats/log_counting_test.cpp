// The statistics' reading of the log: each kind of line over a table of
// sound and damaged forms, and the counts a fragment of log gives, across
// midnight, a period, calls side by side, logs from before the summary
// line, and tables that fill.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/calendar.h"
#include "stats/log_files.h"
#include "stats/log_line.h"
#include "stats/report.h"
#include "stats/tally.h"

namespace kavro::stats {

namespace {

// The kind is checked for each row, the text fields only for the kinds that carry them, so "" in a
// Requester or Other row is a filler that nothing compares.
TEST(LogLine, ReadsEachLineAsTheProgramsWriteItAndNothingElse) {
    struct Case {
        const char* line;
        LineKind kind;
        const char* subject;  // Result: the name; Start: the program; Summary: the name
        const char* outcome;
    };
    // Most damaged rows differ from a sound one in a single detail: a day the month lacks, hour
    // 25, an address without its point, a lower-case outcome, a missing final dot. "C:\BBS\A -
    // B.ZIP - Okay." holds " - " twice and must be split at the last one, or the name would end at
    // "C:\BBS\A". The KB figure of twenty nines is beyond 64 bits and has to make the line Other,
    // not wrap to a small count. A trailing CR is accepted.
    const std::vector<Case> cases = {
        {"----------  Wed 15 Dec 93, KAVRO V1.00.0;\r", LineKind::Start, "KAVRO", ""},
        {"----------  Tue 05 Jan 27, KAVRO-SRIF V1.00.0;", LineKind::Start, "KAVRO-SRIF", ""},
        {"----------  Tue 31 Feb 27, KAVRO V1.00.0;", LineKind::Other, "", ""},
        {"----------  Tue 05 Jax 27, KAVRO V1.00.0;", LineKind::Other, "", ""},
        {"  10:11:12  Requester: 2:5020/1.0\r", LineKind::Requester, "", ""},
        {"  10:11:12  Requester: 2:5020/70000.0", LineKind::Other, "", ""},
        {"  10:11:12  Requester: 2:5020/1", LineKind::Other, "", ""},
        {"  25:11:12  Requester: 2:5020/1.0", LineKind::Other, "", ""},
        {"  10:11:12  C:\\BBS\\A - B.ZIP - Okay.\r", LineKind::Result, "C:\\BBS\\A - B.ZIP",
         "Okay"},
        {"  10:11:12  NOPE.TXT - No file(s).", LineKind::Result, "NOPE.TXT", "No file(s)"},
        {"  10:11:12  X.ZIP - Daily quota exceeded.", LineKind::Result, "X.ZIP",
         "Daily quota exceeded"},
        {"  10:11:12           C:\\BBS\\A - B.ZIP.", LineKind::Other, "", ""},
        {"  10:11:12  Warning: Unable to open file:", LineKind::Other, "", ""},
        {"  10:11:12  Error: Insufficient memory.", LineKind::Other, "", ""},
        {"  10:11:12  X - okay.", LineKind::Other, "", ""},
        {"  10:11:12  X - <script>.", LineKind::Other, "", ""},
        {"  10:11:12  X - Okay", LineKind::Other, "", ""},
        {"  10:11:12  Summary: 2:5020/1.0 protected, 3 files, 2 KB, 1 refused, Ann, B",
         LineKind::Summary, "Ann, B", ""},
        {"  10:11:12  Summary: 1:2/3.4 unprotected, 0 files, 0 KB, 0 refused", LineKind::Summary,
         "", ""},
        {"  10:11:12  Summary: 1:2/3.4 unprotected, -1 files, 0 KB, 0 refused", LineKind::Other, "",
         ""},
        {"  10:11:12  Summary: 1:2/3.4 sideways, 1 files, 0 KB, 0 refused", LineKind::Other, "",
         ""},
        {"  10:11:12  Summary: 1:2/3.4 protected, 1 files, 99999999999999999999 KB, 0 refused",
         LineKind::Other, "", ""},
        {"  10:11:12  Summary: 1:2/3.4 protected, 1 files, 2 KB", LineKind::Other, "", ""},
        {"", LineKind::Other, "", ""},
        {"  10:11", LineKind::Other, "", ""},
    };
    for (const Case& c : cases) {
        // Names the log line in a failure's message, since the loop runs all rows through the same
        // expectations.
        SCOPED_TRACE(c.line);
        const LogLineFacts facts = ReadLogLine(c.line);
        EXPECT_EQ(facts.kind, c.kind);
        if (c.kind == LineKind::Result) {
            EXPECT_EQ(facts.subject, c.subject);
            EXPECT_EQ(facts.outcome, c.outcome);
        }
        if (c.kind == LineKind::Start) {
            EXPECT_EQ(facts.program, c.subject);
        }
        if (c.kind == LineKind::Summary) {
            EXPECT_EQ(facts.name, c.subject);
        }
    }
    // The log writes years with two digits, so the reader has to choose the century: 93 is 1993
    // and 00 is 2000.
    const LogLineFacts start = ReadLogLine("----------  Wed 15 Dec 93, KAVRO V1.00.0;");
    EXPECT_EQ(IsoDate(start.day), "1993-12-15");
    EXPECT_EQ(IsoDate(ReadLogLine("----------  Sat 01 Jan 00, KAVRO V1.00.0;").day), "2000-01-01");
    // The table compares only a Summary's name; this line covers its numbers. The stamp counts
    // from midnight: 82800 + 3540 + 58 = 86398.
    const LogLineFacts summary =
        ReadLogLine("  23:59:58  Summary: 2:5020/1.5 protected, 3 files, 2 KB, 1 refused");
    EXPECT_EQ(summary.seconds, 23 * 3600 + 59 * 60 + 58);
    EXPECT_EQ(NodeText(summary.caller), "2:5020/1.5");
    EXPECT_TRUE(summary.protectedSession);
    EXPECT_EQ(summary.files, 3u);
    EXPECT_EQ(summary.kbytes, 2u);
    EXPECT_EQ(summary.refused, 1u);
}

// The cases fill this by position, so the order of the members matters: {2, 2, 3, 12, ""} is two
// calls from two nodes, three files and 12 KB.
struct Counted {
    std::uint64_t calls, nodes, files, kbytes;
    std::string refusals;  // "kind=n;..." in the table's order
};

// One counter and one tally serve all the logs of a case, so totals add up over them, while
// EndOfLog closes each log before the next begins. The default period sets no bounds.
Counted Count(const std::vector<std::vector<std::string>>& logs, Period period = {}) {
    Tally tally;
    LogCounter counter(period, tally);
    for (const auto& log : logs) {
        for (const std::string& line : log) counter.Line(line);
        counter.EndOfLog();
    }
    std::string refusals;
    // Joined into one string so that a single comparison checks the kinds, their counts and that
    // no other kind is present.
    for (const auto& [kind, n] : tally.refusals) refusals += kind + "=" + std::to_string(n) + ";";
    return {tally.calls, tally.nodes.size(), tally.files, tally.kbytes, refusals};
}

// Both start lines give the same day and differ in program and line end, CR or none. The program
// decides how Okay lines count, so a case must open with the right one.
const std::string kSrifStart = "----------  Tue 05 Jan 27, KAVRO-SRIF V1.00.0;";
const std::string kKavroStart = "----------  Tue 05 Jan 27, KAVRO V1.00.0;\r";

// For KAVRO each Okay line is a file. For KAVRO-SRIF the Summary line has the say: two Okay lines
// followed by "1 files, 7 KB" give one file and 7 KB. Only a log without a Summary falls back to
// Okay lines, and that can't be known when the Okay line is read.
TEST(LogCounter, CountsWhatEachKindOfLogCarries) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> logs;
        Period period;
        Counted want;
    };
    // The same day as in the two start lines; the period cases depend on that match.
    const DayNumber jan5 = *ParseIsoDate("2027-01-05");
    const DayNumber jan6 = jan5 + 1;
    // Start lines carry the date, other lines only a time. From 23:59:59 to 00:00:01 the clock
    // falls back nearly a day, which means midnight has passed; from 10:00:05 to 10:00:04 it falls
    // back one second and the day stays. With only 6 January in the period, the request made on
    // the 5th is no call, yet the refusal and the node of the Summary after midnight count. In the
    // damaged case the string with a NUL inside is built with a length, as the constructor would
    // otherwise stop at the NUL.
    const std::vector<Case> cases = {
        {"a kavro call counts its Okay lines",
         {{"", kKavroStart, "  10:00:00  Requester: 2:250/1.0\r", "  10:00:01  C:\\A.ZIP - Okay.\r",
           "  10:00:01  C:\\B.ZIP - Okay.\r", "  10:00:01  C:\\C.ZIP - Missing.\r"}},
         {},
         {1, 1, 2, 0, "Missing=1;"}},
        {"a kavro-srif call counts its summary alone",
         {{kSrifStart, "  10:00:00  Requester: 2:5020/1.0", "  10:00:01  C:\\A.ZIP - Okay.",
           "  10:00:01  C:\\A.ZIP - Okay.",
           "  10:00:01  Summary: 2:5020/1.0 unprotected, 1 files, 7 KB, 0 refused"}},
         {},
         {1, 1, 1, 7, ""}},
        {"calls side by side, their lines between each other's",
         {{kSrifStart, "  10:00:00  Requester: 2:5020/1.0", kSrifStart,
           "  10:00:00  Requester: 2:5020/2.0", "  10:00:01  C:\\A.ZIP - Okay.",
           "  10:00:01  Summary: 2:5020/1.0 unprotected, 1 files, 7 KB, 0 refused",
           "  10:00:01  C:\\B.ZIP - Okay.", "  10:00:01  C:\\C.ZIP - Okay.",
           "  10:00:02  Summary: 2:5020/2.0 protected, 2 files, 5 KB, 0 refused"}},
         {},
         {2, 2, 3, 12, ""}},
        {"a kavro-srif log from before the summary line counts its Okay lines",
         {{kSrifStart, "  10:00:00  Requester: 2:5020/1.0", "  10:00:01  C:\\A.ZIP - Okay."}},
         {},
         {1, 1, 1, 0, ""}},
        {"lines before the first start line of a log have no day",
         {{"  10:00:00  Requester: 2:5020/1.0", "  10:00:01  C:\\A.ZIP - Okay.", kKavroStart,
           "  10:00:02  Requester: 2:250/1.0\r"}},
         {},
         {1, 1, 0, 0, ""}},
        {"the period: a call across midnight belongs to the next day",
         {{kKavroStart, "  23:59:59  Requester: 2:250/1.0\r", "  00:00:01  C:\\A.ZIP - Okay.\r",
           kKavroStart, "  12:00:00  Requester: 2:250/2.0\r"}},
         {jan6, jan6},
         {0, 0, 0, 0, ""}},
        {"the period holds the next day's results",
         {{kSrifStart, "  23:59:59  Requester: 2:250/1.0", "  00:00:01  X.ZIP - Missing.",
           "  00:00:01  Summary: 2:250/1.0 unprotected, 0 files, 0 KB, 1 refused"}},
         {jan6, jan6},
         {0, 1, 0, 0, "Missing=1;"}},
        {"a stamp a moment back is the same day",
         {{kSrifStart, "  10:00:05  Requester: 2:250/1.0", "  10:00:04  X.ZIP - Missing."}},
         {jan5, jan5},
         {1, 1, 0, 0, "Missing=1;"}},
        {"damaged and cut lines are passed over",
         {{kSrifStart, "  10:00:05  Requester: 2:250/1.0", "  10:00:0\x01  X.ZIP - Missing.",
           std::string("  10:00:06  Y.ZIP - Mis\0sing.", 30),
           "  10:00:07  Summary: 2:250/1.0 unprot"}},
         {},
         {1, 1, 0, 0, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared member by member, so a failing case shows each count that is off.
        const Counted got = Count(c.logs, c.period);
        EXPECT_EQ(got.calls, c.want.calls);
        EXPECT_EQ(got.nodes, c.want.nodes);
        EXPECT_EQ(got.files, c.want.files);
        EXPECT_EQ(got.kbytes, c.want.kbytes);
        EXPECT_EQ(got.refusals, c.want.refusals);
    }
}

// A log of more nodes, names and outcome words than the tables keep.
TEST(LogCounter, FullTablesCountTheRestTogetherAndSaySo) {
    Tally tally;
    LogCounter counter(Period{}, tally);
    counter.Line(kSrifStart);
    // The net part stays below 60000 and the zone takes the overflow, so each address is valid and
    // distinct: i = 59999 gives 1:59999/1.0, i = 60000 gives 2:0/1.0.
    for (std::size_t i = 0; i < kMaxNodes + 10; ++i) {
        counter.Line("  10:00:00  Requester: " + std::to_string(1 + i / 60000) + ":" +
                     std::to_string(i % 60000) + "/1.0");
    }
    // Must run before the outcome loop: the name table has to be full by the time X arrives, or X
    // would get a place of its own.
    for (std::size_t i = 0; i < kMaxNames + 10; ++i) {
        counter.Line("  10:00:00  N" + std::to_string(i) + " - Okay.");
    }
    for (std::size_t i = 0; i < kMaxOutcomes + 10; ++i) {
        counter.Line("  10:00:00  X - Kind" + std::to_string(i) + ".");
    }
    counter.EndOfLog();
    // Calls are a plain number and stay exact; only the tables stop growing.
    EXPECT_EQ(tally.calls, kMaxNodes + 10);
    EXPECT_EQ(tally.nodes.size(), kMaxNodes);
    EXPECT_TRUE(tally.nodesFull);
    EXPECT_EQ(tally.names.size(), kMaxNames);
    EXPECT_TRUE(tally.namesFull);
    EXPECT_EQ(tally.otherNames.requested, 10u + kMaxOutcomes + 10);  // X is past the table too
    EXPECT_TRUE(tally.refusalsFull);
    // The extra place allows for one entry that gathers the words past the limit.
    EXPECT_LE(tally.refusals.size(), kMaxOutcomes + 1);
    // The report only points to the tally, which must outlive it.
    Report report;
    report.tally = &tally;
    EXPECT_NE(TextReport(report).find("at least 100000"), std::string::npos);
}

TEST(LineSplitter, CutsAHugeLineAndReadsTheNextOne) {
    std::vector<std::string> lines;
    // The view is copied into a string at once, as it need not stay valid after the call.
    const LineSink sink = [&lines](std::string_view line) { lines.emplace_back(line); };
    LineSplitter splitter(sink);
    splitter.Feed("first\r\n");
    // Ten million bytes without a line end, over many Feed calls, must still give one line, cut to
    // kMaxLogLine with the rest dropped.
    for (int i = 0; i < 1000; ++i) splitter.Feed(std::string(10000, 'x'));
    splitter.Feed("\nlast without end");
    // Without Finish the last line, which has no line end, would not be delivered.
    splitter.Finish();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "first\r");
    EXPECT_EQ(lines[1].size(), kMaxLogLine);
    EXPECT_EQ(lines[2], "last without end");
}

TEST(HtmlReport, EscapesEveryTextAndMendsWhatIsNoUtf8) {
    // Each bad byte becomes one replacement, so the three bytes of the surrogate give three. A
    // control character such as 0x07 is replaced too, though it is valid UTF-8.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Ann <b>Caller</b>", "Ann &lt;b&gt;Caller&lt;/b&gt;"},
        {"\"a\" & 'b'", "&quot;a&quot; &amp; &#39;b&#39;"},
        {"K\xc3\xb6nig", "K\xc3\xb6nig"},
        {"\x8e\x99.ZIP", "&#xFFFD;&#xFFFD;.ZIP"},      // code page 437
        {"\xed\xa0\x80", "&#xFFFD;&#xFFFD;&#xFFFD;"},  // a surrogate
        {"\xc0\xbc", "&#xFFFD;&#xFFFD;"},              // an overlong "<"
        {"bell\x07", "bell&#xFFFD;"},
    };
    for (const auto& [text, html] : cases) EXPECT_EQ(EscapeHtml(text), html) << text;
}

TEST(HtmlReport, DrawsADayABarAndAMonthABarPastFourHundredDays) {
    Tally tally;
    const DayNumber first = *ParseIsoDate("2026-01-01");
    tally.days[first + 3].calls = 2;
    Report report;
    report.tally = &tally;
    report.first = first;
    // Both ends count, so first + 9 makes ten bars, days without calls included.
    report.last = first + 9;
    report.anyDay = true;
    std::vector<ChartBar> bars = ChartBars(report);
    ASSERT_EQ(bars.size(), 10u);
    EXPECT_EQ(bars[3].label, "2026-01-04");
    EXPECT_EQ(bars[3].calls, 2u);
    // Now 730 days, past the limit for daily bars: 24 months, with the two calls of 4 January in
    // the first.
    report.last = *ParseIsoDate("2027-12-31");
    bars = ChartBars(report);
    ASSERT_EQ(bars.size(), 24u);
    EXPECT_EQ(bars[0].label, "2026-01");
    EXPECT_EQ(bars[0].calls, 2u);
    const std::string page = HtmlReport(report);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
}

TEST(Calendar, DaysAndDatesAgree) {
    for (DayNumber d = 0; d < 40000; d += 13) {
        // A round trip alone would miss an error shared by both directions; the fixed dates below
        // pin the calendar itself.
        EXPECT_EQ(ParseIsoDate(IsoDate(d)), d);
    }
    EXPECT_EQ(ParseIsoDate("2024-02-29"), DaysFromCivil({2024, 2, 29}));
    EXPECT_EQ(ParseIsoDate("2023-02-29"), std::nullopt);
    // Month and day need two digits each.
    EXPECT_EQ(ParseIsoDate("2023-2-28"), std::nullopt);
    EXPECT_EQ(ParseIsoDate("1969-12-31"), std::nullopt);
}

}  // namespace

}  // namespace kavro::stats
