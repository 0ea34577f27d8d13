// A whole small Maximus BBS laid out on drive C: inside a TempDir, written with
// the product's format writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/areas_file.h"
#include "formats/catalogue.h"
#include "formats/master_index.h"
#include "harness.h"

namespace kavro::testing {

using formats::IndexEntry;
using formats::kAreaRecordBytes;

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
