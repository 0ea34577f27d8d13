// Reading the mailer's session information file (FSC-0086 as binkd writes
// it): LF or CR LF lines of "Keyword value".
#include "srif/srif_file.h"

#include <limits>

#include "base/config_values.h"
#include "base/text.h"
#include "platform/files.h"

namespace kavro::srif {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Strips blanks and CRs from both ends, so a CR LF line leaves no CR on its value; blanks inside
// stay. The result is a view into the caller's text and owns nothing.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// A decimal number with an optional minus sign and nothing behind it, held
// to the signed 32-bit range; nothing for any other text.
std::optional<std::int32_t> ParseNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // Catches a lone "-" as well as an empty value.
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Clamping inside the loop keeps value small enough that the next multiplication by ten
        // cannot overflow 64 bits, however many digits follow. Later characters are still checked:
        // "99999999999" gives 2147483647, "99999999999x" gives nothing.
        if (value > std::numeric_limits<std::int32_t>::max()) {
            value = std::numeric_limits<std::int32_t>::max();
        }
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

// An empty value does not use up the field, so a later line with the same keyword can still fill
// it.
void SetOnce(std::optional<std::string>& field, std::string_view value) {
    if (!field && !value.empty()) field = std::string(value);
}

void ApplyLine(std::string_view keyword, std::string_view value, SrifInfo& info) {
    if (EqualNoCase(keyword, "Sysop")) {
        SetOnce(info.sysop, value);
    } else if (EqualNoCase(keyword, "AKA")) {
        if (!value.empty()) info.akas.emplace_back(value);
    } else if (EqualNoCase(keyword, "Baud")) {
        // A value that is no number leaves the field unset, and a later line may still set it.
        if (!info.baud) info.baud = ParseNumber(value);
    } else if (EqualNoCase(keyword, "Time")) {
        if (!info.minutes) info.minutes = ParseNumber(value);
    } else if (EqualNoCase(keyword, "RequestList")) {
        SetOnce(info.requestList, value);
    } else if (EqualNoCase(keyword, "ResponseList")) {
        SetOnce(info.responseList, value);
    } else if (EqualNoCase(keyword, "RemoteStatus")) {
        // Assigns on every call, so ParseSrif must pass on only the first such line.
        info.protectedSession = EqualNoCase(value, "PROTECTED");
    }
}

}  // namespace

SrifRead ParseSrif(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return {std::nullopt, "holds a NUL byte"};
    SrifInfo info;
    bool remoteStatusSeen = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without LF is taken whole and empties the text, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.size() > kMaxSrifLine) return {std::nullopt, "has a line too long"};

        const std::string_view trimmed = TrimBlanks(line);
        // For "Sysop Any Name" split stops at 5: the keyword is "Sysop", the value "Any Name".
        std::size_t split = 0;
        while (split < trimmed.size() && !IsBlank(trimmed[split])) ++split;
        const std::string_view keyword = trimmed.substr(0, split);
        if (keyword.empty()) continue;
        // Only the first RemoteStatus line decides, like every single keyword.
        if (EqualNoCase(keyword, "RemoteStatus")) {
            // Even a first line with an empty value decides, and leaves the session unprotected.
            if (remoteStatusSeen) continue;
            remoteStatusSeen = true;
        }
        ApplyLine(keyword, TrimBlanks(trimmed.substr(split)), info);
    }
    // Must precede the address check below, which takes the first AKA.
    if (info.akas.empty()) return {std::nullopt, "names no AKA"};
    if (!info.requestList) return {std::nullopt, "names no RequestList"};
    if (!info.responseList) return {std::nullopt, "names no ResponseList"};
    if (!ParseFtnAddress(info.akas.front())) return {std::nullopt, "has an AKA that is no address"};
    return {std::move(info), {}};
}

SrifRead ReadSrif(const std::string& path) {
    File file = OpenFile(path, "rb", Share::DenyWrite);
    if (!file) return {std::nullopt, "cannot be opened"};
    // One byte beyond the limit tells a file of exactly 65536 bytes, which is accepted, from a
    // larger one.
    std::string text(kMaxSrifBytes + 1, '\0');
    const std::size_t got = ReadBytes(file.get(), text.data(), text.size());
    if (std::ferror(file.get())) return {std::nullopt, "cannot be read"};
    if (got > kMaxSrifBytes) return {std::nullopt, "is too large"};
    // Drops the unused NUL padding, which ParseSrif would refuse.
    text.resize(got);
    return ParseSrif(text);
}

}  // namespace kavro::srif
