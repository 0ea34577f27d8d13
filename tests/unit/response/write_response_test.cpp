// The frame of the response writer: the response list, the packet's name and
// creation, the log lines, and the failures of the response list.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fault_injection.h"
#include "response/report.h"
#include "response/response.h"
#include "response_fixture.h"

namespace kavro::testing {
namespace {

using WriteResponseTest = ResponseTest;

// Sets an environment variable for one test.
class ScopedEnv {
  public:
    // setenv copies both strings, so value may be a temporary; the 1 makes it replace a variable
    // that is already set.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        setenv(name, value.c_str(), 1);
    }
    // Removes the variable instead of putting an earlier value back, so a value set before the
    // test is gone afterwards.
    ~ScopedEnv() { unsetenv(name_); }

  private:
    // Borrowed, not copied: the text must outlive this object, because the destructor reads it
    // again. The tests pass string literals.
    const char* name_;
};

// A request that is Matched gets no line of its own; its files speak for it. That is why "*.ZIP"
// is absent from the expected log while the two failed requests come before the files.
TEST_F(WriteResponseTest, LogLineForEveryStatusInListOrder) {
    ReqInfo* none = Request("NONE.*", NoFiles);
    Request("MANY*.*", MatchLimit);
    ReqInfo* found = Request("*.ZIP", Matched);
    // 5 and 9 are given as bare numbers to cover values that are logged as "Unknown error". Each
    // value also goes into the file name, so S6.ZIP is the file with FileLimit.
    const std::uint8_t statuses[] = {Okay, Missing,   NoUpdate,  BadPassword, NoPrivilege,
                                     5,    FileLimit, ByteLimit, TimeLimit,   9};
    for (std::uint8_t s : statuses) {
        Candidate("C:\\F\\S" + std::to_string(s) + ".ZIP", found, s);
    }
    (void)none;
    // The result is 1 although most files were refused: the outcome of single files does not make
    // the run fail.
    ASSERT_EQ(WriteResponse(cfg.get()), 1);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                                 "NONE.* - No file(s).",
                                 "MANY*.* - Match limit.",
                                 "C:\\F\\S0.ZIP - Okay.",
                                 "C:\\F\\S1.ZIP - Missing.",
                                 "C:\\F\\S2.ZIP - No update.",
                                 "C:\\F\\S3.ZIP - Password.",
                                 "C:\\F\\S4.ZIP - Privelage.",
                                 "C:\\F\\S5.ZIP - Unknown error.",
                                 "C:\\F\\S6.ZIP - File limit.",
                                 "C:\\F\\S7.ZIP - KByte limit.",
                                 "C:\\F\\S8.ZIP - Time limit.",
                                 "C:\\F\\S9.ZIP - Unknown error.",
                             }));
    // Only the file with Okay is listed, with "+"; the packet follows it with "-".
    EXPECT_EQ(dir.Read("OUT.RSP"), "+C:\\F\\S0.ZIP\r\n-KAVR1F6D.PKT\r\n");
}

