// Writer of the mailer's setup file.
#include "setup_fd_writer.h"

#include <algorithm>
#include <stdexcept>

#include "platform/le_bytes.h"

namespace kavro::formats {

namespace {

// Room for everything up to the table behind the address table.
constexpr std::size_t kAddressTableEnd = kSetupMatchingOffset;
// End of the last table written, and so the smallest image in which every write of SetupFdBytes
// has room.
constexpr std::size_t kMatchingEnd =
    kSetupMatchingOffset + kSetupMatchingEntries * setup::kMatchingEntrySize;

void PutText(std::string& image, std::size_t at, std::size_t end, const std::string& text,
             const char* what) {
    // The 1 counts the closing NUL: a field from 100 to 110 takes a text of 9 characters and
    // refuses one of 10.
    if (at + text.size() + 1 > end) {
        throw std::length_error(std::string("SETUP.FD: ") + what + " does not fit its field");
    }
    image.replace(at, text.size(), text);
    image[at + text.size()] = '\0';
}

}  // namespace

std::string SetupFdBytes(const SetupFd& setup) {
    // The image is never built shorter than the matching table's end, even when length asks for
    // less, because the writes below use fixed offsets and do not look at the image's size.
    // Cutting it here instead of at the end would put them outside the string.
    std::string image(std::max(setup.length, kMatchingEnd), '\0');
    PutText(image, kSetupAliasPathOffset, kSetupBadReqPathOffset, setup.aliasPath, "aliasPath");
    PutText(image, kSetupBadReqPathOffset, kSetupMatchFlagsOffset, setup.badReqPath, "badReqPath");
    image[kSetupMatchFlagsOffset] = static_cast<char>(setup.matchFlags);
    image[kSetupFileLimitOffset] = static_cast<char>(setup.fileLimit);
    PutLe16(image.data() + kSetupTimeLimitOffset, setup.timeLimit);
    PutLe16(image.data() + kSetupKbyteLimitOffset, setup.kbyteLimit);
    PutText(image, kSetupSecuredAliasPathOffset, kSetupSystemDirOffset, setup.securedAliasPath,
            "securedAliasPath");
    PutText(image, kSetupSystemDirOffset, kSetupAddressesOffset, setup.systemDir, "systemDir");

    // The address table has no limit of its own in entries; it may grow up to the start of the
    // matching table. The check has to come before the loop, since PutLe16 writes through a bare
    // pointer.
    if (kSetupAddressesOffset + setup.addresses.size() * setup::kAddressSize > kAddressTableEnd) {
        throw std::length_error("SETUP.FD: too many addresses");
    }
    std::size_t at = kSetupAddressesOffset;
    for (const Address& a : setup.addresses) {
        PutLe16(image.data() + at + setup::kAddressZone, a.zone);
        PutLe16(image.data() + at + setup::kAddressNet, a.net);
        PutLe16(image.data() + at + setup::kAddressNode, a.node);
        PutLe16(image.data() + at + setup::kAddressPoint, a.point);
        at += setup::kAddressSize;
    }

    if (setup.matching.size() > kSetupMatchingEntries) {
        throw std::length_error("SETUP.FD: more than 20 matching entries");
    }
    at = kSetupMatchingOffset;
    for (const SetupMatch& m : setup.matching) {
        PutLe16(image.data() + at + setup::kMatchingZone, m.zone);
        PutLe16(image.data() + at + setup::kMatchingNet, m.net);
        PutLe16(image.data() + at + setup::kMatchingAddressIndex, m.addressIndex);
        at += setup::kMatchingEntrySize;
    }
    // This changes the size only when length is below kMatchingEnd; a longer image already has its
    // full length, with zeros behind the tables.
    image.resize(setup.length);
    return image;
}

}  // namespace kavro::formats
