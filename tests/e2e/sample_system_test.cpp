// The sample system: kavro-sample lays the repository's description out, and
// kavro answers the demo's three calls on it as the demo announces them.
// Descriptions with mistakes are refused with the line that holds them.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "harness.h"
#include "log_lines.h"
#include "packet_file.h"

namespace kavro::testing {

using namespace formats;
namespace {

// The tool gets its description and target folder as plain host paths in args. The environment
// list stays empty here, while Play has to pass KAVRO_DRIVE_C so that kavro can resolve its DOS
// paths.
ProcessResult RunKavroSample(const std::vector<std::string>& args, const std::string& cwd) {
    return RunProcess(KAVRO_SAMPLE_BINARY, args, cwd, {});
}

// One call as the demo plays it: the facts of the call and the request list.
struct Call {
    // Names the call in failure messages through SCOPED_TRACE; it is not passed to kavro.
    const char* title;
    std::string address;
    std::string speed;
    std::string kind;
    std::string sysop;
    // One entry is one line of the request file. A password follows the name after a space and an
    // exclamation mark, as in "POINT*.* !fido".
    std::vector<std::string> requests;
    // Compared as a whole vector, so the order counts as well as the names. The packet's "-" line
    // is left out because its name differs from run to run.
    std::vector<std::string> sent;      // the "+" lines of the response list
    std::vector<std::string> messages;  // the log's messages
};

const Call kDemoCalls[] = {
    {"PlainRequest",
     "2:250/1",
     "33600",
     "U",
     "Ann_Caller",
     {"FILES", "README.TXT", "KAVRO.ZIP"},
     {"+C:\\MAX\\NEW\\ALLFILES.ZIP", "+C:\\MAX\\NEW\\README.TXT", "+C:\\MAX\\NEW\\KAVRO.ZIP"},
     {"Requester: 2:250/1.0", "C:\\MAX\\NEW\\ALLFILES.ZIP - Okay.",
      "C:\\MAX\\NEW\\README.TXT - Okay.", "C:\\MAX\\NEW\\KAVRO.ZIP - Okay."}},
    {"WildcardsAndPasswords",
     "2:250/20.3",
     "33600",
     "S",
     "Bob_Point",
     {"UTIL*.ZIP", "POINT*.* !fido", "SYSTOOLS.ZIP !OpenSesame"},
     {"+C:\\MAX\\SYSOP\\SYSTOOLS.ZIP", "+C:\\MAX\\NODES\\POINTLST.ZIP",
      "+C:\\MAX\\UTIL\\UTILDISK.ZIP", "+C:\\MAX\\UTIL\\UTILMEM.ZIP",
      "+C:\\MAX\\UTIL\\UTILTERM.ZIP"},
     {"Requester: 2:250/20.3", "C:\\MAX\\SYSOP\\SYSTOOLS.ZIP - Okay.",
      "C:\\MAX\\NODES\\POINTLST.ZIP - Okay.", "C:\\MAX\\UTIL\\UTILDISK.ZIP - Okay.",
      "C:\\MAX\\UTIL\\UTILMEM.ZIP - Okay.", "C:\\MAX\\UTIL\\UTILTERM.ZIP - Okay."}},
    {"LimitAndPrivilege",
     "1:123/45",
     "2400",
     "U",
     "Carl_Caller",
     {"NODELIST.Z07", "NODEDIFF.A14", "KAVRO.ZIP", "SYSTOOLS.ZIP"},
     {"+C:\\MAX\\NODES\\NODELIST.Z07", "+C:\\MAX\\NODES\\NODEDIFF.A14"},
     {"Requester: 1:123/45.0", "SYSTOOLS.ZIP - Privelage.", "C:\\MAX\\NODES\\NODELIST.Z07 - Okay.",
      "C:\\MAX\\NODES\\NODEDIFF.A14 - Okay.", "C:\\MAX\\NEW\\KAVRO.ZIP - Time limit."}},
};

// The repository's sample, laid out in a scratch folder.
class SampleSystem : public ::testing::Test {
  protected:
    // Lays out a fresh drive for each test. A failed ASSERT here keeps the test body from running,
    // so no test works on a half-made system.
    void SetUp() override {
        const ProcessResult r = RunKavroSample({KAVRO_SAMPLE_DESCRIPTION, dir.root()}, dir.root());
        ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
        ASSERT_EQ(r.stderrText, "");
        // The tool prints the drive setting for the user to copy; Play passes the same value to
        // kavro.
        EXPECT_NE(r.stdoutText.find("KAVRO_DRIVE_C=" + dir.Path("C") + "\n"), std::string::npos)
            << r.stdoutText;
        // Play writes the request file here and also uses the folder as kavro's working directory,
        // so it must exist before the first call.
        dir.MakeDir("C/FD/WORK");
    }

