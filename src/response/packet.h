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
#include "platform/clock.h"
#include "platform/files.h"

namespace kavro {

inline constexpr std::size_t kPacketHeaderSize = 58;
inline constexpr std::size_t kMessageBlockSize = 178;
// Only the numeric head of the block goes to the file as it stands; the
// texts behind it are packed.
inline constexpr std::size_t kMessageHeadSize = 34;
inline constexpr std::size_t kToNameMax = 35;

// A text field of the message block: where it starts and its width with
// the NUL.
struct PacketText {
    std::size_t offset;
    std::size_t width;
};

// The packet header's fields: 16-bit little-endian numbers.
namespace pkthdr {
inline constexpr std::size_t kOrigNode = 0;
inline constexpr std::size_t kDestNode = 2;
inline constexpr std::size_t kYear = 4;   // the full year
inline constexpr std::size_t kMonth = 6;  // 0 to 11
inline constexpr std::size_t kDay = 8;
inline constexpr std::size_t kHour = 10;
inline constexpr std::size_t kMinute = 12;
inline constexpr std::size_t kSecond = 14;
inline constexpr std::size_t kPacketType = 18;
inline constexpr std::size_t kOrigNet = 20;
inline constexpr std::size_t kDestNet = 22;
inline constexpr std::size_t kQmOrigZone = 34;
inline constexpr std::size_t kQmDestZone = 36;
inline constexpr std::size_t kCapabilityCopy = 40;  // the capability word, bytes swapped
inline constexpr std::size_t kCapabilityWord = 44;
inline constexpr std::size_t kOrigZone = 46;
inline constexpr std::size_t kDestZone = 48;
inline constexpr std::size_t kOrigPoint = 50;
inline constexpr std::size_t kDestPoint = 52;
inline constexpr std::uint16_t kType2 = 2;
inline constexpr std::uint16_t kCapabilityType2Plus = 0x0001;
inline constexpr std::uint16_t kCapabilityType2PlusSwapped = 0x0100;
}  // namespace pkthdr

// The message block's fields: numbers, then the texts the file packs.
namespace msghdr {
inline constexpr std::size_t kType = 0;
inline constexpr std::size_t kOrigNode = 2;
inline constexpr std::size_t kDestNode = 4;
inline constexpr std::size_t kOrigNet = 6;
inline constexpr std::size_t kDestNet = 8;
inline constexpr std::size_t kAttribute = 10;
inline constexpr PacketText kDateTime{14, 20};
inline constexpr PacketText kToName{34, 36};
inline constexpr PacketText kFromName{70, 36};
inline constexpr PacketText kSubject{106, 72};
inline constexpr std::uint16_t kType2 = 2;
inline constexpr std::uint16_t kPrivate = 1;
}  // namespace msghdr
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
CreatedPacket CreatePacket(std::uint16_t number, const std::optional<std::string>& dir = {});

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
