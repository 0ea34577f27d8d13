// The packet viewer kavro-pkt, run as a sysop runs it: on the reply packet of
// a real kavro run, and on that packet damaged in every way the decoder
// names, where it must refuse with the offset and never crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "harness.h"
#include "mailer.h"
#include "request_list_writer.h"

namespace kavro::testing {

using namespace formats;
namespace {

ProcessResult RunKavroPkt(const std::vector<std::string>& args, const std::string& cwd) {
    return RunProcess(KAVRO_PKT_BINARY, args, cwd, {});
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// A reply packet from a real run: one file sent, one request that found
// nothing, a requester on a point, our own address on a point.
class KavroPkt : public ::testing::Test {
  protected:
    KavroPkt() {
        sys.setup->addresses = {{2, 250, 10, 4}};
        sys.setup->aliasPath = "C:\\FD\\ALIAS.LST";
        sys.WriteFile("C:\\FD\\ALIAS.LST", AliasListText({{"FILES", "C:\\BBS\\ALLFILES.TXT"}}));
        sys.WriteFile("C:\\BBS\\ALLFILES.TXT", std::string(100, 'F'));
        sys.call.reqAddr = "2:250/1.7";
        sys.call.sysopName = "Joe_Sysop";
        const MailerResult r = sys.Run(RequestListText({{"FILES"}, {"NOSUCH.ZIP"}}));
        const std::vector<std::string> lines = r.ResponseLines();
        if (r.exitStatus == 0 && !lines.empty() && lines.back().size() > 1) {
            packetName = lines.back().substr(1);
            packet = sys.ReadFile(sys.paths.workDir + "\\" + packetName);
        }
    }

    std::string WorkFolder() const { return sys.HostPath(sys.paths.workDir); }

    // Writes bytes as a packet file in the work folder and returns its name.
    std::string WritePacket(const std::string& name, const std::string& bytes) const {
        sys.WriteFile(sys.paths.workDir + "\\" + name, bytes);
        return name;
    }

    // Where the message text begins: behind the headers and the three texts.
    std::size_t TextOffset() const {
        return 58 + 34 + std::string("Joe Sysop").size() + 1 + std::string("KAVRO 1.00.0").size() +
               1 + std::string("File request results").size() + 1;
    }

    MailerSystem sys;
    std::string packetName;
    std::string packet;
};

TEST_F(KavroPkt, ShowsTheHeaderAndTheMessageAsAPersonReadsIt) {
    ASSERT_FALSE(packet.empty()) << "the run wrote no packet";
    const ProcessResult r = RunKavroPkt({packetName}, WorkFolder());
    EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
    EXPECT_EQ(r.stderrText, "");

    // Lines that hold the time of the run or the serial are patterns.
    const std::string date = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}";
    const std::vector<std::string> expected = {
        "==> " + packetName + " <==",
        "Packet:  type 2\\+ from 2:250/10\\.4 to 2:250/1\\.7, made " + date + ", no password",
        "",
        "From:    KAVRO 1\\.00\\.0 \\(250/10\\)",
        "To:      Joe Sysop \\(250/1\\)",
        "Subject: File request results",
        "Date:    [0-9]{2} [A-Z][a-z]{2} [0-9]{2}  [0-9]{2}:[0-9]{2}:[0-9]{2}",
        "Flags:   Private",
        "---",
        "\\^AINTL 2:250/1 2:250/10",
        "\\^AMSGID: 2:250/10\\.4 [0-9a-f]{8}",
        "\\^APID: KAVRO 1\\.00\\.0",
        "\\^AFMPT 4",
        "\\^ATOPT 7",
        "File           Description or \\[ Result \\]",
        "={60}",
        "NOSUCH\\.ZIP     \\[ No file\\(s\\) \\]\\.",
        "ALLFILES\\.TXT   Ok\\.",
        "={60}",
        "",
        "This message created automatically by the",
        "KAVRO\\.",
        "",
        "={60}",
        "---",
    };
    const std::vector<std::string> lines = Lines(r.stdoutText);
    ASSERT_EQ(lines.size(), expected.size()) << r.stdoutText;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(expected[i])))
            << "line " << i << ": " << lines[i];
    }
}

TEST_F(KavroPkt, ControlBytesInTheTextAreMadeVisible) {
    ASSERT_FALSE(packet.empty());
    // A LF, an ESC and a DEL put into the first text line ("File ...").
    std::string bytes = packet;
    const std::size_t file = bytes.find("File   ", TextOffset());
    ASSERT_NE(file, std::string::npos);
    bytes.replace(file, 3, "\n\x1b\x7f");
    const ProcessResult r = RunKavroPkt({WritePacket("CONTROL.PKT", bytes)}, WorkFolder());
    EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
    EXPECT_NE(r.stdoutText.find("\n^J^[^?e           Description or [ Result ]\n"),
              std::string::npos)
        << r.stdoutText;
}

