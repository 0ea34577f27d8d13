// Field readers of the mailer's setup file image.
#include "formats/setup_image.h"

#include <algorithm>

#include "platform/le_bytes.h"

namespace kavro {

std::uint8_t ReadU8(const SetupImage& image, std::size_t offset) {
    return offset < image.size() ? image[offset] : 0;
}

// Each byte is checked on its own, so a number that starts at the image's last byte, 14698, keeps
// its low byte and gets a zero high byte.
std::uint16_t ReadLe16(const SetupImage& image, std::size_t offset) {
    const std::uint8_t field[2] = {ReadU8(image, offset), ReadU8(image, offset + 1)};
    return ReadLe16(field);
}

std::string ReadText(const SetupImage& image, SetupText field) {
    // Must come first: with an offset beyond the image the subtraction below would wrap round and
    // the iterators would leave the array.
    if (field.offset >= image.size()) return {};
    const auto begin = image.begin() + static_cast<std::ptrdiff_t>(field.offset);
    const auto limit =
        begin + static_cast<std::ptrdiff_t>(std::min(field.room, image.size() - field.offset));
    // Without a NUL, find returns limit, and the text fills its whole room.
    const auto end = std::find(begin, limit, std::uint8_t{0});
    return std::string(begin, end);
}

// The division drops a partial entry at the end: (14699 - 9976) / 8 gives 590, so 589 is the last
// index accepted.
bool HasAddressEntry(std::size_t index) {
    return index < (kSetupImageSize - setup::kAddresses) / setup::kAddressSize;
}

Address ReadAddress(const SetupImage& image, std::size_t index) {
    const std::size_t at = setup::kAddresses + index * setup::kAddressSize;
    return Address{
        ReadLe16(image, at + setup::kAddressZone), ReadLe16(image, at + setup::kAddressNet),
        ReadLe16(image, at + setup::kAddressNode), ReadLe16(image, at + setup::kAddressPoint)};
}

// Entry 19, the last, starts at 10527 + 19 * 6 = 10641.
SetupMatch ReadMatch(const SetupImage& image, std::size_t index) {
    const std::size_t at = setup::kMatching + index * setup::kMatchingEntrySize;
    return SetupMatch{ReadLe16(image, at + setup::kMatchingZone),
                      ReadLe16(image, at + setup::kMatchingNet),
                      ReadLe16(image, at + setup::kMatchingAddressIndex)};
}

}  // namespace kavro
