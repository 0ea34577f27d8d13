// The build stamp in the files of the file base.
#include "formats/base_stamp.h"

#include <cstring>

#include "formats/field_text.h"

namespace kavro::formats {

namespace {

// Marks the bytes that follow as a stamp: a base from another tool has
// none, and its bytes there mean nothing.
constexpr std::string_view kTag = "KVB1";
constexpr std::size_t kStampBytes = 8;
constexpr std::size_t kHexDigits = 2 * kStampBytes;
constexpr std::string_view kLongNamesPrefix = "; file base ";

void PutStamp(char* at, BaseStamp stamp) {
    for (std::size_t i = 0; i < kStampBytes; ++i) at[i] = static_cast<char>(stamp >> (8 * i));
}

BaseStamp StampAt(const char* at) {
    BaseStamp stamp = 0;
    for (std::size_t i = kStampBytes; i-- > 0;) {
        stamp = (stamp << 8) | static_cast<unsigned char>(at[i]);
    }
    return stamp;
}

// Tag and stamp, as the index's tail and the areas record hold them.
std::optional<BaseStamp> TaggedStamp(std::string_view bytes) {
    if (bytes.size() < kTag.size() + kStampBytes || bytes.substr(0, kTag.size()) != kTag)
        return std::nullopt;
    return StampAt(bytes.data() + kTag.size());
}

}  // namespace

std::string BaseStampText(BaseStamp stamp) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(kHexDigits, '0');
    for (std::size_t i = kHexDigits; i-- > 0; stamp >>= 4) text[i] = kDigits[stamp & 0xF];
    return text;
}

std::optional<BaseStamp> BaseStampOfText(std::string_view text) {
    if (text.size() != kHexDigits) return std::nullopt;
    BaseStamp stamp = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        stamp = (stamp << 4) | static_cast<BaseStamp>(digit);
    }
    return stamp;
}

std::string IndexStampTail(BaseStamp stamp) {
    static_assert(kIndexStampBytes == kTag.size() + kStampBytes);
    std::string tail(kTag);
    tail.resize(kIndexStampBytes);
    PutStamp(tail.data() + kTag.size(), stamp);
    return tail;
}

std::optional<BaseStamp> IndexStampOf(std::string_view tail) {
    if (tail.size() != kIndexStampBytes) return std::nullopt;
    return TaggedStamp(tail);
}

void PutAreasStamp(std::string& areasBytes, const AreasStamp& stamp) {
    constexpr std::size_t kPathAt = kAreasStampOffset + kTag.size() + kStampBytes;
    // The path keeps a terminator: the room is the reader's limit, not a
    // field of the format.
    PutFieldText(areasBytes, kPathAt, kAreasStampEnd - kPathAt - 1, stamp.lockPath,
                 "lock file path");
    areasBytes.replace(kAreasStampOffset, kTag.size(), kTag);
    PutStamp(areasBytes.data() + kAreasStampOffset + kTag.size(), stamp.stamp);
}

std::optional<AreasStamp> AreasStampOf(const AreaRecord& first) {
    const char* bytes = reinterpret_cast<const char*>(first.data());
    const std::string_view room(bytes + kAreasStampOffset, kAreasStampEnd - kAreasStampOffset);
    const std::optional<BaseStamp> stamp = TaggedStamp(room);
    if (!stamp) return std::nullopt;
    const std::size_t pathAt = kTag.size() + kStampBytes;
    return AreasStamp{*stamp, std::string(FieldText(room.data() + pathAt, room.size() - pathAt))};
}

std::string LongNamesStampLine(BaseStamp stamp) {
    return std::string(kLongNamesPrefix) + BaseStampText(stamp) + "\r\n";
}

std::optional<BaseStamp> LongNamesStampOf(std::string_view head) {
    head = head.substr(0, kLongNamesHeadBytes);
    // Only the comment lines at the head count: a name can never start with
    // ";", so no alias line is taken for the stamp.
    while (!head.empty() && head.front() == ';') {
        const std::size_t end = head.find('\n');
        std::string_view line = head.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.substr(0, kLongNamesPrefix.size()) == kLongNamesPrefix)
            return BaseStampOfText(line.substr(kLongNamesPrefix.size()));
        if (end == std::string_view::npos) break;
        head.remove_prefix(end + 1);
    }
    return std::nullopt;
}

}  // namespace kavro::formats