// A large answer: its lines reach the packet, the response list and the log
// whole and in the order of the list, in the default form and in one that
// lists other paths (leaving some files out), ends lines with LF and puts the
// packet in a folder. Names and descriptions of every length, some with
// control bytes, so that lines fall across every point at which gathered
// lines go out.
TEST_F(WriteResponseTest, ALargeAnswerKeepsEveryLineInItsPlace) {
    struct Form {
        const char* what;
        ResponseForm form;
        std::string packet;  // as listed
    };
    ResponseForm other;
    other.lineEnd = "\n";
    other.packetDir = dir.root();
    // An empty optional leaves the file out of the response list only; its table and log lines are
    // still expected. For i = 0 the path C:\FILES\F0.ZIP has 15 characters and is left out; for i
    // = 1 C:\FILES\F1N.ZIP has 16 and is listed with /host/ in front.
    other.listedPath = [](const RspInfo& rsp) -> std::optional<std::string> {
        if (rsp.path.size() % 3 == 0) return std::nullopt;
        return "/host/" + rsp.path;
    };
    // The folder of the second form is also the current directory, so OnePacket() finds the packet
    // in both rounds and only the listed name differs.
    const Form forms[] = {{"default", ResponseForm{}, "KAVR1F6D.PKT"},
                          {"other", other, dir.root() + "/KAVR1F6D.PKT"}};
    for (const Form& f : forms) {
        SCOPED_TRACE(f.what);
        // Each form needs its own record, since requests and candidates add up in a Config.
        TestConfig run;
        run->ourAddr = cfg->ourAddr;
        run->reqAddr = cfg->reqAddr;
        run->rspListPath = "OUT.RSP";
        run->resultLines = 0;  // every line
        ReqInfo* none = run.AddRequest("NONE\x07.ZIP");
        none->status = NoFiles;
        ReqInfo* all = run.AddRequest("*");
        all->status = Matched;

        // The control byte in the request's name is expected as a space, here and in the log.
        // Table lines end with CR alone, whatever line end the form sets for the response list.
        std::string table = "NONE .ZIP      [ No file(s) ].\r";
        std::string list;
        std::vector<std::string> log = {"NONE .ZIP - No file(s)."};
        // The different moduli keep shifting name length, status, description length and control
        // bytes against each other. Every fifth file is Missing, and every eleventh has no
        // description at all, even where the escape sequence was just added to desc.
        for (int i = 0; i < 3000; ++i) {
            const std::string name = "F" + std::to_string(i) + std::string(i % 17, 'N') + ".ZIP";
            const std::string path = "C:\\FILES\\" + name;
            const auto status = static_cast<RspStatus>(i % 5 == 4 ? Missing : Okay);
            RspInfo* rsp = run.AddCandidate(path, all);
            rsp->status = status;
            std::string desc = std::string(static_cast<std::size_t>(i % 90), 'd');
            if (i % 7 == 0) desc += "\x1b[2J";
            if (i % 11 != 0) rsp->desc = desc;
            std::string line;
            // The expected line comes from the product's own helpers, so this test proves that
            // lines are complete and in order, not how a line is laid out.
            CandidateLine(*rsp, line);
            table += line;
            log.push_back(path + (status == Okay ? " - Okay." : " - Missing."));
            // Must stay behind the table and log entries: a missing file appears in both of those
            // and is absent from the response list alone.
            if (status != Okay) continue;
            const std::optional<std::string> listed =
                f.form.listedPath ? f.form.listedPath(*rsp) : path;
            if (listed) list += "+" + *listed + f.form.lineEnd;
        }
        list += "-" + f.packet + f.form.lineEnd;
        // WriteResponse appends to an existing list, so the one from the previous form has to go
        // first. In the first round there is none, and the result of remove is ignored.
        std::remove(dir.Path("OUT.RSP").c_str());
        EndLogging();
        std::remove(dir.Path("KAVRO.LOG").c_str());
        StartLogging(std::string("KAVRO.LOG"), "x\n");

        std::string listedPacket;
        ASSERT_EQ(WriteResponse(run.get(), f.form, &listedPacket), 1);
        EXPECT_EQ(listedPacket, f.packet);
        EXPECT_EQ(dir.Read("OUT.RSP"), list);
        const std::string report = Report();
        // Skips the column heading and the rule below it, so that the comparison starts at the
        // first result line.
        const std::size_t start = report.find("NONE");
        ASSERT_NE(start, std::string::npos);
        // One character more than the table is compared: the "=" of the closing rule must follow
        // at once, which rules out an extra line at the end.
        EXPECT_EQ(report.substr(start, table.size() + 1), table + "=");
        EXPECT_EQ(LogMessages(), log);
        // If the packet stayed, the next round would step to KAVR1F6E.PKT and OnePacket() would
        // find two.
        std::remove(dir.Path("KAVR1F6D.PKT").c_str());
        StartLogging(std::string("KAVRO.LOG"), "x\n");
    }
}

