// Catalogue names and the writer of the catalogue pair.
#include "formats/catalogue.h"

#include <algorithm>
#include <stdexcept>

namespace kavro::formats {

// Builds both catalogue files in memory and derives their names from the list path. CatalogueFiles
// makes one pass over the descriptions, writing each one's position into its FILES.DAT record just
// before appending its length and text to FILES.DMP.
CatalogueBytes CatalogueFiles(const std::vector<std::optional<std::string>>& descriptions,
                              std::uint8_t recordSize) {
    if (recordSize < kDatMinRecordSize) {
        throw std::invalid_argument("a FILES.DAT record of " + std::to_string(recordSize) +
                                    " bytes cannot hold its fields");
    }
    CatalogueBytes out;
    // Without descriptions there is still one record, because the record size has its place in
    // record 0.
    const std::size_t records = descriptions.empty() ? 1 : descriptions.size();
    // The last record is padded to the reading size: three records of 46 bytes take 2 * 46 + 64 =
    // 156 bytes.
    out.dat.assign((records - 1) * recordSize + std::max<std::size_t>(recordSize, kDatReadBytes),
                   '\0');
    out.dat[kDatRecordSizeOffset] = static_cast<char>(recordSize);
    std::size_t dmpSize = 0;
    for (const auto& desc : descriptions) dmpSize += kDmpLengthSize + (desc ? desc->size() : 0);
    out.dmp.reserve(dmpSize);
    for (std::size_t k = 0; k < descriptions.size(); ++k) {
        const std::string_view text = descriptions[k] ? std::string_view(*descriptions[k]) : "";
        if (text.size() > 0xFFFF) throw std::length_error("description longer than 65535 bytes");
        // Taken before the append, the size of dmp is where this entry starts. For "abc", an
        // absent one and "hi" the positions are 0, 5 and 7.
        PutLe32(out.dat.data() + k * recordSize + kDatDescPosOffset,
                static_cast<std::uint32_t>(out.dmp.size()));
        const std::size_t at = out.dmp.size();
        out.dmp.resize(at + kDmpLengthSize);
        PutLe16(out.dmp.data() + at, static_cast<std::uint16_t>(text.size()));
        out.dmp += text;
    }
    return out;
}
std::string CatalogueName(std::string_view listPath, std::string_view ext) {
    // Without a dot rfind returns npos, and substr then keeps the whole path.
    return std::string(listPath.substr(0, listPath.rfind('.'))) + std::string(ext);
}

}  // namespace kavro::formats
