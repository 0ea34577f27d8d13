// The BBS's master file index: 16-byte records, each a file name (NUL-padded,
// unterminated at 12 characters), the number of the file's area and the
// number of its record in the area's catalogue, both little-endian. The
// reader's decoding is inline: the scan over a million records calls it for
// every one.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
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
// twelve when there is none. The plain rule:
inline std::size_t PlainIndexNameLength(const unsigned char* record) {
    std::size_t len = 0;
    while (len < kIndexNameWidth && record[len] != 0) ++len;
    return len;
}

// The same with one compare of the whole record and no branch on the name,
// which the scans ask of every record that passes the quick test (a row of
// the fast-path table in docs/performance.md).
inline std::size_t IndexNameLength(const unsigned char* record) {
#if defined(__SSE2__)
    static_assert(kIndexRecordBytes == 16 && kIndexNameWidth == 12, "the mask below");
    // A bit per zero byte of the record; bytes 12 to 15 count as zero.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record));
    const auto zeros =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
    return static_cast<std::size_t>(std::countr_zero(zeros | 0xF000u));
#else
    return PlainIndexNameLength(record);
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
