// Writer of the BBS's areas file.
#include "formats/areas_file.h"

#include <stdexcept>

namespace kavro::formats {

// Builds the areas file in memory. AreaRecordBytes starts from zero bytes and puts the fields at
// fixed offsets, so bytes that no field fills stay zero; AreasFileBytes joins the records in
// vector order, which decides the area numbers.
std::string AreaRecordBytes(const AreaEntry& area, std::uint16_t recordSize) {
    if (recordSize < kAreaFieldsEnd) {
        throw std::invalid_argument("an area record of " + std::to_string(recordSize) +
                                    " bytes cannot hold its fields");
    }
    std::string bytes(recordSize, '\0');
    PutLe16(bytes.data() + kAreaRecordSizeOffset, recordSize);
    PutFieldText(bytes, kAreaFilePathOffset, kAreaFilePathRoom, area.filePath, "area file path");
    PutFieldText(bytes, kAreaBarricadeOffset, kAreaBarricadeRoom, area.barricadePath,
                 "area barricade path");
    PutFieldText(bytes, kAreaListPathOffset, kAreaListPathRoom, area.listPath,
                 "area file list path");
    // The cast keeps the bit pattern of a negative level: -1 is stored as FF FF and AreaPriv reads
    // it back as -1.
    PutLe16(bytes.data() + kAreaPrivOffset, static_cast<std::uint16_t>(area.priv));
    return bytes;
}

std::string AreasFileBytes(const std::vector<AreaEntry>& areas, std::uint16_t recordSize) {
    std::string bytes;
    // At the default size the second record starts at byte 1120. Without areas the result is empty
    // and recordSize is not checked.
    for (const AreaEntry& area : areas) bytes += AreaRecordBytes(area, recordSize);
    return bytes;
}

}  // namespace kavro::formats
