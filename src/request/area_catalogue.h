// An area's compiled catalogue: FILES.DAT holds one record per file with the
// position of its description in FILES.DMP. Both are named after the area's
// file list path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace kavro {

// The catalogue of the area entered last; open only as a pair.
struct AreaCatalogue {
    File dat;                 // FILES.DAT
    File dmp;                 // FILES.DMP
    std::uint8_t recordSize;  // bytes between two FILES.DAT records
};

// The list path with everything from its last "." replaced by ext (".DAT" or
// ".DMP"), or with ext appended when it holds no ".".
std::string CataloguePath(std::string_view listPath, std::string_view ext);

// Opens FILES.DAT and FILES.DMP of the list path, warning about the first
// that cannot be opened; then the catalogue stays closed.
void OpenCatalogue(AreaCatalogue& cat, std::string_view listPath);

void CloseCatalogue(AreaCatalogue& cat);

// The description of the file in catalogue record fileNum: its text up to the
// first zero byte. Nothing when the catalogue is closed, the length is 0, or
// any part cannot be read in full or allocated.
std::optional<std::string> ReadDescription(AreaCatalogue& cat, std::uint16_t fileNum);

}  // namespace kavro
