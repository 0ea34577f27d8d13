// Writer of the mailer's setup file SETUP.FD: the fields KAVRO reads, at
// their fixed positions, every other byte zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/config.h"
#include "formats/setup_image.h"

namespace kavro::formats {

// Positions of the fields in the file: the reader's layout (setup_image.h).
inline constexpr std::size_t kSetupFdSize = kSetupImageSize;  // the part KAVRO reads
inline constexpr std::size_t kSetupAliasPathOffset = setup::kAliasPath.offset;
inline constexpr std::size_t kSetupBadReqPathOffset = setup::kBadReqPath.offset;
inline constexpr std::size_t kSetupMatchFlagsOffset = setup::kFlags;
inline constexpr std::size_t kSetupFileLimitOffset = setup::kFileLimit;
inline constexpr std::size_t kSetupTimeLimitOffset = setup::kTimeLimit;    // 2 bytes
inline constexpr std::size_t kSetupKbyteLimitOffset = setup::kKbyteLimit;  // 2 bytes
inline constexpr std::size_t kSetupSecuredAliasPathOffset = setup::kSecuredAliasPath.offset;
inline constexpr std::size_t kSetupSystemDirOffset = setup::kSystemDir.offset;
inline constexpr std::size_t kSetupAddressesOffset = setup::kAddresses;  // 8 bytes an entry
inline constexpr std::size_t kSetupMatchingOffset = setup::kMatching;    // 6 bytes an entry
inline constexpr std::size_t kSetupMatchingEntries = setup::kMatchingEntries;

// Bit of the match flags: at most one file per requested name.
inline constexpr std::uint8_t kSetupOneFilePerName = setup::kOneFilePerName;

using kavro::SetupMatch;

struct SetupFd {
    std::string aliasPath;         // alias list for sessions without a password
    std::string securedAliasPath;  // alias list for password-protected sessions
    std::string badReqPath;        // text appended to replies after a failure
    std::uint8_t matchFlags = 0;
    std::uint8_t fileLimit = 0;
    std::uint16_t timeLimit = 0;        // minutes
    std::uint16_t kbyteLimit = 0;       // kilobytes
    std::string systemDir;              // with its closing backslash
    std::vector<Address> addresses;     // entry 0: the main address
    std::vector<SetupMatch> matching;   // at most 20 entries
    std::size_t length = kSetupFdSize;  // bytes of the file, shorter or longer
};

// The file's bytes. Every text is written with its terminating NUL and must
// end before the next field; a text, address table or matching table that
// does not fit throws std::length_error. The image is cut to `length` at the
// end, so a short file loses the fields behind its end.
std::string SetupFdBytes(const SetupFd& setup);

}  // namespace kavro::formats
