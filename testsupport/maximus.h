// Writers of the Maximus BBS's files that KAVRO reads: the master file index,
// the areas file, the area catalogues FILES.DAT and FILES.DMP and barricade
// files; and a builder of a whole small BBS on drive C: inside a TempDir.
//
// Only the fields KAVRO reads are filled; every other byte is zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

namespace kavro::testing {

// ---- Master file index: 16-byte records -----------------------------------------

inline constexpr std::size_t kIndexRecordBytes = 16;
inline constexpr std::size_t kIndexNameWidth = 12;  // offset 0, NUL-padded

struct IndexEntry {
    std::string name{};  // at most 12 characters (throws std::length_error)
    std::uint16_t area = 0;
    std::uint16_t fileNum = 0;  // record in the area's FILES.DAT
};

std::string IndexRecordBytes(const IndexEntry& entry);
std::string IndexFileBytes(const std::vector<IndexEntry>& entries);

// ---- Areas file -------------------------------------------------------------------

inline constexpr std::uint16_t kAreaRecordBytes = 1120;   // what KAVRO reads of each record
inline constexpr std::size_t kAreaFieldsEnd = 800;        // the last field read ends here
inline constexpr std::size_t kAreaRecordSizeOffset = 4;   // 2 bytes
inline constexpr std::size_t kAreaFilePathOffset = 398;   // room: 160 bytes
inline constexpr std::size_t kAreaBarricadeOffset = 558;  // room: 80 bytes
inline constexpr std::size_t kAreaListPathOffset = 638;   // room: 160 bytes
inline constexpr std::size_t kAreaPrivOffset = 798;       // 2 bytes, signed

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

// ---- Barricade files ---------------------------------------------------------------

struct BarricadeEntry {
    std::string name{};  // a password, or "!" and an operator name
    std::string priv{};  // a privilege word as the sysop writes it
};

// "name priv" lines ending in CR LF.
std::string BarricadeFileText(const std::vector<BarricadeEntry>& entries);

// ---- A whole BBS on drive C: ---------------------------------------------------------

// The TempDir folder that stands for drive C:, and the environment mapping it.
inline constexpr std::string_view kDriveCFolder = "C";
std::map<std::string, std::string> DriveCEnv(const TempDir& dir);

// The TempDir-relative host path of a DOS path on drive C:
// "C:\\BBS\\A.ZIP" gives "C/BBS/A.ZIP". Throws std::invalid_argument for
// any other drive.
std::string DriveCRel(std::string_view dosPath);

struct BbsFile {
    std::string name{};                        // 8.3, as indexed
    std::size_t size = 0;                      // bytes of content
    std::int64_t mtime = 0;                    // seconds since 1970
    std::optional<std::string> description{};  // in the area's catalogue
    bool onDisk = true;                        // false: indexed and catalogued only
};

enum class CatalogueKind {
    Both,     // FILES.DAT and FILES.DMP
    DatOnly,  // FILES.DMP is missing
    None,     // neither is written
};

struct BbsArea {
    std::string dir{};  // DOS directory on C: with its closing backslash
    std::int16_t priv = 0;
    std::vector<BbsFile> files{};
    std::string listPath{};  // empty: the default FILES.BBS in dir
    CatalogueKind catalogue = CatalogueKind::Both;
    std::string barricadePath{};                 // DOS path; empty: none
    std::optional<std::string> barricadeText{};  // written at barricadePath when set
};

struct BbsPaths {
    std::string indexPath{};                 // DOS path of the master file index
    std::string areasPath{};                 // DOS path of the areas file
    std::vector<IndexEntry> index{};         // as written: area by area, file by file
    std::map<std::string, std::string> env;  // maps drive C:
};

inline constexpr std::string_view kBbsIndexPath = "C:\\MAX\\MAXFILES.IDX";
inline constexpr std::string_view kBbsAreasPath = "C:\\MAX\\AREA.DAT";

// Writes the areas (area n is areas[n]): their files with sizes and times,
// catalogues, barricade files, then the index and the areas file.
BbsPaths BuildBbs(const TempDir& dir, const std::vector<BbsArea>& areas,
                  std::uint16_t areaRecordSize = kAreaRecordBytes);

}  // namespace kavro::testing
