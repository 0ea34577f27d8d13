// The mailer's setup file SETUP.FD as the program reads it: an image of its
// first 14699 bytes (zero behind a shorter file), the positions of the fields
// used, and readers of its little-endian numbers and NUL-terminated texts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/config.h"

namespace kavro {

inline constexpr std::size_t kSetupImageSize = 14699;

using SetupImage = std::array<std::uint8_t, kSetupImageSize>;

// A text field: where it starts and how many bytes it may span. The room of
// each text runs up to the next field the program reads, so an unterminated
// text never runs into another field.
struct SetupText {
    std::size_t offset;
    std::size_t room;
};

namespace setup {
inline constexpr SetupText kAliasPath{1131, 1202 - 1131};         // list for other sessions
inline constexpr SetupText kBadReqPath{1202, 1273 - 1202};        // text appended to replies
inline constexpr std::size_t kFlags = 1273;                       // 8 bits; 0x10: one file a name
inline constexpr std::size_t kFileLimit = 1274;                   // 8 bits
inline constexpr std::size_t kTimeLimit = 1275;                   // 16 bits, minutes
inline constexpr std::size_t kKbyteLimit = 1277;                  // 16 bits, kilobytes
inline constexpr SetupText kSecuredAliasPath{4166, 9406 - 4166};  // list for protected sessions
inline constexpr SetupText kSystemDir{9406, 9976 - 9406};         // with its closing backslash
inline constexpr std::size_t kAddresses = 9976;                   // 8 bytes each; 0 is the main one
inline constexpr std::size_t kAddressSize = 8;
inline constexpr std::size_t kAddressZone = 0;  // within an entry, 16 bits each
inline constexpr std::size_t kAddressNet = 2;
inline constexpr std::size_t kAddressNode = 4;
inline constexpr std::size_t kAddressPoint = 6;
inline constexpr std::size_t kMatching = 10527;  // zone, net (0: any), address index
inline constexpr std::size_t kMatchingEntrySize = 6;
inline constexpr std::size_t kMatchingZone = 0;  // within an entry, 16 bits each
inline constexpr std::size_t kMatchingNet = 2;
inline constexpr std::size_t kMatchingAddressIndex = 4;
inline constexpr std::size_t kMatchingEntries = 20;
inline constexpr std::uint8_t kOneFilePerName = 0x10;
}  // namespace setup

std::uint8_t ReadU8(const SetupImage& image, std::size_t offset);
// Little-endian; 0 for any byte beyond the image.
std::uint16_t ReadLe16(const SetupImage& image, std::size_t offset);
// The text up to its NUL, cut at the end of its room and of the image.
std::string ReadText(const SetupImage& image, SetupText field);

// Whether the address table has a whole entry at this index inside the image.
bool HasAddressEntry(std::size_t index);
// Entry index of the address table; the index must pass HasAddressEntry.
Address ReadAddress(const SetupImage& image, std::size_t index);

// One entry of the matching table: a requester of this zone (and this net,
// or any net when 0) is shown the address-table entry at addressIndex.
struct SetupMatch {
    std::uint16_t zone = 0;
    std::uint16_t net = 0;
    std::uint16_t addressIndex = 0;
};

// Entry index of the matching table; the index must be below kMatchingEntries.
SetupMatch ReadMatch(const SetupImage& image, std::size_t index);

}  // namespace kavro
