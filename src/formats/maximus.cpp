// Writers of the Maximus BBS's files.
#include "formats/maximus.h"

#include <algorithm>
#include <stdexcept>

#include "platform/le_bytes.h"

namespace kavro::formats {

namespace {

// Overwrites only text.size() bytes, so bytes must already reach offset + room and be zero there:
// what the text leaves of its room is then its NUL padding. The length of bytes does not change,
// which keeps the later offsets valid.
void PutText(std::string& bytes, std::size_t offset, std::size_t room, std::string_view text,
             const char* what) {
    if (text.size() > room) {
        throw std::length_error(std::string(what) + " of " + std::to_string(room) +
                                " bytes cannot hold \"" + std::string(text) + "\"");
    }
    bytes.replace(offset, text.size(), text);
}

}  // namespace

// Written in place: an index of a million names is built without a string
// per record.
std::string IndexFileBytes(const std::vector<IndexEntry>& entries) {
    std::string bytes;
    bytes.reserve(entries.size() * kIndexRecordBytes);
    for (const IndexEntry& entry : entries) {
        const std::size_t at = bytes.size();
        // The record must exist before its fields are stored, since they are written into present
        // bytes. The pointers below are taken after this step because growing a string may move
        // its data.
        bytes.resize(at + kIndexRecordBytes, '\0');
        PutText(bytes, at, kIndexNameWidth, entry.name, "index name");
        PutLe16(bytes.data() + at + kIndexAreaOffset, entry.area);
        PutLe16(bytes.data() + at + kIndexFileOffset, entry.fileNum);
    }
    return bytes;
}

std::string AreaRecordBytes(const AreaEntry& area, std::uint16_t recordSize) {
    if (recordSize < kAreaFieldsEnd) {
        throw std::invalid_argument("an area record of " + std::to_string(recordSize) +
                                    " bytes cannot hold its fields");
    }
    std::string bytes(recordSize, '\0');
    PutLe16(bytes.data() + kAreaRecordSizeOffset, recordSize);
    PutText(bytes, kAreaFilePathOffset, kAreaFilePathRoom, area.filePath, "area file path");
    PutText(bytes, kAreaBarricadeOffset, kAreaBarricadeRoom, area.barricadePath,
            "area barricade path");
    PutText(bytes, kAreaListPathOffset, kAreaListPathRoom, area.listPath, "area file list path");
    // The cast keeps the bit pattern, so a priv of -1 is stored as FF FF.
    PutLe16(bytes.data() + kAreaPrivOffset, static_cast<std::uint16_t>(area.priv));
    return bytes;
}

std::string AreasFileBytes(const std::vector<AreaEntry>& areas, std::uint16_t recordSize) {
    std::string bytes;
    for (const AreaEntry& area : areas) bytes += AreaRecordBytes(area, recordSize);
    return bytes;
}

CatalogueBytes CatalogueFiles(const std::vector<std::optional<std::string>>& descriptions,
                              std::uint8_t recordSize) {
    if (recordSize < kDatMinRecordSize) {
        throw std::invalid_argument("a FILES.DAT record of " + std::to_string(recordSize) +
                                    " bytes cannot hold its fields");
    }
    CatalogueBytes out;
    // An empty list still gives one record, because record 0 carries the record size.
    const std::size_t records = descriptions.empty() ? 1 : descriptions.size();
    // Only the last record is widened to the read size; the others stay recordSize apart. Three
    // records of 46 bytes give 2 * 46 + 64 = 156 bytes.
    out.dat.assign((records - 1) * recordSize + std::max<std::size_t>(recordSize, kDatReadBytes),
                   '\0');
    out.dat[kDatRecordSizeOffset] = static_cast<char>(recordSize);
    std::size_t dmpSize = 0;
    for (const auto& desc : descriptions) dmpSize += kDmpLengthSize + (desc ? desc->size() : 0);
    out.dmp.reserve(dmpSize);
    for (std::size_t k = 0; k < descriptions.size(); ++k) {
        // An absent description and an empty one are stored alike, as length 0 with no text.
        const std::string_view text = descriptions[k] ? std::string_view(*descriptions[k]) : "";
        // The length field has 16 bits, so a longer text would be stored with a wrapped length.
        if (text.size() > 0xFFFF) throw std::length_error("description longer than 65535 bytes");
        // The position is taken before this entry is appended, so it points at the length, not the
        // text. For "abc", none and "de" the positions are 0, 5 and 7, and FILES.DMP ends at 11
        // bytes.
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
    // With no "." rfind gives npos, and substr then keeps the whole path. ext brings its own dot:
    // "FILES.BBS" with ".DAT" gives "FILES.DAT".
    return std::string(listPath.substr(0, listPath.rfind('.'))) + std::string(ext);
}

}  // namespace kavro::formats