// The first resultLines lines (requests, then files) are shown in the
// reply and the log; beyond them the reply counts every line per result
// and the log writes every file sent and counts the rest. The counted lines
// still set the failure mark, and the response list is whole.
TEST_F(WriteResponseTest, LinesBeyondResultLinesAreCountedPerOutcome) {
    // The three lines shown are NONE.ZIP, * and the first A.ZIP. The six files after them are
    // counted in the reply as 3 over the file limit, 2 Ok and 1 missing.
    cfg->resultLines = 3;
    cfg->badReqPath = dir.Path("BADREQ.TXT");
    dir.Write("BADREQ.TXT", "Advice\r\n");
    Request("NONE.ZIP", NoFiles);
    ReqInfo* all = Request("*", TooManyMatches);
    Candidate("C:\\F\\A.ZIP", all, Okay);
    Candidate("C:\\F\\B.ZIP", all, FileLimit);
    Candidate("C:\\F\\C.ZIP", all, Okay);
    Candidate("C:\\F\\D.ZIP", all, FileLimit);
    Candidate("C:\\F\\A.ZIP", all, Okay)->again = true;  // sent already: not again
    Candidate("C:\\F\\E.ZIP", all, Missing);
    Candidate("C:\\F\\F.ZIP", all, FileLimit);
    ASSERT_EQ(WriteResponse(cfg.get()), 1);
    // C.ZIP lies beyond the limit but is sent, so the log names it. The "1 more - Okay" is
    // therefore only the repeated A.ZIP, where the reply counts 2.
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                                 "NONE.ZIP - No file(s).",
                                 "* - Too many matches.",
                                 "C:\\F\\A.ZIP - Okay.",
                                 "C:\\F\\C.ZIP - Okay.",
                                 "3 more - File limit.",
                                 "1 more - Okay.",
                                 "1 more - Missing.",
                             }));
    // The repeated A.ZIP has status Okay, yet it adds no second "+" line.
    EXPECT_EQ(dir.Read("OUT.RSP"), "+C:\\F\\A.ZIP\r\n+C:\\F\\C.ZIP\r\n-KAVR1F6D.PKT\r\n");
    EXPECT_EQ(Report(), "File           Description or [ Result ]\r" + std::string(60, '=') +
                            "\r"
                            "NONE.ZIP       [ No file(s) ].\r"
                            "*              [ Too many files match; the rest were left out ].\r"
                            "A.ZIP          Ok.\r"
                            "               [ 3 more: File limit exceeded ].\r"
                            "               [ 2 more: Ok ].\r"
                            "               [ 1 more: Missing ].\r" +
                            std::string(60, '=') + "\r\rAdvice\r" + std::string(60, '=') +
                            "\r\rThis message created automatically by the\rKAVRO.\r\r" +
                            std::string(60, '=') + "\r");

    // Without a packet the log is the same; 0 shows every line.
    TestConfig every;
    every->rspListPath = "ALL.RSP";
    every->resultLines = 0;
    for (int i = 0; i < 300; ++i) every.AddRequest("N" + std::to_string(i))->status = NoFiles;
    EndLogging();
    std::remove(dir.Path("KAVRO.LOG").c_str());
    StartLogging(std::string("KAVRO.LOG"), "x\n");
    ASSERT_EQ(WriteResponse(every.get()), 1);
    // Exactly one line per request; a summary line in place of some of them would change the
    // number.
    EXPECT_EQ(LogMessages().size(), 300u);
}

// The requester is told how far his request list was read.
TEST_F(WriteResponseTest, ARequestListReadInPartIsToldInTheReply) {
    // The text is put in behind "not read beyond", so it has to read on from there.
    cfg->requestListCut = "its first 65,535 names";
    Request("NONE.ZIP", NoFiles);
    ASSERT_EQ(WriteResponse(cfg.get()), 1);
    // The "==" at the end pins the notice as the last line of the table, directly above the
    // closing rule.
    EXPECT_NE(Report().find("NONE.ZIP       [ No file(s) ].\r"
                            "               [ Request list not read beyond its first 65,535 "
                            "names ].\r=="),
              std::string::npos)
        << Report();
}

