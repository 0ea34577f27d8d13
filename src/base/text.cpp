// Text helpers shared by the readers.
#include "base/text.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kavro {

namespace {

// The cast matters where char is signed: without it, bytes from 0x80 up would be negative, compare
// below 0x20 and be blanked.
bool IsBlanked(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte != 0 && byte < 0x20 && byte != '\r' && byte != '\n') || byte == 0x7F;
}

}  // namespace

void BlankControlBytes(char* text, std::size_t size) {
    std::replace_if(text, text + size, IsBlanked, ' ');
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = UpperChar(c);
    return out;
}

void SetTextOnce(std::optional<std::string>& field, std::string_view value, TextCase textCase) {
    if (field) return;
    try {
        field = (textCase == TextCase::Upper) ? UpperCase(value) : std::string(value);
    } catch (const std::bad_alloc&) {
        field.reset();
    }
}

std::optional<std::string_view> Tokens::Next() {
    rest_ += std::strspn(rest_, delims_);
    if (*rest_ == '\0') return std::nullopt;
    const std::size_t len = std::strcspn(rest_, delims_);
    std::string_view token(rest_, len);
    // Stops on the delimiter or the NUL, never past it, so calls after the last token keep giving
    // nothing.
    rest_ += len;
    return token;
}

std::string GroupedNumber(std::uint64_t n) {
    std::string digits = std::to_string(n);
    // Works from the right, so an inserted comma never shifts a position still to come: 1234567
    // becomes 1234,567, then 1,234,567.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    return digits;
}

}  // namespace kavro
