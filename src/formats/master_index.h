// The BBS's master file index: 16-byte records, each a file name (NUL-padded,
// unterminated at 12 characters), the number of the file's area and the
// number of its record in the area's catalogue, both little-endian. The
// reader's decoding is inline: the scan over a million records calls it for
// every one.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/le_bytes.h"

namespace kavro::formats {

inline constexpr std::size_t kIndexRecordBytes = 16;
inline constexpr std::size_t kIndexNameWidth = 12;   // offset 0, NUL-padded
inline constexpr std::size_t kIndexAreaOffset = 12;  // 2 bytes
inline constexpr std::size_t kIndexFileOffset = 14;  // 2 bytes: record in the area's FILES.DAT

// ---- Reading ----------------------------------------------------------------------

// The length of a record's name: its bytes up to the first zero byte, all
// twelve when there is none. No branch depends on the name.
inline std::size_t IndexNameLength(const unsigned char* record) {
#if defined(__SSE2__)
    static_assert(kIndexRecordBytes == 16 && kIndexNameWidth == 12, "the mask below");
    // A bit per zero byte of the record; bytes 12 to 15 count as zero.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record));
    const auto zeros =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
    return static_cast<std::size_t>(std::countr_zero(zeros | 0xF000u));
#else
    // Eight bytes at a time: a zero byte sets its high bit in
    // (v - 0x01..01) & ~v & 0x80..80, and every bit below the first zero
    // byte's stays clear.
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101;
        constexpr std::uint64_t kHighs = 0x8080808080808080;
        std::uint64_t front = 0;
        std::uint32_t back = 0;
        std::memcpy(&front, record, sizeof front);
        std::memcpy(&back, record + sizeof front, sizeof back);
        // Bytes 12 to 15 of rest stand in as zero: the name ends there at
        // the latest. A count of trailing zeros of 0 is 64: no zero byte.
        const std::uint64_t rest = back;
        const auto inFront =
            static_cast<std::size_t>(std::countr_zero((front - kOnes) & ~front & kHighs)) / 8;
        const auto inRest =
            static_cast<std::size_t>(std::countr_zero((rest - kOnes) & ~rest & kHighs)) / 8;
        return inFront < sizeof front ? inFront : sizeof front + inRest;
    } else {
        std::size_t len = 0;
        while (len < kIndexNameWidth && record[len] != 0) ++len;
        return len;
    }
#endif
}

// A scan asks for the bytes this far ahead of the record it reads: the
// processor's own prefetching stops at the end of each 4 KiB page, and a
// big index is read from the page cache at the speed of memory. A prefetch
// never faults, also beyond the end of the records.
inline constexpr std::size_t kIndexPrefetchBytes = 4096;
inline void PrefetchIndexAhead(const unsigned char* record) {
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(record) +
                                                     kIndexPrefetchBytes));
}

inline std::uint16_t IndexAreaNumber(const unsigned char* record) {
    return ReadLe16(record + kIndexAreaOffset);
}

inline std::uint16_t IndexFileNumber(const unsigned char* record) {
    return ReadLe16(record + kIndexFileOffset);
}

// ---- Writing (kavro-index) ----------------------------------------------------------

struct IndexEntry {
    std::string name{};  // at most 12 characters (throws std::length_error)
    std::uint16_t area = 0;
    std::uint16_t fileNum = 0;  // record in the area's FILES.DAT
};

// The records one after another.
std::string IndexFileBytes(const std::vector<IndexEntry>& entries);

}  // namespace kavro::formats
