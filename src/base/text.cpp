// Text helpers shared by the readers.
#include "base/text.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavro {

namespace {

// Whether the eight bytes at p hold a byte below 0x20 or a 0x7F.
bool WordHasControlByte(const char* p) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    // A byte below 0x20, and a byte that is 0x7F (zero once xored with
    // it): the high bit of such a byte survives these masks; a borrow
    // runs only from a byte that has one, so none is flagged wrongly.
    const std::uint64_t below = (word - 0x20 * kOnes) & ~word & kHighs;
    const std::uint64_t del = word ^ (0x7F * kOnes);
    const std::uint64_t isDel = (del - kOnes) & ~del & kHighs;
    return (below | isDel) != 0;
}

// Text shorter than a block of sixteen: a word of eight from the start and
// one that ends with the text (they overlap below sixteen).
std::size_t ControlFreeShort(std::string_view text) {
    if (text.size() < 8 || WordHasControlByte(text.data())) return 0;
    if (WordHasControlByte(text.data() + text.size() - 8)) return 8;
    return text.size();
}

}  // namespace

#if defined(__SSE2__)
std::size_t ControlFreePrefix(std::string_view text) {
    if (text.size() < 16) return ControlFreeShort(text);
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    const __m128i del = _mm_set1_epi8(0x7F);
    // A bit for each byte of the sixteen at `at` that is below 0x20 (the
    // unsigned minimum with 0x1F leaves it as it is) or 0x7F.
    const auto controls = [&](std::size_t at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i below = _mm_cmpeq_epi8(_mm_min_epu8(bytes, lastControl), bytes);
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(below, _mm_cmpeq_epi8(bytes, del))));
    };
    std::size_t at = 0;
    for (; at + 16 <= text.size(); at += 16) {
        if (const unsigned found = controls(at))
            return at + static_cast<std::size_t>(std::countr_zero(found));
    }
    if (at == text.size()) return at;
    // The last block ends with the text; its bytes before `at` were passed.
    const std::size_t last = text.size() - 16;
    if (const unsigned found = controls(last))
        return last + static_cast<std::size_t>(std::countr_zero(found));
    return text.size();
}
#else
std::size_t ControlFreePrefix(std::string_view text) {
    if (text.size() < 16) return ControlFreeShort(text);
    std::size_t from = 0;
    for (; from + 8 <= text.size(); from += 8) {
        if (WordHasControlByte(text.data() + from)) return from;
    }
    return WordHasControlByte(text.data() + text.size() - 8) ? from : text.size();
}
#endif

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

std::string GroupedNumber(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    return digits;
}

}  // namespace kavro