    // Runs kavro in C:\FD\WORK as the demo does.
    ProcessResult Play(const Call& call) const {
        std::string requests;
        for (const std::string& line : call.requests) requests += line + "\r\n";
        // This host path and C:\FD\WORK\KAVRO.REQ on the command line are the same file, because
        // KAVRO_DRIVE_C points to the folder C. The write replaces the requests of an earlier
        // call.
        dir.Write("C/FD/WORK/KAVRO.REQ", requests);
        return RunKavroProcess(
            {"-R", "C:\\FD\\WORK\\KAVRO.REQ", "-T", "C:\\FD\\WORK\\KAVRO.RSP", "-A", call.address,
             "-B", call.speed, "-X", call.kind, "-O", call.sysop, "-C", "C:\\KAVRO\\KAVRO.CFG"},
            dir.Path("C/FD/WORK"), {{"KAVRO_DRIVE_C", dir.Path("C")}, {"FD", "C:\\FD"}});
    }

    TempDir dir;
};

TEST_F(SampleSystem, TheDemoCallsAreAnsweredAsAnnounced) {
    // The four hexadecimal digits vary between runs, so the packet's name is matched by its form
    // and not by its value.
    const std::regex packetLine("-KAVR[0-9A-F]{4}\\.PKT");
    for (const Call& call : kDemoCalls) {
        SCOPED_TRACE(call.title);
        // A run appends to an existing log. Emptying it first leaves the messages of this call
        // alone for the comparison below.
        dir.Write("C/KAVRO/KAVRO.LOG", "");
        const ProcessResult r = Play(call);
        EXPECT_EQ(r.exitStatus, 0) << r.stderrText;

        std::vector<std::string> lines = SplitCrLf(dir.Read("C/FD/WORK/KAVRO.RSP"));
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(std::regex_match(lines.back(), packetLine)) << lines.back();
        // The packet's line comes last and has been checked by its pattern; what remains must
        // equal the "+" lines exactly.
        lines.pop_back();
        EXPECT_EQ(lines, call.sent);
        EXPECT_EQ(LogMessages(dir.Read("C/KAVRO/KAVRO.LOG")), call.messages);
        // Without this a later call that wrote no response list could be judged by the list of the
        // call before it.
        std::remove(dir.Path("C/FD/WORK/KAVRO.RSP").c_str());
    }
}

// The third call shows the alternate address, the refusals and the append
// text in the reply.
TEST_F(SampleSystem, TheLimitedCallIsAnsweredFromTheZoneOneAddressWithTheAppendText) {
    const Call& call = kDemoCalls[2];
    ASSERT_EQ(Play(call).exitStatus, 0);
    const std::vector<std::string> lines = SplitCrLf(dir.Read("C/FD/WORK/KAVRO.RSP"));
    ASSERT_FALSE(lines.empty());
    Packet packet;
    std::string error;
    // The "-" line gives a bare file name, so dropping its first character and adding the work
    // folder gives the host path. For example, "-KAVR01AF.PKT" becomes C/FD/WORK/KAVR01AF.PKT.
    ASSERT_TRUE(ReadPacketFile(dir.Path("C/FD/WORK/" + lines.back().substr(1)), packet, error))
        << error;
    // INTL names the destination first and the origin second: the caller 1:123/45, then the
    // address that answers in the caller's zone.
    EXPECT_EQ(packet.message.controlLines.front(), "INTL 1:123/45 1:104/57");
    const std::vector<std::string>& text = packet.message.textLines;
    // Compares whole lines, so the padding counts too: the remark starts after 15 columns, which
    // is 12 characters and 3 spaces for SYSTOOLS.ZIP, or 9 and 6 for KAVRO.ZIP.
    const auto has = [&text](const std::string& line) {
        return std::find(text.begin(), text.end(), line) != text.end();
    };
    EXPECT_TRUE(has("SYSTOOLS.ZIP   [ Insufficient security ].")) << packet.message.text;
    EXPECT_TRUE(has("NODELIST.Z07   The FidoNet nodelist, day 344.")) << packet.message.text;
    EXPECT_TRUE(has("KAVRO.ZIP      [ Time limit exceeded ].")) << packet.message.text;
    EXPECT_TRUE(has("Some of your requests could not be answered.")) << packet.message.text;
}

TEST_F(SampleSystem, FilesKeepTheirSizesAndDates) {
    struct stat st {};
    ASSERT_EQ(stat(dir.Path("C/MAX/NEW/README.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 2310);
    // The expected time is fixed in UTC, so the result must not depend on the time zone of the
    // machine that runs the test.
    EXPECT_EQ(st.st_mtime, 752241600);  // 1993-11-02 12:00 UTC
    ASSERT_EQ(stat(dir.Path("C/MAX/NODES/NODELIST.Z07").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 150 * 1024);
    // Indexed, but not on the disk.
    EXPECT_FALSE(dir.Exists("C/MAX/NEW/OLDNEWS.TXT"));
}

TEST_F(SampleSystem, AFolderThatHoldsADriveAlreadyIsLeftAlone) {
    // SetUp has already laid the sample out in this folder, so this second run with the same
    // arguments finds C in place.
    const ProcessResult r = RunKavroSample({KAVRO_SAMPLE_DESCRIPTION, dir.root()}, dir.root());
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.stderrText, "kavro-sample: " + dir.Path("C") +
                                " already exists; remove it or name another folder\n");
}

TEST(SampleDescription, MistakesAreRefusedWithTheirLine) {
    const std::string head = "mailer C:\\FD\\\naddress 2:250/10\nconfig C:\\KAVRO.CFG\n";
    struct Case {
        std::string text;
        // The part of the message behind the program's name and the description's path, which the
        // loop puts in front.
        std::string error;
    };
    // Several cases lie just past a limit: a name of 16 bytes for a field of 12, or 42 bytes for
    // one of 41. The first case has no "mailer" line either, yet the unknown statement is what
    // gets reported. The last case has no line number, since a missing statement belongs to no
    // line.
    const Case cases[] = {
        {"adress 2:250/10\n", "line 1: unknown statement \"adress\""},
        {head + "address 2:250\n", "line 4: address \"2:250\" is not zone:net/node[.point]"},
        {head + "limit files 300\n",
         "line 4: a file limit must be a number from 0 to 255, not \"300\""},
        {head + "file A.ZIP 10 1993-01-01\n", "line 4: \"file\" before any \"area\" line"},
        {head + "area D:\\MAX\\ NORMAL\n", "line 4: \"D:\\MAX\\\" is not a path on drive C:"},
        {head + "area C:\\MAX NORMAL\n", "line 4: directory \"C:\\MAX\" must end with a backslash"},
        {head + "area C:\\MAX\\ WIZARD\n", "line 4: unknown privilege \"WIZARD\""},
        {head + "area C:\\MAX\\ NORMAL\nfile VERYLONGNAME.ZIP 10 1993-01-01\n",
         "line 5: index name of 12 bytes cannot hold \"VERYLONGNAME.ZIP\""},
        {head + "area C:\\MAX\\ NORMAL\nfile A.ZIP 10 1993-02-30\n",
         "line 5: there is no day \"1993-02-30\""},
        {head + "area C:\\MAX\\ NORMAL\nfile A.ZIP 10K 93-02-03\n",
         "line 5: date \"93-02-03\" is not YYYY-MM-DD"},
        // The barricade file reads no numbers: 7 would give SYSOP there.
        {head + "area C:\\MAX\\ NORMAL\nbarricade C:\\MAX\\B.BAR\nbar PW 7\n",
         "line 6: unknown privilege \"7\""},
        {head + "| text\n", "line 4: a \"|\" line belongs right behind an \"append\" line"},
        {head + "alias plain FILES C:\\FILES.ZIP\n",
         "line 4: no \"aliases plain\" line names the list"},
        {head + "password " + std::string(42, 'N') + " PW\n",
         "line 4: REQUEST.FD field of 41 bytes cannot hold \"" + std::string(42, 'N') + "\""},
        {head + "set index C:\\MAX\\X.IDX\n",
         "line 4: configuration keyword \"index\" is not log, badfreq, describe, barricade, priv "
         "or secpriv"},
        {head + "onefile now\n", "line 4: unexpected \"now\""},
        {"address 2:250/10\nconfig C:\\KAVRO.CFG\n", "no \"mailer\" line"},
    };
    TempDir dir;
    const std::string description = dir.Path("BAD.TXT");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dir.Write("BAD.TXT", c.text);
        const ProcessResult r = RunKavroSample({description, dir.Path("OUT")}, dir.root());
        EXPECT_EQ(r.exitStatus, 1);
        // The whole error output is compared, so a description yields exactly one message, even
        // when it holds more than one mistake.
        EXPECT_EQ(r.stderrText, "kavro-sample: " + description + ", " + c.error + "\n");
        // A refused description must not create even the target folder. This also means that the
        // next case starts without one.
        EXPECT_FALSE(dir.Exists("OUT"));
    }
}

TEST(SampleDescription, UsageAndMissingFiles) {
    TempDir dir;
    const ProcessResult usage = RunKavroSample({"only-one"}, dir.root());
    // A wrong command line ends with status 2, whereas a description that is missing or refused
    // ends with 1.
    EXPECT_EQ(usage.exitStatus, 2);
    EXPECT_NE(usage.stderrText.find("usage: kavro-sample DESCRIPTION FOLDER"), std::string::npos);

    const ProcessResult missing =
        RunKavroSample({dir.Path("NONE.TXT"), dir.Path("OUT")}, dir.root());
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.stderrText, "kavro-sample: cannot open " + dir.Path("NONE.TXT") + "\n");
}

}  // namespace
}  // namespace kavro::testing
