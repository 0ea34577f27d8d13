// The BBS's areas file: one record per file area, the area number being the
// record's place in the file. The record size stands in the first record;
// KAVRO reads each record as its first 1120 bytes, of which it uses the
// fields below: three texts, then the area's privilege level.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/field_text.h"
#include "platform/le_bytes.h"

namespace kavro::formats {

inline constexpr std::uint16_t kAreaRecordBytes = 1120;  // what KAVRO reads of each record
inline constexpr std::size_t kAreaFieldsEnd = 800;       // the last field read ends here
inline constexpr std::size_t kAreaRecordSizeOffset = 4;  // 2 bytes
inline constexpr std::size_t kAreaFilePathOffset = 398;
inline constexpr std::size_t kAreaFilePathRoom = 160;
inline constexpr std::size_t kAreaBarricadeOffset = 558;
inline constexpr std::size_t kAreaBarricadeRoom = 80;
inline constexpr std::size_t kAreaListPathOffset = 638;
inline constexpr std::size_t kAreaListPathRoom = 160;
inline constexpr std::size_t kAreaPrivOffset = 798;  // 2 bytes, signed

// The file list of an area whose list path is empty, in its file path.
inline constexpr std::string_view kAreaDefaultListName = "FILES.BBS";

// ---- Reading ----------------------------------------------------------------------

using AreaRecord = std::array<unsigned char, kAreaRecordBytes>;

// The record size, from the first record.
inline std::uint16_t AreaRecordSize(const AreaRecord& first) {
    return ReadLe16(first.data() + kAreaRecordSizeOffset);
}

// The directory of the area's files, with its closing backslash.
inline std::string_view AreaFilePath(const AreaRecord& record) {
    return FieldText(record.data() + kAreaFilePathOffset, kAreaFilePathRoom);
}

// The area's barricade file; empty: none.
inline std::string_view AreaBarricadePath(const AreaRecord& record) {
    return FieldText(record.data() + kAreaBarricadeOffset, kAreaBarricadeRoom);
}

// The area's file list; empty: kAreaDefaultListName in the file path.
inline std::string_view AreaListPath(const AreaRecord& record) {
    return FieldText(record.data() + kAreaListPathOffset, kAreaListPathRoom);
}

inline std::int16_t AreaPriv(const AreaRecord& record) {
    return ReadLeS16(record.data() + kAreaPrivOffset);
}

// ---- Writing (kavro-index) ----------------------------------------------------------

struct AreaEntry {
    // Each text may fill its room without a terminator; a longer one throws
    // std::length_error.
    std::string filePath{};       // directory of the files, with its closing backslash
    std::string barricadePath{};  // empty: no barricade file
    std::string listPath{};       // empty: filePath + "FILES.BBS"
    std::int16_t priv = 0;
};

// One record of recordSize bytes (at least kAreaFieldsEnd, else throws
// std::invalid_argument), the record size itself at offset 4.
std::string AreaRecordBytes(const AreaEntry& area, std::uint16_t recordSize = kAreaRecordBytes);

// The records one after another. With a record size below 1120 the last
// record is shorter than KAVRO reads, as in a real file of such records.
std::string AreasFileBytes(const std::vector<AreaEntry>& areas,
                           std::uint16_t recordSize = kAreaRecordBytes);

}  // namespace kavro::formats
