// Writer of the mailer's setup file.
#include "formats/setup_fd.h"

#include <algorithm>
#include <stdexcept>

namespace kavro::formats {

namespace {

// Room for everything up to the table behind the address table.
constexpr std::size_t kAddressTableEnd = kSetupMatchingOffset;
// End of a full matching table at 6 bytes an entry. SetupFdBytes makes its image at least this
// long, so that the table can be written even when setup.length is smaller.
constexpr std::size_t kMatchingEnd = kSetupMatchingOffset + kSetupMatchingEntries * 6;

// Stores the low byte first whatever the host's byte order: 0x1234 becomes 34 12. It checks no
// bounds, so the caller must make sure that both bytes lie inside the image.
void PutLe16(std::string& image, std::size_t at, std::uint16_t value) {
    image[at] = static_cast<char>(value & 0xFF);
    image[at + 1] = static_cast<char>(value >> 8);
}

// end is the offset just behind the field. The closing NUL counts, so a field of 10 bytes takes at
// most 9 characters; a longer text throws before the image is touched.
void PutText(std::string& image, std::size_t at, std::size_t end, const std::string& text,
             const char* what) {
    if (at + text.size() + 1 > end) {
        throw std::length_error(std::string("SETUP.FD: ") + what + " does not fit its field");
    }
    // Replaces as many bytes as it puts in, so the image keeps its size and later offsets stay
    // valid.
    image.replace(at, text.size(), text);
    image[at + text.size()] = '\0';
}

}  // namespace

std::string SetupFdBytes(const SetupFd& setup) {
    std::string image(std::max(setup.length, kMatchingEnd), '\0');
    PutText(image, kSetupAliasPathOffset, kSetupBadReqPathOffset, setup.aliasPath, "aliasPath");
    PutText(image, kSetupBadReqPathOffset, kSetupMatchFlagsOffset, setup.badReqPath, "badReqPath");
    image[kSetupMatchFlagsOffset] = static_cast<char>(setup.matchFlags);
    image[kSetupFileLimitOffset] = static_cast<char>(setup.fileLimit);
    PutLe16(image, kSetupTimeLimitOffset, setup.timeLimit);
    PutLe16(image, kSetupKbyteLimitOffset, setup.kbyteLimit);
    PutText(image, kSetupSecuredAliasPathOffset, kSetupSystemDirOffset, setup.securedAliasPath,
            "securedAliasPath");
    PutText(image, kSetupSystemDirOffset, kSetupAddressesOffset, setup.systemDir, "systemDir");

    // The addresses may fill the space up to the matching table but not reach into it; entries not
    // used stay zero from the image's initial fill.
    if (kSetupAddressesOffset + setup.addresses.size() * 8 > kAddressTableEnd) {
        throw std::length_error("SETUP.FD: too many addresses");
    }
    std::size_t at = kSetupAddressesOffset;
    for (const Address& a : setup.addresses) {
        PutLe16(image, at, a.zone);
        PutLe16(image, at + 2, a.net);
        PutLe16(image, at + 4, a.node);
        PutLe16(image, at + 6, a.point);
        at += 8;
    }

    if (setup.matching.size() > kSetupMatchingEntries) {
        throw std::length_error("SETUP.FD: more than 20 matching entries");
    }
    at = kSetupMatchingOffset;
    for (const SetupMatch& m : setup.matching) {
        PutLe16(image, at, m.zone);
        PutLe16(image, at + 2, m.net);
        PutLe16(image, at + 4, m.addressIndex);
        at += 6;
    }
    // Cut to the requested length only after all writes: a shorter length drops the tail, a longer
    // one keeps its zeros.
    image.resize(setup.length);
    return image;
}

}  // namespace kavro::formats
