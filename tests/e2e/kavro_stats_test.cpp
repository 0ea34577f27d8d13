// kavro-stats over the logs of real calls: kavro answers two FrontDoor
// calls and kavro-srif two binkd calls; kavro's log is then compressed as
// logrotate leaves it, and kavro-stats reads both logs. Its page is rendered
// in headless Chromium, which says what it drew.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "bbs.h"
#include "binkd_node.h"
#include "harness.h"
#include "mailer.h"
#include "request_list_writer.h"
#include "srif_writer.h"

namespace kavro::testing {

using namespace formats;

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string& StatsBinary() {
    static const std::string path = ProgramPath("KAVRO_STATS_PROGRAM", KAVRO_STATS_BINARY);
    return path;
}

// The logs of four calls: kavro's (compressed as logrotate leaves it) and
// kavro-srif's.
class StatsOfRealCalls : public ::testing::Test {
  protected:
    void SetUp() override {
        // kavro: two callers, each asking for two aliases and a name unknown.
        frontDoor_.setup->aliasPath = "C:\\FD\\ALIAS.LST";
        frontDoor_.WriteFile("C:\\FD\\ALIAS.LST",
                             AliasListText({{"NODELIST", "C:\\NODES\\NODELIST.ZIP"},
                                            {"FILES", "C:\\BBS\\ALLFILES.TXT"}}));
        frontDoor_.WriteFile("C:\\NODES\\NODELIST.ZIP", std::string(3000, 'N'));
        frontDoor_.WriteFile("C:\\BBS\\ALLFILES.TXT", std::string(100, 'F'));
        for (const char* caller : {"2:250/1.0", "2:250/7.0"}) {
            frontDoor_.call.reqAddr = caller;
            const MailerResult r =
                frontDoor_.Run(RequestListText({{"NODELIST"}, {"FILES"}, {"NOSUCH.ZIP"}}));
            ASSERT_EQ(r.exitStatus, 0) << r.console;
        }

        // kavro-srif: the same node twice, once protected; a name whose
        // operator writes markup.
        const BbsPaths bbs = BuildBbs(
            srif_,
            {{.dir = "C:\\BBS\\PUBLIC\\",
              .priv = 2,
              .files = {{"README.TXT", 3000, 740000000, "Read me"}}},
             {.dir = "C:\\BBS\\WORTHY\\", .priv = 10, .files = {{"WORTHY.ZIP", 900, 740000000}}}});
        srif_.MakeDir("in");
        srif_.MakeDir("out");
        std::string cfg;
        for (const std::string& line : Lines{"index " + bbs.indexPath, "areas " + bbs.areasPath,
                                             "log " + srif_.Path("kavro-srif.log"), "priv NORMAL",
                                             "secpriv WORTHY", "address 2:250/10"}) {
            cfg += line + "\n";
        }
        srif_.Write("kavro.cfg", cfg);
        for (const char* status : {"UNPROTECTED", "PROTECTED"}) {
            srif_.Write("in/a.req", "README.TXT\r\nWORTHY.ZIP\r\nNOPE.TXT\r\n");
            srif_.Write("out/a.srf",
                        srif::SrifText({.sysop = "Ann <b>Requester</b>",
                                        .akas = {"2:5020/1@fidonet"},
                                        .requestList = srif_.Path("in/a.req"),
                                        .responseList = srif_.Path("out/a.rsp"),
                                        .protectedSession = std::string(status) == "PROTECTED"}));
            const ProcessResult run = RunKavroSrifProcess(
                {"-C", srif_.Path("kavro.cfg"), srif_.Path("out/a.srf")}, srif_.root(), bbs.env);
            ASSERT_EQ(run.exitStatus, 0) << run.stderrText;
        }

        // kavro's log rotated and compressed, as logrotate does with gzip.
        const std::string kavroLog = frontDoor_.ReadFile("C:\\KAVRO\\KAVRO.LOG");
        ASSERT_NE(kavroLog.find("NOSUCH.ZIP - No file(s)."), std::string::npos);
        logs_.Write("kavro.log.1", kavroLog);
        const ProcessResult gzip =
            RunProcess("/bin/gzip", {"-9", logs_.Path("kavro.log.1")}, logs_.root(), {});
        ASSERT_EQ(gzip.exitStatus, 0) << gzip.stderrText;
        ASSERT_TRUE(logs_.Exists("kavro.log.1.gz"));
    }

