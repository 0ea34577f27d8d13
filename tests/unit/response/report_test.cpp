// The report in the reply message: the result table, the append text and
// when it is copied, and the closing text.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "response/report.h"
#include "response/response.h"
#include "response_fixture.h"

namespace kavro::testing {
namespace {

const std::string kRule(60, '=');
const std::string kHeading = "File           Description or [ Result ]\r" + kRule + "\r";
const std::string kLowerRule = kRule + "\r\r";
const std::string kClosing = "This message created automatically by the\rKAVRO.\r\r" + kRule + "\r";

class ReportTest : public ResponseTest {
  protected:
    // A fresh run on the fixture's addresses and response list; the packet
    // of the previous run is removed.
    std::unique_ptr<TestConfig> NewRun() {
        for (const std::string& name : Packets()) std::remove(dir.Path(name).c_str());
        auto run = std::make_unique<TestConfig>();
        (*run)->ourAddr = cfg->ourAddr;
        (*run)->reqAddr = cfg->reqAddr;
        (*run)->rspListPath = "OUT.RSP";
        (*run)->badReqPath = "BADREQ.TXT";
        return run;
    }
};

TEST_F(ReportTest, ExampleTableByteForByte) {
    ReqInfo* gif = Request("*.GIF", NoFiles);
    ReqInfo* all = Request("*", Matched);
    Candidate("C:\\FILES\\README.TXT", all, Okay, "Read this first");
    Candidate("C:\\FILES\\TOOLS.ZIP", all, Okay);
    Candidate("D:\\BIG\\BIG.ZIP", all, ByteLimit);
    (void)gif;
    ASSERT_EQ(WriteResponse(cfg.get()), 1);

    EXPECT_EQ(Report(), kHeading +
                            "*.GIF          [ No file(s) ].\r"
                            "README.TXT     Read this first.\r"
                            "TOOLS.ZIP      Ok.\r"
                            "BIG.ZIP        [ Byte limit exceeded ].\r" +
                            kLowerRule + kClosing);
    EXPECT_EQ(dir.Read("OUT.RSP"),
              "+C:\\FILES\\README.TXT\r\n+C:\\FILES\\TOOLS.ZIP\r\n-KAVR1F6D.PKT\r\n");
}

// The lines as the writer gets them: into room that held the line before,
// which must not show through.
std::string CandidateLineText(const RspInfo& rsp) {
    std::string line = "a longer line left from the candidate before this one";
    CandidateLine(rsp, line);
    return line;
}

std::string RequestLineText(const ReqInfo& req) {
    std::string line = "a longer line left from the request before this one";
    RequestLine(req, line);
    return line;
}

struct LineCase {
    std::string path;
    std::uint8_t status;
    std::optional<std::string> desc;
    std::string line;
};

// The candidate a case describes, of the request req.
RspInfo CandidateOf(const LineCase& c, ReqInfo& req) {
    RspInfo rsp{};
    rsp.path = c.path;
    rsp.status = static_cast<RspStatus>(c.status);
    rsp.desc = c.desc;
    rsp.req = &req;
    return rsp;
}

TEST(ReportLines, CandidateLineByStatus) {
    ReqInfo req{};
    req.name = "SECRET*.ZIP";
    const LineCase cases[] = {
        {"C:\\F\\A.ZIP", Okay, std::nullopt, "A.ZIP          Ok.\r"},
        {"C:\\F\\A.ZIP", Okay, "", "A.ZIP          .\r"},
        // A text is written up to its first NUL, as C would print it.
        {"C:\\F\\A.ZIP", Okay, std::string("Good\0junk", 9), "A.ZIP          Good.\r"},
        {"C:\\F\\A.ZIP", Missing, std::nullopt, "A.ZIP          [ Missing ].\r"},
        {"C:\\F\\A.ZIP", NoUpdate, std::nullopt, "A.ZIP          [ No Newer/Older file(s) ].\r"},
        // Refusals by password or privilege name what was asked for.
        {"C:\\F\\SECRET1.ZIP", BadPassword, std::nullopt,
         "SECRET*.ZIP    [ Incorrect password ].\r"},
        {"C:\\F\\SECRET1.ZIP", NoPrivilege, std::nullopt,
         "SECRET*.ZIP    [ Insufficient security ].\r"},
        {"C:\\F\\A.ZIP", FileLimit, std::nullopt, "A.ZIP          [ File limit exceeded ].\r"},
        {"C:\\F\\A.ZIP", ByteLimit, std::nullopt, "A.ZIP          [ Byte limit exceeded ].\r"},
        {"C:\\F\\A.ZIP", TimeLimit, std::nullopt, "A.ZIP          [ Time limit exceeded ].\r"},
        {"C:\\F\\A.ZIP", 5, std::nullopt, "A.ZIP          [ Unknown error ].\r"},
        {"C:\\F\\A.ZIP", 255, std::nullopt, "A.ZIP          [ Unknown error ].\r"},
        // Without a backslash the whole path is the name; a long one moves
        // the result column on its line only.
        {"LONGERNAME.TEXT", Okay, "Desc", "LONGERNAME.TEXT   Desc.\r"},
        {"C:\\F\\EXACTLY12.ZI", Missing, std::nullopt, "EXACTLY12.ZI   [ Missing ].\r"},
        {"C:\\DIR\\", Okay, std::nullopt, "               Ok.\r"},
        // Host paths of Unix folders: the name is cut at the last separator
        // of either kind, so no folder of the host reaches the caller.
        {"/SRV/FILES/PUBLIC/NEWS.TXT", Okay, "News", "NEWS.TXT       News.\r"},
        {"C:\\F/SUB\\A.ZIP", Missing, std::nullopt, "A.ZIP          [ Missing ].\r"},
        {"C:\\F\\SUB/A.ZIP", Missing, std::nullopt, "A.ZIP          [ Missing ].\r"},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(CandidateLineText(CandidateOf(c, req)), c.line)
            << c.path << " status " << int{c.status};
    }
}

// Lines put one behind another into one buffer, behind what it held: each
// stands as it would alone, takes exactly its size, and leaves the bytes
// behind it alone. Names and descriptions at and about the 12-column name,
// empty and long ones, with a NUL, with % and with control bytes before and
// after the first sixteen bytes.
TEST(ReportLines, LinesPutOneBehindAnotherStandAsAlone) {
    ReqInfo req{};
    req.name = "PASS\x1bWORD*.ZIP";
    const LineCase cases[] = {
        {"C:\\F\\A.ZIP", Okay, std::nullopt, "A.ZIP          Ok.\r"},
        {"C:\\F\\A.ZIP", Okay, "", "A.ZIP          .\r"},
        {"C:\\F\\100%.ZIP", Okay, "%s 100%", "100%.ZIP       %s 100%.\r"},
        {"C:\\F\\EXACTLY12.ZI", Okay, "Twelve", "EXACTLY12.ZI   Twelve.\r"},
        {"C:\\F\\THIRTEEN1.ZIP", Okay, "13", "THIRTEEN1.ZIP   13.\r"},
        {"C:\\F\\A.ZIP", Okay, std::string("Good\0junk", 9), "A.ZIP          Good.\r"},
        {"C:\\F\\B\x07.ZIP", Okay, "Bell\x07 and ESC\x1b[0m, then DEL\x7f\xe4",
         "B .ZIP         Bell  and ESC [0m, then DEL \xe4.\r"},
        {"C:\\F\\C.ZIP", Okay, "Two\r\nlines", "C.ZIP          Two\r\nlines.\r"},
        {"C:\\F\\A.ZIP", Missing, std::nullopt, "A.ZIP          [ Missing ].\r"},
        {"C:\\F\\PW1.ZIP", BadPassword, std::nullopt, "PASS WORD*.ZIP   [ Incorrect password ].\r"},
        {"C:\\F\\D.ZIP", Okay, std::string(300, 'x') + "\x01",
         "D.ZIP          " + std::string(300, 'x') + " .\r"},
    };
    const std::string before = "left from before\r";
    std::string buffer = before + std::string(2000, '#');
    std::size_t used = before.size();
    std::string expected = before;
    const auto put = [&](const TableCells& cells) {
        const std::size_t size = TableLineSize(cells);
        ASSERT_LE(used + size, buffer.size());
        PutTableLine(cells, buffer.data() + used);
        used += size;
        EXPECT_EQ(buffer.substr(used), std::string(buffer.size() - used, '#'));
    };
    for (const LineCase& c : cases) {
        const RspInfo rsp = CandidateOf(c, req);
        EXPECT_EQ(CandidateLineText(rsp), c.line) << c.path;
        put(CandidateCells(rsp));
        expected += c.line;
    }
    put({"NAME", "Result", ResultForm::Bracketed});
    expected += "NAME           [ Result ].\r";
    put({"", "", ResultForm::Plain});
    expected += "               .\r";
    EXPECT_EQ(buffer.substr(0, used), expected);
}

// The name behind the last separator of either kind, wherever the two
// stand; the whole path without one.
TEST(ReportLines, BareNameIsBehindTheLastSeparator) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"A.ZIP", "A.ZIP"},
        {"\\", ""},
        {"/", ""},
        {"C:\\F\\", ""},
        {"C:\\A.ZIP", "A.ZIP"},
        {"C:\\FILES\\SUB\\LONGER_NAME_THAN_A_BLOCK.ZIP", "LONGER_NAME_THAN_A_BLOCK.ZIP"},
        {"/SRV/FILES/NEWS.TXT", "NEWS.TXT"},
        {"C:\\F/SUB\\A.ZIP", "A.ZIP"},
        {"C:\\F\\SUB/A.ZIP", "A.ZIP"},
        {"/a\\b/c\\d", "d"},
        {"\\a/b\\c/d", "d"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(BareName(path), name) << path;
}

TEST(ReportLines, RequestLineOnlyForNothingFoundAndMatchLimit) {
    ReqInfo req{};
    req.name = "VERYLONGPATTERN*.*";
    req.status = NoFiles;
    EXPECT_EQ(RequestLineText(req), "VERYLONGPATTERN*.*   [ No file(s) ].\r");
    req.name = "A?.ZIP";
    req.status = MatchLimit;
    EXPECT_EQ(RequestLineText(req), "A?.ZIP         [ Wildcard match limit exceeded ].\r");
    req.status = Matched;
    EXPECT_EQ(RequestLineText(req), "");
}

TEST(ReportLines, RequestLineForAPatternBeyondTheWildcardLimit) {
    ReqInfo req{};
    req.name = "*A*.*B*";
    req.status = WildcardLimit;
    EXPECT_EQ(RequestLineText(req), "*A*.*B*        [ Too many wildcard requests ].\r");
}

// Which runs copy the append file: those in which a request or a file failed.
TEST_F(ReportTest, AppendTextOnlyAfterAFailure) {
    struct Run {
        const char* what;
        std::uint8_t requestStatus;
        std::vector<std::uint8_t> candidates;
        bool appended;
    };
    const Run runs[] = {
        {"all sent", Matched, {Okay, Okay}, false},
        {"only no-update refusals", Matched, {Okay, NoUpdate}, false},
        {"nothing at all", Matched, {}, false},
        {"a request found nothing", NoFiles, {}, true},
        {"match limit", MatchLimit, {}, true},
        {"missing", Matched, {Okay, Missing}, true},
        {"password", Matched, {BadPassword}, true},
        {"privilege", Matched, {NoPrivilege}, true},
        {"file limit", Matched, {FileLimit}, true},
        {"kbyte limit", Matched, {ByteLimit}, true},
        {"time limit", Matched, {TimeLimit}, true},
        {"status 5", Matched, {5}, true},
    };
    dir.Write("BADREQ.TXT", "Advice\r\n");
    for (const Run& r : runs) {
        SCOPED_TRACE(r.what);
        const auto run = NewRun();
        ReqInfo* req = run->AddRequest("X.ZIP");
        req->status = static_cast<ReqStatus>(r.requestStatus);
        for (std::uint8_t status : r.candidates)
            run->AddCandidate("C:\\X.ZIP", req)->status = static_cast<RspStatus>(status);
        ASSERT_EQ(WriteResponse(run->get()), 1);
        const std::string report = Report();
        EXPECT_EQ(report.find("Advice\r" + kRule + "\r\r") != std::string::npos, r.appended)
            << report;
    }
}

struct AppendCase {
    const char* what;
    std::string file;
    std::string text;  // what the message holds between the lower rule and the closing text
};

TEST_F(ReportTest, AWildcardRefusedByTheLimitCopiesTheAppendText) {
    dir.Write("BADREQ.TXT", "Advice\r\n");
    const auto run = NewRun();
    run->AddRequest("*A*")->status = WildcardLimit;
    ASSERT_EQ(WriteResponse(run->get()), 1);
    const std::string report = Report();
    EXPECT_NE(report.find("*A*            [ Too many wildcard requests ].\r"), std::string::npos)
        << report;
    EXPECT_NE(report.find("Advice\r" + kRule + "\r\r"), std::string::npos) << report;
}

TEST_F(ReportTest, AppendFileIsCopiedAsDosText) {
    const std::string line600(600, 'x');
    const AppendCase cases[] = {
        {"CR LF lines end with CR", "Line one\r\nLine two\r\n", "Line one\rLine two\r"},
        {"bare LF", "a\nb\n", "a\rb\r"},
        {"every CR is dropped", "a\rb\r\r\n", "ab\r"},
        {"Ctrl-Z ends the file", "kept\r\n\x1Alost\r\n", "kept\r"},
        {"no final line end runs into the rule", "last", "last"},
        {"600 characters arrive whole", line600 + "\r\n", line600 + "\r"},
        {"empty file", "", ""},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("BADREQ.TXT", c.file);
        const auto run = NewRun();
        run->AddRequest("NONE.ZIP")->status = NoFiles;
        ASSERT_EQ(WriteResponse(run->get()), 1);
        const std::string report = Report();
        const std::string table = kHeading + "NONE.ZIP       [ No file(s) ].\r" + kLowerRule;
        EXPECT_EQ(report, table + c.text + kRule + "\r\r" + kClosing);
    }
}

TEST_F(ReportTest, MissingAppendFileIsAWarningAndAddsNothing) {
    cfg->badReqPath = "NOSUCH.TXT";
    Request("NONE.ZIP", NoFiles);
    ASSERT_EQ(WriteResponse(cfg.get()), 1);
    EXPECT_EQ(Report(), kHeading + "NONE.ZIP       [ No file(s) ].\r" + kLowerRule + kClosing);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                                 "NONE.ZIP - No file(s).",
                                 "Warning: Unable to open append file:", "         NOSUCH.TXT."}));
}

