// The list of long names: its writer and the reading of one line.
#include "formats/long_name_list.h"

#include "base/text.h"

namespace kavro::formats {

namespace {

// Turns long-name entries into the text of the list and reads such text back one line at a time,
// with no state kept between calls. The header lines start with ";", so ReadLongNameLine takes
// them for comments.
constexpr const char* kHeader =
    "; Names too long for the file index, written by kavro-index: NAME AREA\r\n"
    "; RECORD, the file of that name in that file area, its record in the area's\r\n"
    "; catalogue. Every run replaces this file.\r\n";

// A decimal number of at most max, digits only.
std::optional<std::uint32_t> NumberUpTo(std::string_view text, std::uint32_t max) {
    // Five digits cover both limits and keep value at 99999 or less, so it cannot overflow;
    // "000007" is refused for its length.
    if (text.empty() || text.size() > 5) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value > max) return std::nullopt;
    return value;
}

}  // namespace

std::string LongNameListText(const std::vector<LongNameEntry>& entries,
                             std::string_view stampLine) {
    std::string text = kHeader;
    text += stampLine;
    for (const LongNameEntry& e : entries) {
        text += e.name;
        text += ' ';
        text += std::to_string(e.area);
        text += ' ';
        text += std::to_string(e.fileNum);
        text += "\r\n";
    }
    return text;
}

LongNameLine ReadLongNameLine(const char* line) {
    Tokens tokens(line, kTokenDelims);
    const auto name = tokens.Next();
    // The empty result has kind Comment; testing name first keeps front() off a missing word.
    if (!name || name->front() == ';') return {};
    const auto area = tokens.Next();
    const auto record = tokens.Next();
    // Faulty until every check has passed, so the early returns report it.
    LongNameLine out{LongNameLineKind::Faulty, {}};
    // A fourth word makes the line Faulty, as in "A.ZIP 3 7 X".
    if (!area || !record || tokens.Next()) return out;
    const std::optional<std::uint32_t> areaNum = NumberUpTo(*area, 65534);
    const std::optional<std::uint32_t> fileNum = NumberUpTo(*record, 65535);
    if (!areaNum || !fileNum) return out;
    out.kind = LongNameLineKind::Entry;
    // The limits checked above make both casts lossless.
    out.entry = {UpperCase(*name), static_cast<std::uint16_t>(*areaNum),
                 static_cast<std::uint16_t>(*fileNum)};
    return out;
}

}  // namespace kavro::formats