    ProcessResult Stats(const Lines& options) {
        Lines args = options;
        args.push_back(srif_.Path("kavro-srif.log"));
        args.push_back(logs_.Path("kavro.log.1.gz"));
        return RunProcess(StatsBinary(), args, logs_.root(), {});
    }

    MailerSystem frontDoor_;
    TempDir srif_;
    TempDir logs_;
};

TEST_F(StatsOfRealCalls, CountsTheCallsOfBothProgramsFromPlainAndCompressedLogs) {
    const ProcessResult run = Stats({"--top", "5"});
    ASSERT_EQ(run.exitStatus, 0) << run.stderrText;
    const std::string& out = run.stdoutText;
    // Four calls of three nodes; kavro sent two files a call, kavro-srif one
    // (WORTHY.ZIP is above both callers' levels).
    EXPECT_NE(out.find("Calls              4\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Distinct nodes     3\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Files sent         6\n"), std::string::npos) << out;
    // 3000 bytes a call, rounded up to whole kilobytes.
    EXPECT_NE(out.find("Sent               6 KB (the 2 of 4 calls whose log gives sizes)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Protected sessions 1 of 2 that say\n"), std::string::npos) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(\n +2 +2 +C:\\NODES\\NODELIST\.ZIP\n)")))
        << out;
    EXPECT_TRUE(
        std::regex_search(out, std::regex(R"(\n +2 +2 +6 KB +2:5020/1, Ann <b>Requester</b>\n)")))
        << out;
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(\n +4 +No file\(s\)\n +2 +Privelage\n)")))
        << out;
    EXPECT_EQ(out.find("(others)"), std::string::npos) << out;

    // A period without these calls counts none of them.
    const ProcessResult before = Stats({"--until", "2000-01-01"});
    EXPECT_EQ(before.exitStatus, 0);
    EXPECT_NE(before.stdoutText.find("Calls              0\n"), std::string::npos)
        << before.stdoutText;
    // The calls of a moment ago are in the last two days, even across midnight.
    EXPECT_NE(Stats({"--days", "2"}).stdoutText.find("Calls              4\n"), std::string::npos);
}

TEST_F(StatsOfRealCalls, ALogCutShortIsCountedAsFarAsItGoesAndSaidSo) {
    const std::string packed = logs_.Read("kavro.log.1.gz");
    logs_.Write("kavro.log.1.gz", packed.substr(0, packed.size() - 12));
    const ProcessResult run = Stats({});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.stderrText.find("kavro.log.1.gz: compressed data cut short"), std::string::npos)
        << run.stderrText;
    EXPECT_NE(run.stdoutText.find("not read whole: "), std::string::npos);
    const ProcessResult usage =
        RunProcess(StatsBinary(), {"--days", "0", "x.log"}, logs_.root(), {});
    EXPECT_EQ(usage.exitStatus, 1);
    EXPECT_NE(usage.stderrText.find("--days wants a number of days"), std::string::npos);
}