// The two equal "*.ZIP" requests each keep their line, so equal requests are not merged and the
// refused one stays between them.
TEST_F(WriteResponseTest, AWildcardRefusedByTheLimitHasItsOwnLogLine) {
    Request("*.ZIP", NoFiles);
    Request("*A*", WildcardLimit);
    Request("*.ZIP", NoFiles);
    ASSERT_EQ(WriteResponse(cfg.get()), 1);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                                 "*.ZIP - No file(s).",
                                 "*A* - Wildcard limit.",
                                 "*.ZIP - No file(s).",
                             }));
    EXPECT_EQ(dir.Read("OUT.RSP"), "-KAVR1F6D.PKT\r\n");
}

// One file is refused and one is sent, so both outcomes are checked. The requests are added
// through cfg because the fixture's Request() takes no password.
TEST_F(WriteResponseTest, PasswordsReachNeitherLogNorPacketNorList) {
    ReqInfo* req = cfg.AddRequest("SECRET.ZIP", "HUSH");
    req->status = Matched;
    Candidate("C:\\F\\SECRET.ZIP", req, BadPassword);
    ReqInfo* other = cfg.AddRequest("OPEN.ZIP", "MUMBLE");
    other->status = Matched;
    Candidate("C:\\F\\OPEN.ZIP", other, Okay);
    ASSERT_EQ(WriteResponse(cfg.get()), 1);
    for (const std::string& out :
         {dir.Read("KAVR1F6D.PKT"), dir.Read("OUT.RSP"), dir.Read("KAVRO.LOG")}) {
        EXPECT_EQ(out.find("HUSH"), std::string::npos);
        EXPECT_EQ(out.find("MUMBLE"), std::string::npos);
    }
}

TEST_F(WriteResponseTest, EarlierLinesOfTheResponseListStay) {
    dir.Write("OUT.RSP", "=C:\\MAILER.LST\r\n");
    Candidate("C:\\F\\A.ZIP", Request("A.ZIP", Matched), Okay);
    ASSERT_EQ(WriteResponse(cfg.get()), 1);
    EXPECT_EQ(dir.Read("OUT.RSP"), "=C:\\MAILER.LST\r\n+C:\\F\\A.ZIP\r\n-KAVR1F6D.PKT\r\n");
}

// Zone 0 drops the packet and its "-" line, but the list still names the file, the log is
// unchanged and the result is still 1.
TEST_F(WriteResponseTest, RequesterZoneZeroGivesNoPacket) {
    cfg->reqAddr = {0, 100, 200, 0};
    Request("NONE.ZIP", NoFiles);
    Candidate("C:\\F\\A.ZIP", Request("A.ZIP", Matched), Okay);
    ASSERT_EQ(WriteResponse(cfg.get()), 1);
    EXPECT_TRUE(Packets().empty());
    EXPECT_EQ(dir.Read("OUT.RSP"), "+C:\\F\\A.ZIP\r\n");
    EXPECT_EQ(LogMessages(),
              (std::vector<std::string>{"NONE.ZIP - No file(s).", "C:\\F\\A.ZIP - Okay."}));
}

// One run: the clock's value, the files present beforehand, and the packet name expected. The name
// takes the low 16 bits of the clock as four hex digits, so 0x10001B3F gives 1B3F; after FFFF the
// search goes on at 0000.
struct TakenCase {
    std::int64_t now;
    std::vector<std::string> taken;
    std::string packet;
};

