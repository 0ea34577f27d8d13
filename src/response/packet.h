// The reply packet: its name and creation, the packet header, the message
// header with its three texts, the control lines and the packet's end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/config.h"
#include "formats/packet_layout.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace kavro {

using formats::kMessageBlockSize;
using formats::kMessageHeaderSize;
using formats::kPacketHeaderSize;
using formats::kToNameMax;
using formats::PacketText;
namespace pkthdr = formats::pkthdr;
namespace msghdr = formats::msghdr;

inline constexpr const char* kSubject = "File request results";

using PacketHeader = std::array<std::uint8_t, kPacketHeaderSize>;
using MessageBlock = std::array<std::uint8_t, kMessageBlockSize>;

// "KAVRxxxx.PKT" with the number as four upper-case hexadecimal digits.
std::string PacketName(std::uint16_t number);

struct CreatedPacket {
    File file;         // null when no packet could be created
    std::string name;  // the packet's name, or the name that failed
};

// Creates the packet exclusively, so that a packet the mailer may not have
// sent yet is never overwritten: a taken name steps the number up by one
// (FFFF wraps to 0000) until a free name is found.
// With a folder, the packet is created there (name stays the bare name).
CreatedPacket CreatePacket(std::uint16_t number, const std::optional<std::string>& dir = {},
                           HostFiles* files = nullptr);

// "15 Dec 93  14:30:05": the message's date and time text.
std::string MessageDate(const LocalTime& when);

// The operator name up to its first NUL, with its underscores turned into
// spaces, cut to the field; "SysOp" without a name.
std::string ToNameText(const Config& cfg);

PacketHeader BuildPacketHeader(const Config& cfg, const LocalTime& when);
MessageBlock BuildMessageBlock(const Config& cfg, const LocalTime& when, std::string_view toName);

// The control lines that open the message text, INTL to TOPT.
std::string ControlLines(const Config& cfg, std::uint32_t serial);

// Packet header, message header, texts and control lines.
void WritePacketStart(std::FILE* pkt, const Config& cfg, const LocalTime& when);
// End of the message text and end of the packet.
void WritePacketEnd(std::FILE* pkt);

// Writes the bytes as they are. A failed write leaves the stream's error
// mark set, which the writer of the packet checks once at its end.
inline void PutBytes(std::FILE* f, std::string_view bytes) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
}

}  // namespace kavro