// binkd runs calls side by side, and they share one log: however their
// lines fall, each call is counted once with what it took.
TEST(StatsOfCallsSideBySide, CountEachCallOnceWithWhatItTook) {
    TempDir dir;
    const BbsPaths bbs = BuildBbs(
        dir, {{.dir = "C:\\BBS\\PUBLIC\\",
               .priv = 2,
               .files = {{"README.TXT", 3000, 740000000}, {"BIG.ZIP", 70000, 740000000}}}});
    std::string cfg;
    for (const std::string& line :
         Lines{"index " + bbs.indexPath, "areas " + bbs.areasPath, "log " + dir.Path("shared.log"),
               "priv NORMAL", "address 2:250/10"}) {
        cfg += line + "\n";
    }
    dir.Write("kavro.cfg", cfg);
    constexpr int kCalls = 12;
    std::vector<std::unique_ptr<BackgroundProcess>> calls;
    for (int i = 0; i < kCalls; ++i) {
        const std::string n = std::to_string(i);
        // Every other caller also takes the big file.
        dir.Write("in/" + n + ".req",
                  i % 2 == 0 ? "README.TXT\r\nBIG.ZIP\r\nNONE.TXT\r\n" : "README.TXT\r\n");
        dir.Write("out/" + n + ".srf", "Sysop Caller " + n + "\nAKA 2:5020/" +
                                           std::to_string(100 + i) + "\nRequestList " +
                                           dir.Path("in/" + n + ".req") + "\nResponseList " +
                                           dir.Path("out/" + n + ".rsp") + "\n");
        calls.push_back(std::make_unique<BackgroundProcess>(
            KavroSrifBinary(), Lines{"-C", dir.Path("kavro.cfg"), dir.Path("out/" + n + ".srf")},
            dir.root(), bbs.env, dir.Path("calls.out")));
    }
    for (const auto& call : calls) {
        ASSERT_EQ(call->Wait(std::chrono::seconds(60)), std::optional<int>(0))
            << dir.Read("calls.out");
    }
    const ProcessResult run = RunProcess(StatsBinary(), {dir.Path("shared.log")}, dir.root(), {});
    ASSERT_EQ(run.exitStatus, 0) << run.stderrText;
    const std::string& out = run.stdoutText;
    EXPECT_NE(out.find("Calls              12\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Distinct nodes     12\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Files sent         18\n"), std::string::npos) << out;
    // 3 KB a call, and 69 KB more for each of the six that take BIG.ZIP.
    EXPECT_NE(out.find("Sent               450 KB\n"), std::string::npos) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(\n +6 +No file\(s\)\n)"))) << out;
}

// Chromium as the sysop's visitors see the page: the guide's flags, a fresh
// profile, no sandbox only for root; stopped by pid within a minute.
std::string RunChromium(const TempDir& dir, const Lines& what, const std::string& url) {
    // A fresh profile for every run.
    static int runs = 0;
    const std::string profile = dir.Path("profile-" + std::to_string(++runs));
    Lines args = {"--headless",
                  "--disable-gpu",
                  "--disable-quic",
                  "--no-first-run",
                  "--disable-background-networking",
                  "--disable-component-update",
                  "--disable-sync",
                  "--user-data-dir=" + profile,
                  "--window-size=1000,1800"};
    if (geteuid() == 0) args.push_back("--no-sandbox");
    args.insert(args.end(), what.begin(), what.end());
    args.push_back(url);
    const std::string output = dir.Path("chromium.out");
    std::remove(output.c_str());
    std::map<std::string, std::string> env = {{"HOME", dir.root()}};
    BackgroundProcess chromium("/usr/bin/chromium", args, dir.root(), env, output);
    if (!chromium.Wait(std::chrono::seconds(60))) chromium.Stop();
    return dir.Read("chromium.out");
}

// The document of a --dump-dom run, without Chromium's own lines around it.
std::string DumpedDocument(const std::string& output) {
    const std::size_t start = output.find("<html");
    const std::size_t end = output.rfind("</html>");
    if (start == std::string::npos || end == std::string::npos) return "";
    return output.substr(start, end + 7 - start);
}