// A packet already waiting for the mailer is never replaced: the next free
// name is taken.
TEST_F(WriteResponseTest, TakenPacketNameStepsToTheNextFreeOne) {
    const TakenCase cases[] = {
        {0x10001B3F, {}, "KAVR1B3F.PKT"},
        {0x10001B3F, {"KAVR1B3F.PKT"}, "KAVR1B40.PKT"},
        {0x10001B3F, {"KAVR1B3F.PKT", "KAVR1B40.PKT"}, "KAVR1B41.PKT"},
        // Another case of the name is the same name to DOS.
        {0x10001B3F, {"kavr1b3f.pkt"}, "KAVR1B40.PKT"},
        {0x1000FFFF, {"KAVRFFFF.PKT"}, "KAVR0000.PKT"},
        {0x0000ABCD, {}, "KAVRABCD.PKT"},
    };
    for (const TakenCase& c : cases) {
        SCOPED_TRACE(c.packet);
        TempDir run;
        // The packet and OUT.RSP both go to the current directory, so a fresh one per case keeps
        // earlier packets from occupying names.
        ASSERT_EQ(chdir(run.root().c_str()), 0);
        for (const std::string& name : c.taken) run.Write(name, "earlier packet");
        fixedNow = c.now;
        // The record holds no requests or files here, and a packet is written all the same.
        ASSERT_EQ(WriteResponse(cfg.get()), 1);
        for (const std::string& name : c.taken) EXPECT_EQ(run.Read(name), "earlier packet");
        EXPECT_EQ(run.Read("OUT.RSP"), "-" + c.packet + "\r\n");
        EXPECT_EQ(ReadPacket(run, c.packet).message.subject, "File request results");
        // Leaves the directory before run goes out of scope at the end of the round.
        ASSERT_EQ(chdir(dir.root().c_str()), 0);
    }
}

TEST_F(WriteResponseTest, PacketThatCannotBeCreatedIsAWarning) {
    // The current directory is gone, so nothing can be created in it; the
    // response list lies elsewhere.
    ScopedEnv drive("KAVRO_DRIVE_Y", dir.root());
    dir.MakeDir("gone");
    // The directory has to be entered before it is removed; the process then stays in a directory
    // without a name, where no file can be created.
    ASSERT_EQ(chdir(dir.Path("gone").c_str()), 0);
    ASSERT_EQ(rmdir(dir.Path("gone").c_str()), 0);
    // Drive Y: is mapped by KAVRO_DRIVE_Y to the fixture's directory, so the list can be written
    // although the current directory is gone.
    cfg->rspListPath = "Y:\\OUT.RSP";
    cfg->badReqPath = "Y:\\NOSUCH.TXT";
    Request("NONE.ZIP", NoFiles);
    Candidate("C:\\F\\A.ZIP", Request("A.ZIP", Matched), Okay);
    ASSERT_EQ(WriteResponse(cfg.get()), 1);
    EXPECT_EQ(dir.Read("OUT.RSP"), "+C:\\F\\A.ZIP\r\n");
    // The warning comes before the outcomes, because creating the packet fails before they are
    // logged. A packet that fails while being written is reported after them.
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                                 "Warning: Unable to create reply packet file:",
                                 "         KAVR1F6D.PKT.",
                                 "NONE.ZIP - No file(s).",
                                 "C:\\F\\A.ZIP - Okay.",
                             }));
}

TEST_F(WriteResponseTest, ResponseListThatCannotBeOpenedFailsTheRun) {
    cfg->rspListPath = "NODIR\\OUT.RSP";
    Candidate("C:\\F\\A.ZIP", Request("A.ZIP", Matched), Okay);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int result = WriteResponse(cfg.get());
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("\n: No such file or directory\n"), std::string::npos) << err;
    EXPECT_TRUE(Packets().empty());
    // No outcome line for A.ZIP stands here: the run ends before any result is logged.
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                                 "Error: Unable to open/create response list file:",
                                 "       NODIR\\OUT.RSP.",
                             }));
}

