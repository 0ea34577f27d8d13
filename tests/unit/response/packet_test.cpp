// The reply packet, byte for byte: packet header, message header, the packed
// texts, the control lines and the end of the packet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "response/packet.h"
#include "response/response.h"
#include "response_fixture.h"

namespace kavro::testing {

using namespace formats;
namespace {

const std::string kRule(60, '=');

// Takes ints so that bytes above 127, such as 0xC9, can be listed without a narrowing error; the
// cast keeps the low eight bits. Zeros are appended like other values, so the result may hold NULs
// and has to be compared by its full length.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// The 178-byte message header block as the serial sees it.
std::uint32_t ExpectedSerial(const Address& from, const Address& to, const std::string& date,
                             const std::string& toName) {
    // Zero filling leaves each text NUL-padded to its fixed width: date 20 bytes at 14, to-name 36
    // at 34, from-name 36 at 70, subject 72 at 106, which ends at 178. The packet itself stores
    // these texts packed, each ending at its NUL, so the serial cannot be taken from the packet's
    // bytes.
    std::string block(178, '\0');
    // Low byte first: 250 is stored as FA 00 and 65534 as FE FF.
    auto put16 = [&](std::size_t at, unsigned v) {
        block[at] = static_cast<char>(v & 0xFF);
        block[at + 1] = static_cast<char>(v >> 8);
    };
    // Both nodes come before both nets. Zones and points have no place in the block, so two
    // messages that differ only there get the same serial. Offset 12, the cost, stays zero.
    put16(0, 2);
    put16(2, from.node);
    put16(4, to.node);
    put16(6, from.net);
    put16(8, to.net);
    put16(10, 1);
    block.replace(14, date.size(), date);
    // Each replace swaps in as many bytes as it takes out, which keeps the block at 178 bytes. The
    // name passed in must already be in its final form, with blanks for underscores and cut to 35
    // characters, or the serial differs.
    block.replace(34, toName.size(), toName);
    block.replace(70, 12, "KAVRO 1.00.0");
    block.replace(106, 20, "File request results");
    // The CRC starts from all ones and is used as it comes, without the final complement of the
    // standard CRC-32.
    return UpdBlkCrc32(178, block.data(), 0xFFFFFFFFu);
}

// Leading zeros are kept and letters are lower case: 0x1F becomes "0000001f".
std::string Hex8(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08" PRIx32, v);
    return text;
}

using PacketTest = ResponseTest;

TEST_F(PacketTest, WholePacketOf1993WithPoints) {
    // The order is zone, net, node, point, so this is 2:250/10.3. Both points are nonzero here,
    // which brings in the FMPT and TOPT lines.
    cfg->ourAddr = {2, 250, 10, 3};
    cfg->reqAddr = {1, 100, 200, 7};
    cfg->sysopName = "Joe_User";
    ASSERT_EQ(WriteResponse(cfg.get()), 1);

    // Strings with NULs inside are built with explicit lengths, since a plain literal would end at
    // the first one: 9 + 13 + 21 = 43 for the three names. The byte 1 stands in a literal of its
    // own because a hex escape takes in every hex digit after it, and "\x01FMPT" would swallow the
    // F.
    const std::string expected =
        // Packet header.
        Bytes({10,   0,    200, 0,  // origin node, destination node
               0xC9, 0x07, 11,  0, 15, 0, 14, 0,
               30,   0,    5,   0,                // 1993 (0x07C9), December (11), 15, 14:30:05
               0,    0,    2,   0,                // baud, packet type 2
               250,  0,    100, 0,                // origin net, destination net
               0,    0,                           // product code low, major revision
               0,    0,    0,   0, 0,  0, 0,  0,  // password
               2,    0,    1,   0,                // origin zone, destination zone
               0,    0,                           // auxiliary net
               0x00, 0x01,                        // capability word, swapped
               0,    0,                           // product code high, minor revision
               0x01, 0x00,                        // capability word: 2+
               2,    0,    1,   0,                // origin zone, destination zone
               3,    0,    7,   0,                // origin point, destination point
               0,    0,    0,   0}) +             // product data
        // Message header: type, nodes, nets, attribute private, cost, date.
        Bytes({2, 0, 10, 0, 200, 0, 250, 0, 100, 0, 1, 0, 0, 0}) +
        std::string("15 Dec 93  14:30:05\0", 20) +
        std::string("Joe User\0KAVRO 1.00.0\0File request results\0", 43) +
        // Control lines.
        "\x01"
        "INTL 1:100/200 2:250/10\r"
        "\x01"
        "MSGID: 2:250/10.3 6f3dfd71\r"
        "\x01"
        "PID: KAVRO 1.00.0\r"
        "\x01"
        "FMPT 3\r"
        "\x01"
        "TOPT 7\r" +
        // The report of a run without requests.
        "File           Description or [ Result ]\r" + kRule + "\r" + kRule + "\r\r" +
        "This message created automatically by the\rKAVRO.\r\r" + kRule + "\r" +
        // End of the message, end of the packet.
        std::string("\0\0\0", 3);

    // The digits are the low 16 bits of the time: 14:30:05 on 15 December 1993 is 755965805, and
    // modulo 65536 that leaves 8045, or 1F6D.
    ASSERT_EQ(Packets(), std::vector<std::string>{"KAVR1F6D.PKT"});
    EXPECT_EQ(dir.Read("KAVR1F6D.PKT"), expected);
    EXPECT_EQ(dir.Read("OUT.RSP"), "-KAVR1F6D.PKT\r\n");
}

TEST_F(PacketTest, RunIn2005StoresTheFullYearAndTwoDigitText) {
    // The time has to be set before the response is written, as the packet's name, both dates and
    // the serial follow from it.
    fixedNow = k2005;
    ASSERT_EQ(WriteResponse(cfg.get()), 1);
    ASSERT_EQ(Packets(), std::vector<std::string>{"KAVR0C26.PKT"});
    const Packet p = OnePacket();
    EXPECT_EQ(p.header.year, 2005);
    // Months count from 0 in the packet header, so March is 2, while the message's date text
    // spells the month out.
    EXPECT_EQ(p.header.month, 2);
    EXPECT_EQ(p.header.day, 7);
    EXPECT_EQ(p.header.hour, 8);
    EXPECT_EQ(p.header.minute, 9);
    EXPECT_EQ(p.header.second, 10);
    EXPECT_EQ(p.message.dateTime, "07 Mar 05  08:09:10");
    EXPECT_EQ(p.message.toName, "SysOp");
    EXPECT_EQ(p.message.controlLines,
              (std::vector<std::string>{"INTL 1:100/200 2:250/10", "MSGID: 2:250/10 2be24527",
                                        "PID: KAVRO 1.00.0"}));
}

struct ToNameCase {
    // Absent and empty differ: without a name the message goes to "SysOp", but an empty name stays
    // empty.
    std::optional<std::string> sysop;
    std::string toName;
};

TEST_F(PacketTest, ToNameAndTheSerialOverIt) {
    // The last name has 39 characters and loses its final four, since the 36-byte field holds 35
    // and a NUL. The name of exactly 35 passes whole.
    const ToNameCase cases[] = {
        {"Joe_User", "Joe User"},
        {"__A_B_", "  A B "},
        {std::nullopt, "SysOp"},
        {"", ""},
        {std::string(35, 'x'), std::string(35, 'x')},
        {"Abcdefghij_Klmnopqrst_Uvwxyz_0123456789", "Abcdefghij Klmnopqrst Uvwxyz 012345"},
    };
    for (const ToNameCase& c : cases) {
        SCOPED_TRACE(c.sysop.value_or("(absent)"));
        // The time is the same for each case, and so is the packet's name. A directory per case
        // keeps one case from reading the packet of another.
        TempDir run;
        ASSERT_EQ(chdir(run.root().c_str()), 0);
        cfg->sysopName = c.sysop;
        ASSERT_EQ(WriteResponse(cfg.get()), 1);
        const Packet p = ReadPacket(run, "KAVR1F6D.PKT");
        EXPECT_EQ(p.message.toName, c.toName);
        EXPECT_EQ(p.message.fromName, "KAVRO 1.00.0");
        EXPECT_EQ(p.message.subject, "File request results");
        const std::string serial =
            Hex8(ExpectedSerial(cfg->ourAddr, cfg->reqAddr, "15 Dec 93  14:30:05", c.toName));
        // Stops the test before the index below could run past the end of a short list.
        ASSERT_GE(p.message.controlLines.size(), 2u);
        EXPECT_EQ(p.message.controlLines[1], "MSGID: 2:250/10 " + serial);
        ASSERT_EQ(chdir(dir.root().c_str()), 0);
    }
}

struct ControlCase {
    Address from, to;
    std::vector<std::string> lines;  // SERIAL stands for the message serial
};

// INTL names the destination first and never shows points. The origin's point appears in MSGID and
// FMPT, the destination's in TOPT, and a point of 0 leaves its part out.
TEST_F(PacketTest, ControlLinesByPoints) {
    const ControlCase cases[] = {
        {{2, 250, 10, 0},
         {1, 100, 200, 0},
         {"INTL 1:100/200 2:250/10", "MSGID: 2:250/10 SERIAL", "PID: KAVRO 1.00.0"}},
        {{2, 250, 10, 3},
         {1, 100, 200, 0},
         {"INTL 1:100/200 2:250/10", "MSGID: 2:250/10.3 SERIAL", "PID: KAVRO 1.00.0", "FMPT 3"}},
        // Equal zones still get their INTL line.
        {{2, 250, 10, 0},
         {2, 100, 200, 7},
         {"INTL 2:100/200 2:250/10", "MSGID: 2:250/10 SERIAL", "PID: KAVRO 1.00.0", "TOPT 7"}},
        {{65535, 65535, 65535, 65535},
         {65535, 65534, 65533, 65532},
         {"INTL 65535:65534/65533 65535:65535/65535", "MSGID: 65535:65535/65535.65535 SERIAL",
          "PID: KAVRO 1.00.0", "FMPT 65535", "TOPT 65532"}},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.lines[1]);
        TempDir run;
        ASSERT_EQ(chdir(run.root().c_str()), 0);
        cfg->ourAddr = c.from;
        cfg->reqAddr = c.to;
        ASSERT_EQ(WriteResponse(cfg.get()), 1);
        const Packet p = ReadPacket(run, "KAVR1F6D.PKT");
        std::vector<std::string> lines = c.lines;
        // The serial depends on the addresses of the case, so it is filled in here, in a copy of
        // the lines. The date and "SysOp" must match the fixture's time and its absent operator
        // name.
        lines[1].replace(lines[1].find("SERIAL"), 6,
                         Hex8(ExpectedSerial(c.from, c.to, "15 Dec 93  14:30:05", "SysOp")));
        EXPECT_EQ(p.message.controlLines, lines);
        // The addresses in both headers.
        EXPECT_EQ(p.header.origNode, c.from.node);
        EXPECT_EQ(p.header.destNode, c.to.node);
        EXPECT_EQ(p.header.origNet, c.from.net);
        EXPECT_EQ(p.header.destNet, c.to.net);
        EXPECT_EQ(p.header.origZone, c.from.zone);
        EXPECT_EQ(p.header.destZone, c.to.zone);
        // The header holds the zones twice, and both pairs must agree. The case with 65535 shows
        // that these fields keep the full unsigned 16-bit range.
        EXPECT_EQ(p.header.qmOrigZone, c.from.zone);
        EXPECT_EQ(p.header.qmDestZone, c.to.zone);
        EXPECT_EQ(p.header.origPoint, c.from.point);
        EXPECT_EQ(p.header.destPoint, c.to.point);
        EXPECT_EQ(p.message.origNode, c.from.node);
        EXPECT_EQ(p.message.destNode, c.to.node);
        EXPECT_EQ(p.message.origNet, c.from.net);
        EXPECT_EQ(p.message.destNet, c.to.net);
        ASSERT_EQ(chdir(dir.root().c_str()), 0);
    }
}

TEST_F(PacketTest, EndsWithTheLastCrAndThreeZeroBytes) {
    ReqInfo* req = Request("*.GIF", NoFiles);
    Candidate("C:\\FILES\\A.ZIP", req, Okay);
    ASSERT_EQ(WriteResponse(cfg.get()), 1);
    const std::string bytes = dir.Read("KAVR1F6D.PKT");
    // With fewer than four bytes the subtraction below would wrap around and substr would throw.
    ASSERT_GE(bytes.size(), 4u);
    // The CR closes the last rule, the first zero ends the message text, and the other two end the
    // packet.
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\r\0\0\0", 4));
    EXPECT_EQ(OnePacket().message.textLines.back(), std::string(60, '='));
}

struct DateCase {
    std::int64_t now;
    int year, month, day, hour, minute, second;
    const char* text;
    const char* packetName;  // the low 16 bits of the time
};

// The time stays 64 bits wide up to the packet's fields: past 2038-01-19
// 03:14:07 UTC a 32-bit time would turn to 1901.
TEST_F(PacketTest, DatesPastTheEndOf32BitTime) {
    // The first two rows lie one second apart on either side of the 32-bit limit, and the low 16
    // bits go from FFFF to 0000. The third is the day after 28 February 2100, which is no leap
    // year; its text shows only "00", so the century can be checked in the header alone.
    const DateCase cases[] = {
        {0x7FFFFFFF, 2038, 0, 19, 3, 14, 7, "19 Jan 38  03:14:07", "KAVRFFFF.PKT"},
        {0x80000000, 2038, 0, 19, 3, 14, 8, "19 Jan 38  03:14:08", "KAVR0000.PKT"},
        {4107542400, 2100, 2, 1, 0, 0, 0, "01 Mar 00  00:00:00", "KAVR1F80.PKT"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.text);
        TempDir run;
        ASSERT_EQ(chdir(run.root().c_str()), 0);
        fixedNow = c.now;
        ASSERT_EQ(WriteResponse(cfg.get()), 1);
        const Packet p = ReadPacket(run, c.packetName);
        EXPECT_EQ(p.header.year, c.year);
        EXPECT_EQ(p.header.month, c.month);
        EXPECT_EQ(p.header.day, c.day);
        EXPECT_EQ(p.header.hour, c.hour);
        EXPECT_EQ(p.header.minute, c.minute);
        EXPECT_EQ(p.header.second, c.second);
        EXPECT_EQ(p.message.dateTime, c.text);
        ASSERT_EQ(chdir(dir.root().c_str()), 0);
    }
}

// Writing the packet leaves the Config as it was: the to-name is derived.
TEST_F(PacketTest, ToNameLeavesTheOperatorNameAlone) {
    cfg->sysopName = "Joe_User";
    // The name is derived through a const reference. StripUnderscores works in place, so running
    // it on the stored name itself would change "Joe_User" for later readers.
    const Config& fixed = *cfg.get();
    EXPECT_EQ(ToNameText(fixed), "Joe User");
    EXPECT_EQ(*cfg->sysopName, "Joe_User");
}

// Text from files and from the caller never starts a control line: only the
// packet's own control lines hold the byte 1.
TEST_F(PacketTest, NamesAndDescriptionsCarryNoControlBytes) {
    ReqInfo* none = Request("\x01INTL 9:9/9 2:250/10", NoFiles);
    (void)none;
    ReqInfo* found = Request("A.ZIP", Matched);
    // The byte 1 right after a line feed is the risky spot, as the text behind it would then look
    // like a control line of its own.
    Candidate("C:\\F\\A.ZIP", found, Okay, "Text\n\x01INTL 9:9/9 2:250/10\nmore\x1b[1m\x7f\x84");
    Candidate("C:\\F\\B\x01\x02.ZIP", found, Missing);
    ASSERT_EQ(WriteResponse(cfg.get()), 1);
    const Packet p = OnePacket();
    EXPECT_EQ(p.message.controlLines,
              (std::vector<std::string>{
                  "INTL 1:100/200 2:250/10",
                  "MSGID: 2:250/10 " + Hex8(ExpectedSerial(cfg->ourAddr, cfg->reqAddr,
                                                           "15 Dec 93  14:30:05", "SysOp")),
                  "PID: KAVRO 1.00.0"}));
    // One each for INTL, MSGID and PID; a fourth would have come from a name or a description.
    EXPECT_EQ(std::count(p.message.text.begin(), p.message.text.end(), '\x01'), 3);
    const std::string report = Report();
    EXPECT_NE(report.find(" INTL 9:9/9 2:250/10   [ No file(s) ].\r"), std::string::npos) << report;
    // Line feeds and the code page byte 0x84 stay, while 1, ESC and DEL each become a blank.
    EXPECT_NE(report.find("A.ZIP          Text\n INTL 9:9/9 2:250/10\nmore [1m \x84.\r"),
              std::string::npos)
        << report;
    // One blank replaces each byte, so the name keeps its length of 7 and the padding still puts
    // the result at column 15, counted from 0.
    EXPECT_NE(report.find("B  .ZIP        [ Missing ].\r"), std::string::npos) << report;
}

}  // namespace
}  // namespace kavro::testing