TEST_F(StatsOfRealCalls, ThePageRendersInABrowserWithItsChartsDrawn) {
    if (access("/usr/bin/chromium", X_OK) != 0) {
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true") {
            FAIL() << "chromium is not installed, and CI must render the page with it";
        }
        GTEST_SKIP() << "chromium is not installed (apt-get install chromium); the page of "
                        "kavro-stats is not rendered";
    }
    TempDir browser;
    const std::string pagePath = browser.Path("stats.html");
    ASSERT_EQ(Stats({"--html", pagePath}).exitStatus, 0);
    const std::string page = browser.Read("stats.html");
    EXPECT_EQ(page.find("<script"), std::string::npos);
    // Nothing to fetch: the one URL is the SVG namespace's name.
    for (std::size_t at = page.find("://"); at != std::string::npos;
         at = page.find("://", at + 1)) {
        EXPECT_EQ(page.compare(at - 4, 27, "http://www.w3.org/2000/svg\""), 0)
            << page.substr(at - 4, 40);
    }

    // The page as it stands: its text as rendered, the operator's markup as
    // text, not as an element.
    const std::string dom =
        DumpedDocument(RunChromium(browser, {"--dump-dom"}, "file://" + pagePath));
    ASSERT_FALSE(dom.empty()) << "chromium gave no document";
    for (const char* text :
         {"KAVRO statistics", "Calls per day", "Kilobytes sent per day", "Most requested",
          "Busiest nodes", "Refusals by kind", "2:5020/1", "C:\\NODES\\NODELIST.ZIP",
          "Ann &lt;b&gt;Requester&lt;/b&gt;", "Privelage"}) {
        EXPECT_NE(dom.find(text), std::string::npos) << text << "\n" << dom;
    }
    EXPECT_EQ(dom.find("<b>Requester"), std::string::npos);
    // The four charts stand in the rendered document as SVG with their bars.
    std::size_t svgs = 0;
    for (std::size_t at = dom.find("<svg"); at != std::string::npos;
         at = dom.find("<svg", at + 1)) {
        ++svgs;
    }
    EXPECT_EQ(svgs, 4u);
    EXPECT_NE(dom.find("<rect class=\"bar\""), std::string::npos);

    // The same markup measured where it was laid out: a copy of the page
    // with a script of the test's own (the page's policy forbids scripts, so
    // the copy drops it) writes each chart's size and its bars of nonzero
    // size into the document.
    std::string measured = page;
    const std::size_t policy = measured.find("<meta http-equiv=\"Content-Security-Policy\"");
    ASSERT_NE(policy, std::string::npos);
    measured.erase(policy, measured.find('\n', policy) + 1 - policy);
    const std::string script =
        "<script>const lines=[];for(const s of document.querySelectorAll('svg.chart')){"
        "const r=s.getBoundingClientRect();const bars=[...s.querySelectorAll('rect.bar')]"
        ".filter(b=>{const q=b.getBoundingClientRect();return q.width>0&&q.height>0;}).length;"
        "lines.push(s.getAttribute('aria-label')+'|'+Math.round(r.width)+'|'+"
        "Math.round(r.height)+'|'+bars);}const p=document.createElement('pre');p.id='measured';"
        "p.textContent=lines.join(';');document.body.appendChild(p);</script>";
    measured.insert(measured.rfind("</body>"), script);
    browser.Write("measured.html", measured);
    const std::string measuredDom = DumpedDocument(
        RunChromium(browser, {"--dump-dom"}, "file://" + browser.Path("measured.html")));
    std::smatch found;
    ASSERT_TRUE(
        std::regex_search(measuredDom, found, std::regex("<pre id=\"measured\">([^<]*)</pre>")))
        << measuredDom;
    const std::string charts = found[1];
    for (const char* chart :
         {"Calls per day", "Kilobytes sent per day", "Most requested", "Refusals by kind"}) {
        std::smatch size;
        ASSERT_TRUE(std::regex_search(charts, size,
                                      std::regex(std::string(chart) + R"(\|(\d+)\|(\d+)\|(\d+))")))
            << chart << ": " << charts;
        EXPECT_GT(std::stoi(size[1]), 0) << chart;
        EXPECT_GT(std::stoi(size[2]), 0) << chart;
        EXPECT_GT(std::stoi(size[3]), 0) << chart << " drew no bar";
    }

    // The screenshot stays in the build tree for a person to look at.
    fs::create_directories(KAVRO_ARTEFACT_DIR);
    const std::string shot = std::string(KAVRO_ARTEFACT_DIR) + "/kavro-stats-page.png";
    fs::remove(shot);
    RunChromium(browser, {"--screenshot=" + shot}, "file://" + pagePath);
    ASSERT_TRUE(fs::exists(shot)) << "chromium wrote no screenshot";
    EXPECT_GT(fs::file_size(shot), 10000u);
}

}  // namespace

}  // namespace kavro::testing
