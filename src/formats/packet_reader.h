// Reader of the reply packet KAVRO writes: a FidoNet type-2 packet with the
// type 2+ header fields, holding one packed message, then the two zero bytes
// that end the packet. It decodes every field, splits the message text into
// control lines and text lines, and on damaged input fails with a message
// naming the byte offset where reading failed. No input makes it crash.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/packet_layout.h"

namespace kavro::formats {

// The 58-byte packet header; integers are little-endian on disk.
struct PacketHeader {
    std::uint16_t origNode;                   // 0
    std::uint16_t destNode;                   // 2
    std::uint16_t year;                       // 4: the year (PacketYear)
    std::uint16_t month;                      // 6: 0 to 11
    std::uint16_t day;                        // 8: 1 to 31
    std::uint16_t hour;                       // 10
    std::uint16_t minute;                     // 12
    std::uint16_t second;                     // 14
    std::uint16_t baud;                       // 16
    std::uint16_t packetType;                 // 18: always 2 in a packet that decodes
    std::uint16_t origNet;                    // 20
    std::uint16_t destNet;                    // 22
    std::uint8_t productCodeLow;              // 24
    std::uint8_t majorRevision;               // 25
    std::array<std::uint8_t, 8> password;     // 26
    std::uint16_t qmOrigZone;                 // 34
    std::uint16_t qmDestZone;                 // 36
    std::uint16_t auxNet;                     // 38
    std::uint16_t capabilityCopy;             // 40: the capability word, bytes swapped
    std::uint8_t productCodeHigh;             // 42
    std::uint8_t minorRevision;               // 43
    std::uint16_t capabilityWord;             // 44: 0x0001 for type 2+
    std::uint16_t origZone;                   // 46
    std::uint16_t destZone;                   // 48
    std::uint16_t origPoint;                  // 50
    std::uint16_t destPoint;                  // 52
    std::array<std::uint8_t, 4> productData;  // 54
};

// The one packed message behind the header.
struct PackedMessage {
    std::uint16_t type;       // +0: always 2 in a packet that decodes
    std::uint16_t origNode;   // +2
    std::uint16_t destNode;   // +4
    std::uint16_t origNet;    // +6
    std::uint16_t destNet;    // +8
    std::uint16_t attribute;  // +10: 1 is private
    std::uint16_t cost;       // +12
    std::string dateTime;     // +14: the 20-byte date field up to its NUL
    std::string toName;       // then NUL-terminated texts of at most 35,
    std::string fromName;     //   35 and 71 characters
    std::string subject;
    std::string text;  // the whole text up to its NUL, CRs and all
    // Lines that begin with the byte 1, without that byte and the CR.
    std::vector<std::string> controlLines;
    // The other lines, without their CR. A last piece without a CR is a line
    // too; a text ending in CR gives no empty line behind it.
    std::vector<std::string> textLines;
};

struct Packet {
    PacketHeader header;
    PackedMessage message;
    std::string raw;  // every byte of the packet
};

// Decodes a whole packet. On failure returns false and sets error, e.g.
// "packet cut short at offset 58" or "message text not terminated at offset
// 131" (an unterminated text names the offset where it begins); out then
// holds only what was read before the failure.
bool DecodePacket(std::string_view bytes, Packet& out, std::string& error);

// The full year of a header's year field. Packers write the full year (2026),
// as the packet standard has it; some older ones wrote the years since 1900
// (93, 126), which is what a value below 1900 can only mean.
int PacketYear(const PacketHeader& header);

// Reads a packet from a stream front to back in bounded memory, with the
// checks and the errors of DecodePacket: the header and the message up to its
// text into header and head (whose text stays empty), then the text's lines
// (cut at its CRs, without them, control lines with their byte 1) to onPiece
// as they are read, a line of more than 64 KiB in several pieces, lineEnds
// true on a line's last piece; then the packet's end. A failure can come
// after pieces were handed over; a caller that shows only whole packets reads
// the stream twice.
bool StreamPacket(std::FILE* in, PacketHeader& header, PackedMessage& head,
                  const std::function<void(std::string_view piece, bool lineEnds)>& onPiece,
                  std::string& error);

}  // namespace kavro::formats