TEST_F(ReportTest, WithoutAPacketTheAppendFileIsNotOpened) {
    cfg->reqAddr.zone = 0;
    cfg->badReqPath = "NOSUCH.TXT";
    Request("NONE.ZIP", NoFiles);
    ASSERT_EQ(WriteResponse(cfg.get()), 1);
    EXPECT_TRUE(Packets().empty());
    EXPECT_EQ(LogMessages(), std::vector<std::string>{"NONE.ZIP - No file(s)."});
}

// Every byte value at every place of lines of 1 to 24 bytes (words of
// eight and the bytes behind them), beside printable and code page text:
// bytes 0x01 to 0x1F but CR and LF, and 0x7F, become blanks; nothing else
// changes.
TEST(ReportLines, ControlBytesBecomeBlanksWherever) {
    for (std::size_t size = 1; size <= 24; ++size) {
        for (std::size_t at = 0; at < size; ++at) {
            for (int value = 0; value < 256; ++value) {
                const char filler = static_cast<char>(size % 2 == 0 ? 'A' : 0xE4);
                std::string text(size, filler);
                text[at] = static_cast<char>(value);
                std::string expected = text;
                const bool blanked =
                    (value > 0 && value < 0x20 && value != '\r' && value != '\n') || value == 0x7F;
                if (blanked) expected[at] = ' ';
                BlankControlBytes(text);
                ASSERT_EQ(text, expected) << "size " << size << " at " << at << " byte " << value;
            }
        }
    }
}

}  // namespace
}  // namespace kavro::testing
