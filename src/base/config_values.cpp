// The one reading of each kind of value of the configuration file.
#include "base/config_values.h"

#include "base/privilege.h"

namespace kavro {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One decimal part of an address, at most 65535, up to the next character
// that is not a digit.
bool ParsePart(std::string_view& text, std::uint16_t& out) {
    std::size_t n = 0;
    std::uint32_t value = 0;
    while (n < text.size() && IsDigit(text[n])) {
        value = value * 10 + static_cast<std::uint32_t>(text[n] - '0');
        // Checked after every digit, so value is at most 65535 before the next step and cannot
        // overflow 32 bits however long the run of digits is.
        if (value > 0xFFFF) return false;
        ++n;
    }
    // An empty part is refused, so "2:/5" is no address. Like the range check above, this returns
    // before text or out is touched.
    if (n == 0) return false;
    out = static_cast<std::uint16_t>(value);
    text.remove_prefix(n);
    return true;
}

bool Expect(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

LevelValue ReadLevel(std::string_view text) {
    using Kind = LevelValue::Kind;
    // Empty text takes this branch too: PrivOfName hands back the default for it, so it ends as
    // Unknown and not as the number 0.
    if (text.empty() || !IsDigit(text[0])) {
        constexpr Priv kNoName = -32768;  // no name of the table has it
        const Priv level = PrivOfName(kNoName, text);
        return level == kNoName ? LevelValue{Kind::Unknown} : LevelValue{Kind::Name, level};
    }
    std::uint32_t value = 0;
    std::size_t n = 0;
    for (; n < text.size() && IsDigit(text[n]); ++n) {
        value = value * 10 + static_cast<std::uint32_t>(text[n] - '0');
        // Refuses as soon as the limit is passed, before any later text is seen: "32768" and
        // "99999x" are both Beyond, while "12x" reaches the end of the loop and is a LooseNumber
        // of 12.
        if (value > static_cast<std::uint32_t>(kMaxLevel)) return {Kind::Beyond};
    }
    return {n == text.size() ? Kind::Number : Kind::LooseNumber, static_cast<Priv>(value)};
}

std::optional<std::uint32_t> ReadCount(std::string_view text, std::uint32_t max) {
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Held inside the loop and not returned at once, because the rest must still prove to be
        // digits. With max 255, "3000" runs 3, 30, 255, 255, while "300x" still gives nothing.
        if (value > max) value = max;
    }
    return value;
}

std::optional<std::uint32_t> ReadNumberWithin(std::string_view text, std::uint32_t max) {
    if (text.empty()) return std::nullopt;
    // 64 bits wide so that a max of 0xFFFFFFFF works: the step past it is seen as greater instead
    // of wrapping round to a small number.
    std::uint64_t value = 0;
    for (const char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > max) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<Address> ParseFtnAddress(std::string_view text) {
    const std::size_t at = text.find('@');
    // The domain is cut off unread, so "2:280/5@" passes as well.
    if (at != std::string_view::npos) text = text.substr(0, at);
    Address addr{};
    // Each call eats what it matched from the front of text, so the order of these calls is the
    // grammar itself.
    if (!ParsePart(text, addr.zone) || !Expect(text, ':') || !ParsePart(text, addr.net) ||
        !Expect(text, '/') || !ParsePart(text, addr.node)) {
        return std::nullopt;
    }
    if (!text.empty() && (!Expect(text, '.') || !ParsePart(text, addr.point))) return std::nullopt;
    // Text left over after the point refuses the address, as in "2:280/5.1x".
    if (!text.empty() || addr.zone == 0) return std::nullopt;
    return addr;
}

bool IsAnchored(std::string_view path) {
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
    // The length test comes first so that path[1] exists below. Letter and colon are enough:
    // "C:log" counts as anchored without a slash.
    const bool letter = path.size() >= 2 &&
                        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return letter && path[1] == ':';
}

}  // namespace kavro
