// An area's catalogue, the pair FILES.DAT and FILES.DMP named after the
// area's file list: FILES.DAT holds a record per file (the record size in
// the first record), each with the position in FILES.DMP of the file's
// description, which is stored there as a 2-byte length and its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/le_bytes.h"

namespace kavro::formats {

inline constexpr std::size_t kDatReadBytes = 64;         // what KAVRO reads of each record
inline constexpr std::size_t kDatRecordSizeOffset = 13;  // in record 0
inline constexpr std::size_t kDatDescPosOffset = 42;     // 4 bytes
inline constexpr std::uint8_t kDatMinRecordSize = 46;    // room for the position field
inline constexpr std::size_t kDmpLengthSize = 2;         // FILES.DMP: length, then the text

// The catalogue file path as the BBS names it: the list path's extension (from
// its last ".") replaced by ext (".DAT" or ".DMP"), or ext appended when there
// is none.
std::string CatalogueName(std::string_view listPath, std::string_view ext);

// ---- Reading: each takes the kDatReadBytes read of a record, or the length
// field of a description ------------------------------------------------------------

// The bytes between two FILES.DAT records, from the first record.
inline std::uint8_t DatRecordSize(const unsigned char* firstRecord) {
    return firstRecord[kDatRecordSizeOffset];
}

// Where the file's description stands in FILES.DMP.
inline std::uint32_t DatDescriptionAt(const unsigned char* record) {
    return ReadLe32(record + kDatDescPosOffset);
}

// The length of the text behind the length field; 0: no description.
inline std::uint16_t DmpTextLength(const unsigned char* lengthField) {
    return ReadLe16(lengthField);
}

// ---- Writing (kavro-index) ----------------------------------------------------------

struct CatalogueBytes {
    std::string dat{};
    std::string dmp{};
};

// Record k describes file k; an absent description is stored as length 0.
// The file is long enough to read 64 bytes of its last record. recordSize
// below kDatMinRecordSize throws std::invalid_argument.
CatalogueBytes CatalogueFiles(const std::vector<std::optional<std::string>>& descriptions,
                              std::uint8_t recordSize = 64);

}  // namespace kavro::formats
