// gzip files (RFC 1952) with their deflate data (RFC 1951), read as a
// stream: the rotated logs a sysop's logrotate compresses. Memory stays at
// the 32 KiB window and the input buffer whatever a file holds, and no input
// can make the decoder read or write outside them or loop without reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kavro::formats {

inline constexpr std::uint8_t kGzipId1 = 0x1F;
inline constexpr std::uint8_t kGzipId2 = 0x8B;

// True when the first bytes of a file say it is gzip.
[[nodiscard]] constexpr bool LooksLikeGzip(std::string_view head) {
    return head.size() >= 2 && static_cast<std::uint8_t>(head[0]) == kGzipId1 &&
           static_cast<std::uint8_t>(head[1]) == kGzipId2;
}

// Fills up to size bytes of buf from the compressed file; 0 at its end (or
// when it can no longer be read: the reader tells that itself).
using GzipSource = std::function<std::size_t(std::uint8_t* buf, std::size_t size)>;
// Takes each piece of the uncompressed text, in order.
using GzipSink = std::function<void(std::string_view piece)>;

// Decompresses every member of a gzip file in turn (as `cat a.gz b.gz`
// makes them), handing the text to sink as it comes. Nothing when the file
// was whole and sound; else why not ("cut short", "damaged: ..."), the text
// before the fault having reached sink already.
std::optional<std::string> Gunzip(const GzipSource& source, const GzipSink& sink);

}  // namespace kavro::formats
