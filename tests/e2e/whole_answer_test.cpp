// The whole answer to one file request, run as the mailer runs kavro on a
// system with aliases, three file areas of rising privilege, a barricade
// file, file passwords, all three limits and an append file: every request
// meets a different outcome, and every output of the run is read in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "bbs.h"
#include "bbs_file_writers.h"
#include "log_lines.h"
#include "mailer.h"
#include "packet_file.h"
#include "request_fd_writer.h"
#include "request_list_writer.h"
#include "setup_fd_writer.h"

namespace kavro::testing {

using namespace formats;
namespace {

using Lines = std::vector<std::string>;

constexpr std::int64_t kFileTime = 740000000;
constexpr std::size_t kKb = 1024;

// Sizes against the limits of the setup file: at 2400 bits per second a
// minute carries 14 kilobytes, so 2 minutes end at 41 kilobytes.
constexpr std::uint8_t kFileLimit = 3;
constexpr std::uint16_t kKbyteLimit = 60;
constexpr std::uint16_t kTimeLimit = 2;
constexpr const char* kBaud = "2400";

const char* const kAppendText = "Files are listed in FILES.TXT;\r\nask for it by name.\r\n";

// Area n is element n: the area index lists area 0 first, the answer takes
// the highest area first.
std::vector<BbsArea> ThreeAreas() {
    return {
        {.dir = "C:\\BBS\\PUBLIC\\",
         .priv = 0,  // DISGRACE
         .files = {{"OLD.TXT", 300, kFileTime + 100, "Changed since"},
                   {"BIG.ZIP", 40 * kKb, kFileTime, "Too big"},
                   {"MID.ZIP", 15 * kKb + 1000, kFileTime, "Too slow"},
                   {"SMALL.TXT", 500, kFileTime, "A small text"},
                   {"READ1.DOC", 200, kFileTime, "Read one"},
                   {"READ2.DOC", 200, kFileTime, "Read two"}}},
        {.dir = "C:\\BBS\\MEMBERS\\",
         .priv = 6,  // EXTRA
         .files = {{"MEMBERS.ZIP", 20 * kKb + 1023, kFileTime, "Members only archive"},
                   {"MEMBER2.ZIP", 100, kFileTime, "Members only too"}},
         .barricadePath = "C:\\BBS\\MEMBERS.BAR",
         .barricadeText = BarricadeFileText({{"Member", "extra"}})},
        {.dir = "C:\\BBS\\SYSOP\\",
         .priv = 10,  // SYSOP
         .files = {{"SYSOP.ZIP", 100, kFileTime, "Sysop only"}}},
    };
}

// One request for each outcome, in the order the mailer received them.
std::string Requests() {
    return RequestListText({
        {"nodelist"},                                   // alias: sent
        {"GONE"},                                       // alias: the file is gone
        {"secretarchive", "shut"},                      // alias with a file password
        {"SYSOP.ZIP"},                                  // area of too high a level
        {"MEMBERS.ZIP", "member"},                      // barricade and file password
        {"MEMBER2.ZIP"},                                // barricaded area, no password
        {"OLD.TXT", std::nullopt, kFileTime},           // changed after the given time
        {"BIG.ZIP"},                                    // beyond the kilobytes
        {"MID.ZIP"},                                    // beyond the minutes
        {"SMALL.TXT", std::nullopt, -(kFileTime - 1)},  // changed after the given time
        {"*.DOC"},                                      // two files, one allowed
        {"NOSUCH.*"},                                   // nothing there
    });
}

// The system of these tests. Our address for zone 2 at net 250 comes from
// the third entry of the matching table: the first never takes effect, the
// second names another net.
void BuildSystem(MailerSystem& sys) {
    SetupFd& fd = *sys.setup;
    fd.aliasPath = "C:\\FD\\Alias.Lst";
    fd.badReqPath = "c:\\fd\\badreq.txt";
    fd.matchFlags = kSetupOneFilePerName;
    fd.fileLimit = kFileLimit;
    fd.kbyteLimit = kKbyteLimit;
    fd.timeLimit = kTimeLimit;
    fd.addresses = {{2, 250, 10, 0}, {2, 999, 99, 0}, {2, 251, 20, 3}};
    fd.matching = {{2, 0, 1}, {2, 300, 1}, {2, 250, 2}, {2, 0, 1}};

    sys.call.reqAddr = "2:250/1.7";
    sys.call.baud = kBaud;
    sys.call.sysopName = "Remote_Sysop";
    sys.SetBbs(ThreeAreas());
    sys.config.priv = "NORMAL";
    sys.config.barricade = true;
    sys.config.describe = true;

    sys.WriteFile("C:\\FD\\ALIAS.LST", AliasListText({{"NODELIST", "C:\\NODES\\NODELIST.ZIP"},
                                                      {"SECRETARCHIVE", "c:\\secret\\secret.zip"},
                                                      {"GONE", "C:\\NODES\\GONE.ZIP"},
                                                      {"UNUSED", "C:\\NODES\\UNUSED.ZIP"}}));
    sys.WriteFile("C:\\NODES\\NODELIST.ZIP", std::string(10 * kKb, 'N'));
    sys.WriteFile("C:\\SECRET\\SECRET.ZIP", std::string(100, 'S'));
    sys.WriteFile("C:\\NODES\\UNUSED.ZIP", std::string(100, 'U'));
    sys.WriteFile(sys.paths.security, RequestFdFile({{"SECRET.ZIP", "OPEN"},
                                                     {"MEMBERS.ZIP", "Member"},
                                                     {"BIG.ZIP", "NEVER", 0}}));
    sys.WriteFile("C:\\FD\\BADREQ.TXT", kAppendText);
    // The mailer's own line stays in front of the run's.
    sys.WriteFile(sys.paths.responseList, "=C:\\OUTBOUND\\MAIL.PKT\r\n");
}

const Lines kSentFiles = {"+C:\\NODES\\NODELIST.ZIP", "+C:\\BBS\\MEMBERS\\MEMBERS.ZIP",
                          "+C:\\BBS\\PUBLIC\\SMALL.TXT"};

// The per-request lines of the log: requests that failed, then every file.
// The limits count in list order: NODELIST.ZIP and MEMBERS.ZIP make 30 KB;
// BIG.ZIP would make 70 KB, MID.ZIP 45 KB or 3 minutes; SMALL.TXT (0 KB) is
// the third file and READ1.DOC would be the fourth.
const Lines kResultLines = {
    "*.DOC - Match limit.",
    "NOSUCH.* - No file(s).",
    "C:\\NODES\\NODELIST.ZIP - Okay.",
    "C:\\SECRET\\SECRET.ZIP - Password.",
    "C:\\NODES\\GONE.ZIP - Missing.",
    "SYSOP.ZIP - Privelage.",
    "C:\\BBS\\MEMBERS\\MEMBERS.ZIP - Okay.",
    "MEMBER2.ZIP - Privelage.",
    "C:\\BBS\\PUBLIC\\OLD.TXT - No update.",
    "C:\\BBS\\PUBLIC\\BIG.ZIP - KByte limit.",
    "C:\\BBS\\PUBLIC\\MID.ZIP - Time limit.",
    "C:\\BBS\\PUBLIC\\SMALL.TXT - Okay.",
    "C:\\BBS\\PUBLIC\\READ1.DOC - File limit.",
};

const std::string kRule(60, '=');

// The message text behind the control lines; every line ends with CR.
const std::string kReport =
    "File           Description or [ Result ]\r" + kRule + "\r" +
    "*.DOC          [ Wildcard match limit exceeded ].\r"
    "NOSUCH.*       [ No file(s) ].\r"
    "NODELIST.ZIP   Ok.\r"
    "SECRETARCHIVE   [ Incorrect password ].\r"
    "GONE.ZIP       [ Missing ].\r"
    "SYSOP.ZIP      [ Insufficient security ].\r"
    "MEMBERS.ZIP    Members only archive.\r"
    "MEMBER2.ZIP    [ Insufficient security ].\r"
    "OLD.TXT        [ No Newer/Older file(s) ].\r"
    "BIG.ZIP        [ Byte limit exceeded ].\r"
    "MID.ZIP        [ Time limit exceeded ].\r"
    "SMALL.TXT      A small text.\r"
    "READ1.DOC      [ File limit exceeded ].\r" +
    kRule + "\r\r" + "Files are listed in FILES.TXT;\rask for it by name.\r" + kRule + "\r\r" +
    "This message created automatically by the\rKAVRO.\r\r" + kRule + "\r";

// ---- Reading the packet ----------------------------------------------------------

std::string PacketName(std::uint32_t number) {
    char name[16];
    std::snprintf(name, sizeof name, "KAVR%04X.PKT", number & 0xFFFFu);
    return name;
}

// The calendar time between from and to whose local time the packet header
// holds: the one clock reading of the run.
std::optional<std::int64_t> RunTime(const PacketHeader& h, std::time_t from, std::time_t to) {
    for (std::time_t t = from; t <= to; ++t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        if (tm.tm_year + 1900 == h.year && tm.tm_mon == h.month && tm.tm_mday == h.day &&
            tm.tm_hour == h.hour && tm.tm_min == h.minute && tm.tm_sec == h.second) {
            return t;
        }
    }
    return std::nullopt;
}

std::string MessageDate(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%d %b %y  %X", &tm);
    return text;
}

// The message serial: the CRC-32 register over the 178-byte message header
// block, started at all ones and not inverted at the end.
std::uint32_t MessageSerial(const PackedMessage& m) {
    std::string block(178, '\0');
    const auto put16 = [&block](std::size_t at, std::uint16_t v) {
        block[at] = static_cast<char>(v & 0xFF);
        block[at + 1] = static_cast<char>(v >> 8);
    };
    put16(0, m.type);
    put16(2, m.origNode);
    put16(4, m.destNode);
    put16(6, m.origNet);
    put16(8, m.destNet);
    put16(10, m.attribute);
    put16(12, m.cost);
    block.replace(14, m.dateTime.size(), m.dateTime);
    block.replace(34, m.toName.size(), m.toName);
    block.replace(70, m.fromName.size(), m.fromName);
    block.replace(106, m.subject.size(), m.subject);
    std::uint32_t reg = 0xFFFFFFFFu;
    for (const char c : block) {
        reg ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) reg = (reg >> 1) ^ ((reg & 1u) != 0 ? 0xEDB88320u : 0u);
    }
    return reg;
}

std::string Hex8(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", v);
    return text;
}

struct PacketCase {
    Address our;  // as the matching table picks it
    Address req;
    std::string toName;
    std::set<std::string> taken;  // packet files there before the run, in any case
};

// Reads the packet the run named in the response list and checks every
// field against the case, the report against kReport, and the trailer.
void ExpectPacket(const MailerSystem& sys, const MailerResult& r, const PacketCase& c,
                  std::time_t before, std::time_t after) {
    const Lines rsp = r.ResponseLines();
    ASSERT_FALSE(rsp.empty());
    ASSERT_TRUE(std::regex_match(rsp.back(), std::regex("-KAVR[0-9A-F]{4}\\.PKT"))) << rsp.back();
    const std::string name = rsp.back().substr(1);

    Packet p;
    std::string error;
    ASSERT_TRUE(ReadPacketFile(sys.HostPath(sys.paths.workDir + "\\" + name), p, error)) << error;

    // The name comes from the run's one clock reading, stepped past the
    // names that were taken.
    const PacketHeader& h = p.header;
    const std::optional<std::int64_t> t = RunTime(h, before, after);
    ASSERT_TRUE(t) << "header time " << h.hour << ":" << h.minute << ":" << h.second;
    std::set<std::string> takenDos;
    for (std::string taken : c.taken) {
        std::transform(taken.begin(), taken.end(), taken.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        takenDos.insert(taken);
    }
    std::uint32_t number = static_cast<std::uint32_t>(*t) & 0xFFFFu;
    while (takenDos.count(PacketName(number)) != 0) ++number;
    EXPECT_EQ(name, PacketName(number));
    std::set<std::string> expectedFiles = c.taken;
    expectedFiles.insert({"KAVRO.RSP", name});
    EXPECT_EQ(std::set<std::string>(r.workFiles.begin(), r.workFiles.end()), expectedFiles);

    EXPECT_EQ(h.origNode, c.our.node);
    EXPECT_EQ(h.destNode, c.req.node);
    EXPECT_EQ(h.baud, 0);
    EXPECT_EQ(h.packetType, 2);
    EXPECT_EQ(h.origNet, c.our.net);
    EXPECT_EQ(h.destNet, c.req.net);
    EXPECT_EQ(h.productCodeLow, 0);
    EXPECT_EQ(h.majorRevision, 0);
    EXPECT_EQ(h.password, (std::array<std::uint8_t, 8>{}));
    EXPECT_EQ(h.qmOrigZone, c.our.zone);
    EXPECT_EQ(h.qmDestZone, c.req.zone);
    EXPECT_EQ(h.auxNet, 0);
    EXPECT_EQ(h.capabilityCopy, 0x0100);
    EXPECT_EQ(h.productCodeHigh, 0);
    EXPECT_EQ(h.minorRevision, 0);
    EXPECT_EQ(h.capabilityWord, 0x0001);
    EXPECT_EQ(h.origZone, c.our.zone);
    EXPECT_EQ(h.destZone, c.req.zone);
    EXPECT_EQ(h.origPoint, c.our.point);
    EXPECT_EQ(h.destPoint, c.req.point);
    EXPECT_EQ(h.productData, (std::array<std::uint8_t, 4>{}));

    const PackedMessage& m = p.message;
    EXPECT_EQ(m.type, 2);
    EXPECT_EQ(m.origNode, c.our.node);
    EXPECT_EQ(m.destNode, c.req.node);
    EXPECT_EQ(m.origNet, c.our.net);
    EXPECT_EQ(m.destNet, c.req.net);
    EXPECT_EQ(m.attribute, 1);
    EXPECT_EQ(m.cost, 0);
    EXPECT_EQ(m.dateTime, MessageDate(static_cast<std::time_t>(*t)));
    EXPECT_EQ(m.toName, c.toName);
    EXPECT_EQ(m.fromName, "KAVRO 1.00.0");
    EXPECT_EQ(m.subject, "File request results");

    const auto addr = [](const Address& a) {
        return std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
    };
    Lines control = {"INTL " + addr(c.req) + " " + addr(c.our)};
    const std::string ourId =
        c.our.point != 0 ? addr(c.our) + "." + std::to_string(c.our.point) : addr(c.our);
    control.push_back("MSGID: " + ourId + " " + Hex8(MessageSerial(m)));
    control.push_back("PID: KAVRO 1.00.0");
    if (c.our.point != 0) control.push_back("FMPT " + std::to_string(c.our.point));
    if (c.req.point != 0) control.push_back("TOPT " + std::to_string(c.req.point));
    EXPECT_EQ(m.controlLines, control);

    std::string text;
    for (const std::string& line : control) text += "\x01" + line + "\r";
    EXPECT_EQ(m.text, text + kReport);

    // The last report line's CR, then the end of the message and of the
    // packet: exactly three zero bytes.
    const std::size_t size = kPacketHeaderSize + kMessageHeaderSize + m.toName.size() + 1 +
                             m.fromName.size() + 1 + m.subject.size() + 1 + m.text.size() + 3;
    EXPECT_EQ(p.raw.size(), size);
    ASSERT_GE(p.raw.size(), 4u);
    EXPECT_EQ(p.raw.substr(p.raw.size() - 4), std::string("\r\0\0\0", 4));
}

// ---- The runs ----------------------------------------------------------------------

TEST(WholeAnswer, EveryOutputOfOneRun) {
    MailerSystem sys;
    BuildSystem(sys);
    const std::time_t before = std::time(nullptr);
    const MailerResult r = sys.Run(Requests());
    const std::time_t after = std::time(nullptr);

    ASSERT_EQ(r.exitStatus, 0) << r.console;
    EXPECT_TRUE(r.requestListGone);

    // The mailer's line, the files to send in list order, then the packet.
    const Lines rsp = r.ResponseLines();
    ASSERT_EQ(rsp.size(), 5u) << r.responseList;
    Lines expected = {"=C:\\OUTBOUND\\MAIL.PKT"};
    expected.insert(expected.end(), kSentFiles.begin(), kSentFiles.end());
    expected.push_back(rsp.back());
    EXPECT_EQ(r.responseList, JoinLines(expected, LineEnd::CrLf));

    // The log: the run's start, the requester, then one line a request and a
    // file; nothing went wrong on the way, so no warning.
    const std::vector<LogLine> log = r.LogLines();
    ASSERT_GE(log.size(), 2u) << r.log;
    EXPECT_EQ(log[0].text, "");
    EXPECT_EQ(log[1].text.substr(0, 12), "----------  ");
    Lines messages = {"Requester: 2:250/1.7"};
    messages.insert(messages.end(), kResultLines.begin(), kResultLines.end());
    EXPECT_EQ(r.LogMessages(), messages) << r.log;
    EXPECT_EQ(log.size(), 2 + messages.size());
    // Only the requester reaches the console.
    ASSERT_NE(r.console.find("Requester:"), std::string::npos) << r.console;
    EXPECT_EQ(r.console.substr(r.console.find("Requester:")), "Requester: 2:250/1.7\n");

    ExpectPacket(sys, r, {{2, 251, 20, 3}, {2, 250, 1, 7}, "Remote Sysop", {}}, before, after);
}

TEST(WholeAnswer, ATakenPacketNameIsNeverOverwritten) {
    MailerSystem sys;
    BuildSystem(sys);
    // No matching entry for zone 1: our main address; no points, no operator.
    sys.call.reqAddr = "1:234/5";
    sys.call.sysopName.clear();

    // Every name the run can pick from its clock reading in the next seconds;
    // every other one written in lower case, which names the same DOS file.
    const std::time_t before = std::time(nullptr);
    std::map<std::string, std::string> taken;
    for (std::time_t t = before; t < before + 4; ++t) {
        std::string name = PacketName(static_cast<std::uint32_t>(t));
        if (t % 2 != 0) {
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        }
        taken[name] = "waiting for the mailer " + name + std::string("\0\x01\r\n", 4);
        sys.dir().Write(DriveCRel(sys.paths.workDir) + "/" + name, taken[name]);
    }
    const MailerResult r = sys.Run(Requests());
    const std::time_t after = std::time(nullptr);

    ASSERT_EQ(r.exitStatus, 0) << r.console;
    std::set<std::string> names;
    for (const auto& [name, bytes] : taken) {
        names.insert(name);
        EXPECT_EQ(sys.dir().Read(DriveCRel(sys.paths.workDir) + "/" + name), bytes) << name;
    }
    const Lines rsp = r.ResponseLines();
    ASSERT_EQ(rsp.size(), 5u) << r.responseList;
    EXPECT_EQ(Lines(rsp.begin() + 1, rsp.end() - 1), kSentFiles);
    ExpectPacket(sys, r, {{2, 250, 10, 0}, {1, 234, 5, 0}, "SysOp", names}, before, after);
}

TEST(WholeAnswer, RequesterWithoutAddressGetsNoPacket) {
    MailerSystem sys;
    BuildSystem(sys);
    sys.call.reqAddr.clear();
    // Without a packet the append file is never opened: no warning for it.
    std::filesystem::remove(sys.HostPath("C:\\FD\\BADREQ.TXT"));
    const MailerResult r = sys.Run(Requests());

    EXPECT_EQ(r.exitStatus, 0) << r.console;
    const Lines rsp = r.ResponseLines();
    ASSERT_EQ(rsp.size(), 4u) << r.responseList;
    EXPECT_EQ(Lines(rsp.begin() + 1, rsp.end()), kSentFiles);
    EXPECT_EQ(r.workFiles, Lines{"KAVRO.RSP"});
    Lines messages = {"Requester: 0:0/0.0"};
    messages.insert(messages.end(), kResultLines.begin(), kResultLines.end());
    EXPECT_EQ(r.LogMessages(), messages) << r.log;
}

}  // namespace
}  // namespace kavro::testing