// Fields KAVRO always writes the same way, changed as other packers set them.
TEST_F(KavroPkt, OtherHeadersAndFlagsAreShown) {
    ASSERT_FALSE(packet.empty());
    struct Case {
        const char* name;
        std::size_t offset;
        std::string bytes;
        std::string line;
    };
    const Case cases[] = {
        // Without the capability word only the old zone fields count: no points.
        {"TYPE2.PKT", 44, std::string(2, '\0'), "Packet:  type 2 from 2:250/10 to 2:250/1, made "},
        {"PASSWORD.PKT", 26, "SECRET", ", password \"SECRET\"\n"},
        {"FLAGS.PKT", 58 + 10, std::string("\x81\x01", 2), "Flags:   Private, Kill/sent, Local"},
        // The year field: the full year as KAVRO writes it, and the years
        // since 1900 that older packers wrote.
        {"FULLYEAR.PKT", 4, std::string("\xEA\x07\x0B\x00\x0F\x00", 6), ", made 2026-12-15 "},
        {"OLDYEAR.PKT", 4, std::string("\x5D\x00\x0B\x00\x0F\x00", 6), ", made 1993-12-15 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = packet;
        bytes.replace(c.offset, c.bytes.size(), c.bytes);
        const ProcessResult r = RunKavroPkt({WritePacket(c.name, bytes)}, WorkFolder());
        EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
        EXPECT_NE(r.stdoutText.find(c.line), std::string::npos) << r.stdoutText;
    }
}

// Each damage is refused with the decoder's reason and the offset where
// reading failed; nothing reaches standard output.
TEST_F(KavroPkt, DamagedPacketsAreRefusedWithTheOffset) {
    ASSERT_FALSE(packet.empty());
    const std::size_t size = packet.size();
    const std::size_t textEnd = size - 3;  // the NUL behind the message text
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    };
    const auto with = [this](std::size_t offset, std::string_view replacement) {
        std::string bytes = packet;
        bytes.replace(offset, replacement.size(), replacement);
        return bytes;
    };
    const std::vector<Case> cases = {
        {"EMPTY.PKT", "", "packet cut short at offset 0"},
        {"HALFHEAD.PKT", packet.substr(0, 30), "packet cut short at offset 30"},
        {"NOMSG.PKT", packet.substr(0, 58), "packet cut short at offset 58"},
        {"SHORTMSG.PKT", packet.substr(0, 80), "packet cut short at offset 80"},
        {"TYPE3.PKT", with(18, std::string("\x03\x00", 2)), "packet type is 3, not 2 at offset 18"},
        {"MSGTYPE.PKT", with(58, std::string("\x07\x00", 2)),
         "message type is 7, not 2 at offset 58"},
        {"NOMESSAGE.PKT", packet.substr(0, 58) + std::string(2, '\0'),
         "packet holds no message at offset 58"},
        {"NOTEXTEND.PKT", packet.substr(0, textEnd),
         "message text not terminated at offset " + std::to_string(TextOffset())},
        {"NOPKTEND.PKT", packet.substr(0, size - 2),
         "missing end of packet at offset " + std::to_string(size - 2)},
        {"HALFEND.PKT", packet.substr(0, size - 1),
         "missing end of packet at offset " + std::to_string(size - 2)},
        {"TRAILING.PKT", packet + "junk",
         "bytes after end of packet at offset " + std::to_string(size)},
        {"LONGNAME.PKT", with(92, std::string(40, 'X')),
         "to-name longer than 35 characters at offset 92"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult r = RunKavroPkt({WritePacket(c.name, c.bytes)}, WorkFolder());
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.stderrText, std::string("kavro-pkt: ") + c.name + ": " + c.error + "\n");
        EXPECT_EQ(r.stdoutText, "");
    }
}

TEST_F(KavroPkt, EveryShorterPieceOfAPacketIsRefused) {
    ASSERT_FALSE(packet.empty());
    std::vector<std::string> names;
    for (std::size_t length = 0; length < packet.size(); ++length) {
        names.push_back(
            WritePacket("CUT" + std::to_string(length) + ".PKT", packet.substr(0, length)));
    }
    const ProcessResult r = RunKavroPkt(names, WorkFolder());
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.stdoutText, "");
    const std::vector<std::string> errors = Lines(r.stderrText);
    ASSERT_EQ(errors.size(), names.size()) << r.stderrText;
    const std::regex refused("kavro-pkt: CUT[0-9]+\\.PKT: [a-z -]+ at offset [0-9]+");
    for (const std::string& line : errors) EXPECT_TRUE(std::regex_match(line, refused)) << line;
}

