// Tests of the reply packet reader on hand-built packets: a good one decodes
// field by field, damaged ones fail with the offset where reading failed.
#include "packet_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kavro::testing {

using namespace formats;
namespace {

// Builds reply packets as byte strings and checks what DecodePacket makes of them: the fields of a
// good packet, or an error that ends in the offset where reading failed. PacketBytes holds the
// parts with good defaults; a test changes a part, Bytes() joins them, and the methods ending in
// At compute where the variable parts begin, so expected offsets follow the data. Numbers are laid
// down low byte first through Le16. The last tests leave decoding aside for a missing file and for
// the two forms of the year field.
std::string Le16(std::uint16_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// A packet laid out byte by byte, so a test can break any part of it.
struct PacketBytes {
    std::uint16_t packetType = 2;
    std::uint16_t messageType = 2;
    // 19 characters and the NUL fill the field. The NUL is part of this value, not added by
    // Bytes(), so a test can leave it out.
    std::string date = std::string("15 Dec 93  14:03:27") + '\0';  // 20 bytes
    std::string toName = "Joe Sysop";
    std::string fromName = "KAVRO 1.00.0";
    std::string subject = "File request results";
    // Byte 1 opens a control line and CR ends a line. A control line starting with a letter from A
    // to F would need a split literal, since \x01 would take that letter in as a hex digit.
    std::string text =
        "\x01INTL 2:250/1 2:250/10\r\x01MSGID: 2:250/10 1a2b3c4d\r"
        "\x01PID: KAVRO 1.00.0\r\x01TOPT 7\rHello\r\rBye\r";
    // A zero word stands where another message would have its type. It is built by count because a
    // literal of zeros would give an empty string.
    std::string end = std::string(2, '\0');

    std::string Header() const {
        std::string h;
        // The month counts from 0, so 11 goes with the December in date.
        for (std::uint16_t v : {10, 1, 93, 11, 15, 14, 3, 27, 0}) h += Le16(v);  // 0..17
        h += Le16(packetType);                                                   // 18
        h += Le16(250) + Le16(251);                                              // 20, 22
        h += "\x11\x22";                                                         // 24, 25
        h += "PASSWORD";                                                         // 26
        h += Le16(2) + Le16(3) + Le16(9);                                        // 34..39
        // The length is given because the literal begins with a NUL and would otherwise come out
        // empty.
        h += std::string("\x00\x01", 2);                                         // 40
        h += "\x33\x44";                                                         // 42, 43
        h += std::string("\x01\x00", 2);                                         // 44
        h += Le16(2) + Le16(3) + Le16(0) + Le16(7);                              // 46..53
        h += "\x01\x02\x03\x04";                                                 // 54
        return h;
    }

    // Seven words and the 20-byte date make 34 bytes. After the 58 of the header, the date starts
    // at 72 and the to-name at 92.
    std::string MessageFixed() const {
        return Le16(messageType) + Le16(10) + Le16(1) + Le16(250) + Le16(251) + Le16(1) + Le16(0) +
               date;
    }

    // Each later offset adds the length of the part before it and 1 for its NUL. With the defaults
    // the to-name is at 92, the from-name at 92 + 9 + 1 = 102, the subject at 102 + 12 + 1 = 115
    // and the text at 115 + 20 + 1 = 136.
    std::size_t ToAt() const { return kPacketHeaderSize + kMessageHeaderSize; }
    std::size_t FromAt() const { return ToAt() + toName.size() + 1; }
    std::size_t SubjectAt() const { return FromAt() + fromName.size() + 1; }
    std::size_t TextAt() const { return SubjectAt() + subject.size() + 1; }
    std::size_t EndAt() const { return TextAt() + text.size() + 1; }

    std::string Bytes() const {
        return Header() + MessageFixed() + toName + '\0' + fromName + '\0' + subject + '\0' + text +
               '\0' + end;
    }
};

TEST(PacketReaderTest, GoodPacketDecodes) {
    const PacketBytes p;
    const std::string bytes = p.Bytes();
    // Checks the builder first: with a wrong layout the field checks below would say nothing about
    // the reader.
    ASSERT_EQ(p.Header().size(), kPacketHeaderSize);
    ASSERT_EQ(p.MessageFixed().size(), kMessageHeaderSize);

    Packet pkt;
    std::string error;
    ASSERT_TRUE(DecodePacket(bytes, pkt, error)) << error;

    const PacketHeader& h = pkt.header;
    EXPECT_EQ(h.origNode, 10);
    EXPECT_EQ(h.destNode, 1);
    EXPECT_EQ(h.year, 93);
    EXPECT_EQ(h.month, 11);
    EXPECT_EQ(h.day, 15);
    EXPECT_EQ(h.hour, 14);
    EXPECT_EQ(h.minute, 3);
    EXPECT_EQ(h.second, 27);
    EXPECT_EQ(h.baud, 0);
    EXPECT_EQ(h.packetType, 2);
    EXPECT_EQ(h.origNet, 250);
    EXPECT_EQ(h.destNet, 251);
    EXPECT_EQ(h.productCodeLow, 0x11);
    EXPECT_EQ(h.majorRevision, 0x22);
    EXPECT_EQ(std::string(h.password.begin(), h.password.end()), "PASSWORD");
    EXPECT_EQ(h.qmOrigZone, 2);
    EXPECT_EQ(h.qmDestZone, 3);
    EXPECT_EQ(h.auxNet, 9);
    // Bytes 40 and 41 are 00 01, and the reader takes them low byte first like the other words.
    // The copy therefore decodes as 0x0100 where the capability word at 44 gives 0x0001.
    EXPECT_EQ(h.capabilityCopy, 0x0100);
    EXPECT_EQ(h.productCodeHigh, 0x33);
    EXPECT_EQ(h.minorRevision, 0x44);
    EXPECT_EQ(h.capabilityWord, 0x0001);
    EXPECT_EQ(h.origZone, 2);
    EXPECT_EQ(h.destZone, 3);
    EXPECT_EQ(h.origPoint, 0);
    EXPECT_EQ(h.destPoint, 7);
    EXPECT_EQ(h.productData, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));

    const PackedMessage& m = pkt.message;
    EXPECT_EQ(m.type, 2);
    EXPECT_EQ(m.origNode, 10);
    EXPECT_EQ(m.destNode, 1);
    EXPECT_EQ(m.origNet, 250);
    EXPECT_EQ(m.destNet, 251);
    EXPECT_EQ(m.attribute, 1);
    EXPECT_EQ(m.cost, 0);
    EXPECT_EQ(m.dateTime, "15 Dec 93  14:03:27");
    EXPECT_EQ(m.toName, "Joe Sysop");
    EXPECT_EQ(m.fromName, "KAVRO 1.00.0");
    EXPECT_EQ(m.subject, "File request results");
    EXPECT_EQ(m.text, p.text);
    // Control lines come out without their byte 1 and CR, and the empty line between Hello and Bye
    // is kept among the text lines.
    EXPECT_EQ(m.controlLines,
              (std::vector<std::string>{"INTL 2:250/1 2:250/10", "MSGID: 2:250/10 1a2b3c4d",
                                        "PID: KAVRO 1.00.0", "TOPT 7"}));
    EXPECT_EQ(m.textLines, (std::vector<std::string>{"Hello", "", "Bye"}));
    EXPECT_EQ(pkt.raw, bytes);
}

TEST(PacketReaderTest, TextSplitsIntoControlAndTextLines) {
    struct Case {
        std::string text;
        std::vector<std::string> control;
        std::vector<std::string> lines;
    };
    // CR ends a line and does not separate two: "\r" is one empty line, and nothing is added after
    // a final CR. Text left over without a CR still counts as a line.
    const Case cases[] = {
        {"", {}, {}},
        {"\r", {}, {""}},
        {"last piece without CR", {}, {"last piece without CR"}},
        {"\x01\r", {""}, {}},
        {"a\r\x01LATE\rb", {"LATE"}, {"a", "b"}},  // a control line anywhere is one
        {"a\r\nb\r", {}, {"a", "\nb"}},            // a stray LF stays visible
        {" \x01NOT\r", {}, {" \x01NOT"}},          // only a leading byte 1 counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PacketBytes p;
        p.text = c.text;
        Packet pkt;
        std::string error;
        ASSERT_TRUE(DecodePacket(p.Bytes(), pkt, error)) << error;
        EXPECT_EQ(pkt.message.controlLines, c.control);
        EXPECT_EQ(pkt.message.textLines, c.lines);
    }
}

std::string At(const std::string& what, std::size_t offset) {
    return what + " at offset " + std::to_string(offset);
}

// Every shorter packet fails, naming the part it broke off in.
TEST(PacketReaderTest, CutAtEveryLength) {
    const PacketBytes p;
    const std::string bytes = p.Bytes();
    for (std::size_t len = 0; len < bytes.size(); ++len) {
        std::string expected;
        // In the fixed headers the offset is where the bytes ran out; in a string it is where the
        // string starts. A cut at 95 gives "to-name not terminated at offset 92".
        if (len < p.ToAt()) {
            expected = At("packet cut short", len);
        } else if (len < p.FromAt()) {
            expected = At("to-name not terminated", p.ToAt());
        } else if (len < p.SubjectAt()) {
            expected = At("from-name not terminated", p.FromAt());
        } else if (len < p.TextAt()) {
            expected = At("subject not terminated", p.SubjectAt());
        } else if (len < p.EndAt()) {
            expected = At("message text not terminated", p.TextAt());
        } else {
            // Two lengths arrive here, with none or one of the two end bytes left, and both give
            // the same error.
            expected = At("missing end of packet", p.EndAt());
        }
        Packet pkt;
        std::string error;
        EXPECT_FALSE(DecodePacket(std::string_view(bytes).substr(0, len), pkt, error)) << len;
        EXPECT_EQ(error, expected) << "cut at " << len;
    }
}

TEST(PacketReaderTest, DamagedPartsNameTheirOffset) {
    const PacketBytes good;
    struct Case {
        const char* title;
        PacketBytes bytes;
        std::string expected;
    };
    std::vector<Case> cases;
    auto add = [&](const char* title, auto damage, std::string expected) {
        // Every case starts from a fresh good packet, so damage does not add up from one case to
        // the next.
        PacketBytes p;
        damage(p);
        cases.push_back({title, p, std::move(expected)});
    };
    add(
        "packet type 3", [](PacketBytes& p) { p.packetType = 3; },
        At("packet type is 3, not 2", 18));
    // 0x0200 is laid down as the bytes 00 02, a valid type written high byte first, and is read as
    // 512.
    add(
        "packet type bytes swapped", [](PacketBytes& p) { p.packetType = 0x0200; },
        At("packet type is 512, not 2", 18));
    // A zero type is also what ends a packet, so it is reported as a missing message and not as a
    // wrong type.
    add(
        "no message", [](PacketBytes& p) { p.messageType = 0; }, At("packet holds no message", 58));
    add(
        "message type 1", [](PacketBytes& p) { p.messageType = 1; },
        At("message type is 1, not 2", 58));
    add(
        "date fills its field", [](PacketBytes& p) { p.date = std::string(20, 'D'); },
        At("date not terminated", 72));
    add(
        "to-name of 36", [](PacketBytes& p) { p.toName = std::string(36, 'T'); },
        At("to-name longer than 35 characters", 92));
    // The offset can come from good, because a part that grows moves what follows it but not its
    // own start.
    add(
        "from-name of 36", [](PacketBytes& p) { p.fromName = std::string(36, 'F'); },
        At("from-name longer than 35 characters", good.FromAt()));
    add(
        "subject of 72", [](PacketBytes& p) { p.subject = std::string(72, 'S'); },
        At("subject longer than 71 characters", good.SubjectAt()));
    add(
        "second message instead of the end", [](PacketBytes& p) { p.end = Le16(2); },
        At("missing end of packet", good.EndAt()));
    // The end takes two bytes, so the first surplus byte is at EndAt() + 2.
    add(
        "one byte after the end", [](PacketBytes& p) { p.end += '\0'; },
        At("bytes after end of packet", good.EndAt() + 2));

    for (const Case& c : cases) {
        Packet pkt;
        std::string error;
        EXPECT_FALSE(DecodePacket(c.bytes.Bytes(), pkt, error)) << c.title;
        EXPECT_EQ(error, c.expected) << c.title;
    }
}

// Lengths of 35 and 71 are the upper limits; one character more is refused in
// DamagedPartsNameTheirOffset.
TEST(PacketReaderTest, LongestTextsFit) {
    PacketBytes p;
    p.toName = std::string(35, 'T');
    p.fromName = std::string(35, 'F');
    p.subject = std::string(71, 'S');
    Packet pkt;
    std::string error;
    ASSERT_TRUE(DecodePacket(p.Bytes(), pkt, error)) << error;
    EXPECT_EQ(pkt.message.toName, p.toName);
    EXPECT_EQ(pkt.message.subject, p.subject);
}

// Whatever one byte becomes, the reader decodes or fails with an offset.
TEST(PacketReaderTest, EveryByteChangedDecodesOrFailsCleanly) {
    const std::string good = PacketBytes{}.Bytes();
    for (std::size_t i = 0; i < good.size(); ++i) {
        // The values are the string terminator, the control line mark, the line end and a byte
        // with all bits set. Many changes still decode, for example a letter within a name, so
        // only the form of an error is checked.
        for (const char value : {'\0', '\x01', '\r', '\xFF'}) {
            std::string bytes = good;
            bytes[i] = value;
            Packet pkt;
            std::string error;
            if (!DecodePacket(bytes, pkt, error)) {
                EXPECT_NE(error.find(" at offset "), std::string::npos) << i << ": " << error;
            }
        }
    }
}

TEST(PacketReaderTest, MissingFileFails) {
    Packet pkt;
    std::string error;
    EXPECT_FALSE(ReadPacketFile("/nonexistent/KAVR0000.PKT", pkt, error));
    // No offset here, since no byte was read; the message names the path instead.
    EXPECT_EQ(error, "cannot open /nonexistent/KAVR0000.PKT");
}

// Packers write the full year; older ones wrote the years since 1900.
TEST(PacketReaderTest, PacketYearReadsBothFormsOfTheField) {
    // Fields below 1900 count from 1900, so 93 gives 1993 and 1899 gives 3799. From 1900 on the
    // field is the year itself, up to 65535.
    const struct {
        std::uint16_t field;
        int year;
    } cases[] = {{0, 1900},    {93, 1993},   {126, 2026},   {1899, 3799},
                 {1900, 1900}, {2026, 2026}, {65535, 65535}};
    for (const auto& c : cases) {
        PacketHeader h{};
        h.year = c.field;
        EXPECT_EQ(PacketYear(h), c.year) << c.field;
    }
}

}  // namespace
}  // namespace kavro::testing
