// The reply packet: a FidoNet type 2 packet (with the type 2+ header
// fields) that holds one private netmail message to the requester.
#include "response/packet.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "platform/le_bytes.h"
#include "response/response.h"

namespace kavro {

namespace {

// Builds the FidoNet packet that carries the reply message and hands it out in pieces.
// CreatePacket finds a free name, trying up to kPacketNames of them, one for each 16-bit number.
// WritePacketStart then writes the headers, texts and control lines, and leaves the message text
// open, so the report can be appended to the same stream before WritePacketEnd closes text and
// packet. The message block is built in memory first, because its checksum becomes the serial in
// the MSGID line.
constexpr std::uint32_t kPacketNames = 65536;

// Copies a text and its NUL into a zero-filled field of the block.
void PutText(MessageBlock& block, PacketText field, std::string_view text) {
    // A text that does not fit loses its end, so the NUL stays inside the field: with a width of
    // 36, a text of 40 bytes keeps its first 35.
    const std::size_t n = text.size() < field.width ? text.size() : field.width - 1;
    std::memcpy(block.data() + field.offset, text.data(), n);
    block[field.offset + n] = 0;
}

std::string FromName() {
    return std::string(kProgramName) + " " + kVersion;
}

}  // namespace

char* StripUnderscores(char* text) {
    if (text == nullptr) return text;
    for (char* p = text; *p != '\0'; ++p) {
        if (*p == '_') *p = ' ';
    }
    return text;
}

std::string PacketName(std::uint16_t number) {
    char name[16];
    std::snprintf(name, sizeof name, "KAVR%04X.PKT", static_cast<unsigned>(number));
    return name;
}

CreatedPacket CreatePacket(std::uint16_t number, const std::optional<std::string>& dir,
                           HostFiles* files) {
    for (std::uint32_t step = 0; step < kPacketNames; ++step) {
        std::string name = PacketName(static_cast<std::uint16_t>(number + step));
        errno = 0;
        File file = OpenFile(files, dir ? *dir + "/" + name : name, "wbx", Share::Plain);
        if (file) return {std::move(file), std::move(name)};
        if (errno != EEXIST) return {nullptr, std::move(name)};
    }
    return {nullptr, PacketName(number)};
}

std::string MessageDate(const LocalTime& when) {
    const bool monthOk = when.month >= 0 && when.month < static_cast<int>(kMonthAbbrev.size());
    char text[64];
    std::snprintf(text, sizeof text, "%02d %s %02d  %02d:%02d:%02d", when.day,
                  monthOk ? kMonthAbbrev[static_cast<std::size_t>(when.month)] : "???",
                  when.year % 100, when.hour, when.minute, when.second);
    return text;
}

std::string ToNameText(const Config& cfg) {
    if (!cfg.sysopName) return "SysOp";
    // The view ends at the first NUL and is then cut to kToNameMax. A name that is set but empty
    // stays empty; "SysOp" stands in only for an unset one.
    std::string name(std::string_view(cfg.sysopName->c_str()).substr(0, kToNameMax));
    for (char& c : name) {
        if (c == '_') c = ' ';
    }
    return name;
}

PacketHeader BuildPacketHeader(const Config& cfg, const LocalTime& when) {
    using namespace pkthdr;
    // Fields that are not put below stay zero.
    PacketHeader h{};
    const Address& from = cfg.ourAddr;
    const Address& to = cfg.reqAddr;
    auto put = [&h](std::size_t offset, std::uint16_t value) { PutLe16(h.data() + offset, value); };
    put(kOrigNode, from.node);
    put(kDestNode, to.node);
    // The full year, as the packet standard and every tosser read the field.
    put(kYear, static_cast<std::uint16_t>(when.year + 1900));
    // Written from 0 as LocalTime holds it, so December goes out as 11.
    put(kMonth, static_cast<std::uint16_t>(when.month));
    put(kDay, static_cast<std::uint16_t>(when.day));
    put(kHour, static_cast<std::uint16_t>(when.hour));
    put(kMinute, static_cast<std::uint16_t>(when.minute));
    put(kSecond, static_cast<std::uint16_t>(when.second));
    put(kPacketType, kType2);
    put(kOrigNet, from.net);
    put(kDestNet, to.net);
    // The zones are stored twice, here and at kOrigZone and kDestZone, for readers that look in
    // either place.
    put(kQmOrigZone, from.zone);
    put(kQmDestZone, to.zone);
    put(kCapabilityCopy, kCapabilityType2PlusSwapped);
    put(kCapabilityWord, kCapabilityType2Plus);
    put(kOrigZone, from.zone);
    put(kDestZone, to.zone);
    put(kOrigPoint, from.point);
    put(kDestPoint, to.point);
    return h;
}

MessageBlock BuildMessageBlock(const Config& cfg, const LocalTime& when, std::string_view toName) {
    using namespace msghdr;
    // The zero fill also covers the padding behind each text, which the checksum in
    // WritePacketStart reads.
    MessageBlock b{};
    auto put = [&b](std::size_t offset, std::uint16_t value) { PutLe16(b.data() + offset, value); };
    put(kType, kType2);
    put(kOrigNode, cfg.ourAddr.node);
    put(kDestNode, cfg.reqAddr.node);
    put(kOrigNet, cfg.ourAddr.net);
    put(kDestNet, cfg.reqAddr.net);
    put(kAttribute, kPrivate);
    PutText(b, kDateTime, MessageDate(when));
    PutText(b, kToName, toName);
    PutText(b, kFromName, FromName());
    // The field and its text share the name kSubject, so both are qualified.
    PutText(b, msghdr::kSubject, kavro::kSubject);
    return b;
}

std::string ControlLines(const Config& cfg, std::uint32_t serial) {
    const Address& from = cfg.ourAddr;
    const Address& to = cfg.reqAddr;
    // The longest line is INTL with six five-digit numbers, 42 characters and the NUL.
    char line[96];
    std::string lines;
    // The destination comes first and neither address shows its point: a reply from 2:5020/100.3
    // to 1:234/5 gives "INTL 1:234/5 2:5020/100", and the 3 follows in FMPT.
    std::snprintf(line, sizeof line,
                  "\x01"
                  "INTL %hu:%hu/%hu %hu:%hu/%hu\r",
                  to.zone, to.net, to.node, from.zone, from.net, from.node);
    lines += line;
    if (from.point != 0) {
        std::snprintf(line, sizeof line,
                      "\x01"
                      "MSGID: %hu:%hu/%hu.%hu %08" PRIx32 "\r",
                      from.zone, from.net, from.node, from.point, serial);
    } else {
        std::snprintf(line, sizeof line,
                      "\x01"
                      "MSGID: %hu:%hu/%hu %08" PRIx32 "\r",
                      from.zone, from.net, from.node, serial);
    }
    lines += line;
    lines +=
        "\x01"
        "PID: " +
        FromName() + "\r";
    if (from.point != 0) {
        // The \x01 stands in a literal of its own because the F behind it would otherwise be read
        // as a further hexadecimal digit.
        std::snprintf(line, sizeof line,
                      "\x01"
                      "FMPT %hu\r",
                      from.point);
        lines += line;
    }
    if (to.point != 0) {
        std::snprintf(line, sizeof line,
                      "\x01"
                      "TOPT %hu\r",
                      to.point);
        lines += line;
    }
    return lines;
}

void WritePacketStart(std::FILE* pkt, const Config& cfg, const LocalTime& when) {
    const std::string toName = ToNameText(cfg);
    const PacketHeader header = BuildPacketHeader(cfg, when);
    const MessageBlock block = BuildMessageBlock(cfg, when, toName);
    // The checksum runs over the whole block, so the serial depends on the addresses, the date and
    // the three texts.
    const std::uint32_t serial = UpdBlkCrc32(kMessageBlockSize, block.data(), 0xFFFFFFFFu);

    auto bytes = [](const auto& array, std::size_t n) {
        return std::string_view(reinterpret_cast<const char*>(array.data()), n);
    };
    PutBytes(pkt, bytes(header, header.size()));
    // Only the fixed part of the block is written; the padded texts behind it serve the checksum
    // alone.
    PutBytes(pkt, bytes(block, kMessageHeaderSize));
    // The packed message carries each text with its NUL, without the padding.
    PutBytes(pkt, std::string_view(toName.c_str(), toName.size() + 1));
    const std::string fromName = FromName();
    PutBytes(pkt, std::string_view(fromName.c_str(), fromName.size() + 1));
    PutBytes(pkt, std::string_view(kSubject, std::strlen(kSubject) + 1));
    PutBytes(pkt, ControlLines(cfg, serial));
}

// The length is passed explicitly because a view made from the literal alone would stop at the
// first NUL and be empty.
void WritePacketEnd(std::FILE* pkt) {
    // One NUL ends the message text, two more end the packet.
    PutBytes(pkt, std::string_view("\0\0\0", 3));
}

}  // namespace kavro
