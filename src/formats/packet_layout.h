// Layout of the reply packet: a FidoNet type-2 packet with the type 2+ header
// fields, holding one packed message. The writer builds the message as a
// block of fixed fields and packs its texts; the reader checks the same
// fields and lengths.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kavro::formats {

inline constexpr std::size_t kPacketHeaderSize = 58;
inline constexpr std::size_t kMessageBlockSize = 178;
// Only the numeric head of the block goes to the file as it stands (the
// fixed part of a packed message); the texts behind it are packed, each up
// to its NUL.
inline constexpr std::size_t kMessageHeaderSize = 34;
// Longest texts of a packed message, NUL not counted.
inline constexpr std::size_t kToNameMax = 35;
inline constexpr std::size_t kFromNameMax = 35;
inline constexpr std::size_t kSubjectMax = 71;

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

static_assert(msghdr::kToName.width == kToNameMax + 1 &&
                  msghdr::kFromName.width == kFromNameMax + 1 &&
                  msghdr::kSubject.width == kSubjectMax + 1,
              "each text's field holds its longest text and the NUL");
static_assert(msghdr::kToName.offset == kMessageHeaderSize &&
                  msghdr::kSubject.offset + msghdr::kSubject.width == kMessageBlockSize,
              "the texts follow the numeric head and end the block");

}  // namespace kavro::formats
