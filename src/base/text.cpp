// Text helpers shared by the readers.
#include "base/text.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace kavro {

std::size_t ControlFreeWords(std::string_view text) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    std::size_t from = 0;
    for (; from + 8 <= text.size(); from += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + from, sizeof word);
        // A byte below 0x20, and a byte that is 0x7F (zero once xored with
        // it): the high bit of such a byte survives these masks; a borrow
        // runs only from a byte that has one, so none is flagged wrongly.
        const std::uint64_t below = (word - 0x20 * kOnes) & ~word & kHighs;
        const std::uint64_t del = word ^ (0x7F * kOnes);
        const std::uint64_t isDel = (del - kOnes) & ~del & kHighs;
        if ((below | isDel) != 0) break;
    }
    return from;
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
    rest_ += len;
    return token;
}

}  // namespace kavro