// Replies of every shape a run can give decode, and their odd parts show.
TEST(KavroPktReplies, EveryShapeOfReplyIsShown) {
    struct Case {
        const char* title;
        std::optional<std::string> sysop;  // option O; absent: not passed
        std::string description;           // of the one file in the BBS
        std::string expectedLine;          // a line kavro-pkt must show
    };
    const std::string longLine(600, 'L');
    const Case cases[] = {
        {"NoOperator", std::nullopt, "Plain", "To:      SysOp (250/1)"},
        {"EmptyOperator", "", "Plain", "To:       (250/1)"},
        {"LongOperator", std::string(40, 'x'), "Plain",
         "To:      " + std::string(35, 'x') + " (250/1)"},
        // Control bytes of a description reach the reply as blanks: no text
        // from the BBS's files may start a control line of the message.
        {"ControlBytesInADescription", "Joe", "Tab\there, \x1b escape",
         "A.ZIP          Tab here,   escape."},
        {"LongAppendLine", "Joe", "Plain", longLine},  // read in pieces, sent whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        MailerSystem sys;
        sys.call.sysopName.clear();
        if (c.sysop) sys.extraArgs = {"-O", *c.sysop};
        sys.config.describe = true;
        BbsArea area;
        area.dir = "C:\\BBS\\";
        area.files = {{"A.ZIP", 10, 0, c.description}};
        sys.SetBbs({area});
        sys.setup->badReqPath = "C:\\FD\\BADREQ.TXT";
        sys.WriteFile("C:\\FD\\BADREQ.TXT", longLine + "\r\n");
        const MailerResult run = sys.Run(RequestListText({{"A.ZIP"}, {"NONE.ZIP"}}));
        ASSERT_EQ(run.exitStatus, 0) << run.console;
        const std::string name = run.ResponseLines().back().substr(1);

        const ProcessResult r = RunKavroPkt({name}, sys.HostPath(sys.paths.workDir));
        EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
        const std::vector<std::string> lines = Lines(r.stdoutText);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.expectedLine), lines.end())
            << r.stdoutText;
    }
}

TEST_F(KavroPkt, GoodAndBadFilesInOneRun) {
    ASSERT_FALSE(packet.empty());
    sys.dir().MakeDir(DriveCRel(sys.paths.workDir + "\\FOLDER.PKT"));
    const ProcessResult r = RunKavroPkt(
        {"NOSUCH.PKT", packetName, WritePacket("BAD.PKT", "x"), "FOLDER.PKT", packetName},
        WorkFolder());
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.stderrText,
              "kavro-pkt: NOSUCH.PKT: No such file or directory\n"
              "kavro-pkt: BAD.PKT: packet cut short at offset 1\n"
              "kavro-pkt: FOLDER.PKT: Is a directory\n");
    // Both good packets are shown, a blank line between them.
    const std::string heading = "==> " + packetName + " <==\n";
    const std::size_t first = r.stdoutText.find(heading);
    ASSERT_EQ(first, 0u) << r.stdoutText;
    const std::size_t second = r.stdoutText.find("\n\n" + heading);
    ASSERT_NE(second, std::string::npos) << r.stdoutText;
    EXPECT_EQ(r.stdoutText.substr(second + 2), r.stdoutText.substr(0, second + 1));
}

TEST(KavroPktUsage, ExitStatusTwoOnAUsageError) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        int status;
        bool usageOnStdout;
    };
    const Case cases[] = {
        {{}, 2, false},    {{"-x", "A.PKT"}, 2, false}, {{"--help"}, 0, true},
        {{"-h"}, 0, true}, {{"--", "-h"}, 1, false},  // a file named -h, which is missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ProcessResult r = RunKavroPkt(c.args, dir.root());
        EXPECT_EQ(r.exitStatus, c.status);
        const std::string& usageStream = c.usageOnStdout ? r.stdoutText : r.stderrText;
        if (c.status != 1) {
            EXPECT_NE(usageStream.find("usage: kavro-pkt PACKET..."), std::string::npos);
        }
    }
}

// A call of 65534 long names that are not there makes a reply of about 18
// MB: the viewer shows what kavro wrote, whatever its size.
TEST(KavroPktSize, ShowsTheLargestRepliesKavroWrites) {
    MailerSystem sys;
    sys.config.extraLines.push_back("resultlines 0");  // every line in the reply
    constexpr int kRequests = 65534;
    std::string list;
    for (int i = 0; i < kRequests; ++i) {
        std::string name = "N" + std::to_string(i) + "_";
        name.resize(250, 'X');
        list += name + "\r\n";
    }
    const MailerResult run = sys.Run(list);
    ASSERT_EQ(run.exitStatus, 0) << run.console;
    const std::vector<std::string> response = run.ResponseLines();
    ASSERT_FALSE(response.empty());
    const std::string name = response.back().substr(1);
    const std::string host = sys.HostPath(sys.paths.workDir + "\\" + name);
    ASSERT_GT(std::filesystem::file_size(host), std::uintmax_t{16} << 20);

    const ProcessResult r =
        RunProcess(KAVRO_PKT_BINARY, {name}, sys.HostPath(sys.paths.workDir), {});
    EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
    EXPECT_EQ(r.stderrText, "");
    const std::vector<std::string> lines = Lines(r.stdoutText);
    const auto found = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("   [ No file(s) ].") != std::string::npos;
    });
    EXPECT_EQ(found, kRequests);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "---");
}

}  // namespace
}  // namespace kavro::testing
