// Writers of the Maximus BBS's files that KAVRO reads and kavro-index writes:
// the master file index, the areas file and the area catalogues FILES.DAT and
// FILES.DMP. Each gives the file's bytes; the caller writes them where it
// wants.
//
// Only the fields KAVRO reads are filled; every other byte is zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavro::formats {

// ---- Master file index: 16-byte records -----------------------------------------

inline constexpr std::size_t kIndexRecordBytes = 16;
inline constexpr std::size_t kIndexNameWidth = 12;   // offset 0, NUL-padded
inline constexpr std::size_t kIndexAreaOffset = 12;  // 2 bytes
inline constexpr std::size_t kIndexFileOffset = 14;  // 2 bytes: record in the area's FILES.DAT

struct IndexEntry {
    std::string name{};  // at most 12 characters (throws std::length_error)
    std::uint16_t area = 0;
    std::uint16_t fileNum = 0;  // record in the area's FILES.DAT
};

std::string IndexFileBytes(const std::vector<IndexEntry>& entries);

// ---- Areas file -------------------------------------------------------------------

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

// ---- Area catalogue: FILES.DAT and FILES.DMP -----------------------------------

inline constexpr std::size_t kDatReadBytes = 64;         // what KAVRO reads of each record
inline constexpr std::size_t kDatRecordSizeOffset = 13;  // in record 0
inline constexpr std::size_t kDatDescPosOffset = 42;     // 4 bytes
inline constexpr std::uint8_t kDatMinRecordSize = 46;    // room for the position field
inline constexpr std::size_t kDmpLengthSize = 2;         // FILES.DMP: length, then the text

struct CatalogueBytes {
    std::string dat{};
    std::string dmp{};
};

// Record k describes file k. A description is stored in FILES.DMP as a 2-byte
// length and its text; an absent one as length 0. The file is long enough to
// read 64 bytes of its last record. recordSize below kDatMinRecordSize throws
// std::invalid_argument.
CatalogueBytes CatalogueFiles(const std::vector<std::optional<std::string>>& descriptions,
                              std::uint8_t recordSize = 64);

// ---- Catalogue file names ------------------------------------------------------

// The catalogue file path as the BBS names it: the list path's extension (from
// its last ".") replaced by ext, or ext appended when there is none.
std::string CatalogueName(std::string_view listPath, std::string_view ext);

}  // namespace kavro::formats