// An absent path is reported with the same system error as a failed open, and the message shows
// "(null)" in its place.
TEST_F(WriteResponseTest, NoResponseListPathFailsLikeAnOpenFailure) {
    cfg->rspListPath.reset();
    ::testing::internal::CaptureStderr();
    const int result = WriteResponse(cfg.get());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    EXPECT_NE(err.find("\n: No such file or directory\n"), std::string::npos) << err;
    EXPECT_TRUE(Packets().empty());
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                                 "Error: Unable to open/create response list file:",
                                 "       (null).",
                             }));
}

TEST_F(WriteResponseTest, ResponseListOnAFullDiskFailsTheRun) {
    ScopedEnv drive("KAVRO_DRIVE_Z", "/dev");
    struct stat st;
    // /dev/full can be opened, but writes to it fail as on a full disk. That reaches the write
    // failure, not the open failure, and so the outcome line is logged before the error. Systems
    // without the device skip the test.
    if (stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full here";
    cfg->rspListPath = "Z:\\FULL";
    Candidate("C:\\F\\A.ZIP", Request("A.ZIP", Matched), Okay);
    EXPECT_EQ(WriteResponse(cfg.get()), 0);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                                 "C:\\F\\A.ZIP - Okay.",
                                 "Error: Unable to write response list file:",
                                 "       Z:\\FULL.",
                             }));
    // No list the mailer may act on names the packet: it is not left behind.
    EXPECT_FALSE(dir.Exists("KAVR1F6D.PKT"));
}

// A packet that could not be written whole (a full disk under the current
// directory) must not be named to the mailer: the failed write, wherever it
// falls, removes the packet and is reported; the list and the exit stand.
TEST_F(WriteResponseTest, PacketThatCannotBeWrittenIsRemovedAndNotListed) {
    cfg->badReqPath = "NOSUCH.TXT";
    ReqInfo* found = Request("A.ZIP", Matched);
    Candidate("C:\\F\\A.ZIP", found, Okay, "A file");
    ASSERT_EQ(WriteResponse(cfg.get()), 1);
    // An undisturbed run measures the packet. The clock stands still and the record stays the
    // same, so the later runs produce the same name and size.
    const std::size_t whole = dir.Read("KAVR1F6D.PKT").size();
    // Makes sure that the fault at 100 falls inside the packet.
    ASSERT_GT(whole, 100u);

    // The failure is placed at the start, in the middle and at the last byte, where all but one
    // byte has been accepted.
    for (const std::uint64_t good : {std::uint64_t{0}, std::uint64_t{100}, whole - 1}) {
        SCOPED_TRACE(good);
        TempDir run;
        ASSERT_EQ(chdir(run.root().c_str()), 0);
        EndLogging();
        // The log's name is relative, so it is started again after the change of directory to land
        // in run.
        StartLogging(std::string("KAVRO.LOG"), "x\n");
        InjectFault({"KAVR1F6D.PKT", good});
        const int result = WriteResponse(cfg.get());
        // Disarmed before the checks, so that a failing ASSERT cannot leave the fault active for
        // later tests.
        ClearFault();
        EndLogging();
        EXPECT_EQ(result, 1);
        // The "+" line stands without a "-" line, so the packet may be listed only once it is
        // known to be written whole.
        EXPECT_EQ(run.Read("OUT.RSP"), "+C:\\F\\A.ZIP\r\n");
        EXPECT_FALSE(run.Exists("KAVR1F6D.PKT"));
        std::vector<std::string> log;
        // LogMessages() reads from dir, but this log lies in run, so its filter is repeated here:
        // keep lines with two leading spaces and cut the first 12 characters.
        for (const std::string& line : SplitCrLf(run.Read("KAVRO.LOG"))) {
            if (line.rfind("  ", 0) == 0 && line.size() >= 12) log.push_back(line.substr(12));
        }
        EXPECT_EQ(log, (std::vector<std::string>{
                           "C:\\F\\A.ZIP - Okay.",
                           "Warning: Unable to write reply packet file:",
                           "         KAVR1F6D.PKT.",
                       }));
        ASSERT_EQ(chdir(dir.root().c_str()), 0);
    }
}

}  // namespace
}  // namespace kavro::testing
