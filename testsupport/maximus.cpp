// Writers of the Maximus BBS's files.
#include "maximus.h"

#include <algorithm>
#include <stdexcept>

namespace kavro::testing {

namespace {

// Overwrites text.size() bytes with as many new ones, so the buffer keeps its length and later
// offsets stay valid. The rest of the room keeps its zero bytes as padding; a text that fills the
// room exactly has no terminator.
void PutText(std::string& bytes, std::size_t offset, std::size_t room, std::string_view text,
             const char* what) {
    if (text.size() > room) {
        throw std::length_error(std::string(what) + " of " + std::to_string(room) +
                                " bytes cannot hold \"" + std::string(text) + "\"");
    }
    bytes.replace(offset, text.size(), text);
}

// Low byte first, whatever the host's byte order: 1120 is 0x0460 and is stored as 60 04.
void PutLe16(std::string& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

void PutLe32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

// The catalogue file path as the BBS names it: the list path's extension
// (from its last ".") replaced, or appended when there is none.
std::string CatalogueName(std::string_view listPath, std::string_view ext) {
    // Without a dot rfind gives npos, and substr then takes the whole path. "C:\MAX\FILES.BBS"
    // with ".DAT" becomes "C:\MAX\FILES.DAT".
    return std::string(listPath.substr(0, listPath.rfind('.'))) + std::string(ext);
}

// The name is repeated up to the size, so files with different names can be told apart by content:
// "A.ZIP" with size 7 gives "A.ZIPA.". A size above 0 needs a name that is not empty, or the
// remainder divides by zero.
std::string FileContent(const BbsFile& file) {
    std::string content(file.size, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        content[i] = file.name[i % file.name.size()];
    }
    return content;
}

void WriteArea(const TempDir& dir, const BbsArea& area) {
    dir.MakeDir(DriveCRel(area.dir));
    std::vector<std::optional<std::string>> descriptions;
    for (const BbsFile& file : area.files) {
        // Taken before the onDisk test, so that a file missing from the disk still has its
        // catalogue record and record k keeps describing file k.
        descriptions.push_back(file.description);
        if (!file.onDisk) continue;
        const std::string rel = DriveCRel(area.dir + file.name);
        dir.Write(rel, FileContent(file));
        // The time is set after the write, which would otherwise replace it with the current time.
        dir.SetMtime(rel, file.mtime);
    }

    if (area.catalogue != CatalogueKind::None) {
        const std::string listPath = area.listPath.empty() ? area.dir + "FILES.BBS" : area.listPath;
        const CatalogueBytes catalogue = CatalogueFiles(descriptions);
        dir.Write(DriveCRel(CatalogueName(listPath, ".DAT")), catalogue.dat);
        if (area.catalogue == CatalogueKind::Both) {
            dir.Write(DriveCRel(CatalogueName(listPath, ".DMP")), catalogue.dmp);
        }
    }

    // A path without a text leaves the barricade file unwritten while the area record still names
    // it, which lets a test have a missing barricade file.
    if (!area.barricadePath.empty() && area.barricadeText) {
        dir.Write(DriveCRel(area.barricadePath), *area.barricadeText);
    }
}

}  // namespace

std::string IndexRecordBytes(const IndexEntry& entry) {
    std::string bytes(kIndexRecordBytes, '\0');
    PutText(bytes, 0, kIndexNameWidth, entry.name, "index name");
    PutLe16(bytes, 12, entry.area);
    PutLe16(bytes, 14, entry.fileNum);
    return bytes;
}

std::string IndexFileBytes(const std::vector<IndexEntry>& entries) {
    std::string bytes;
    for (const IndexEntry& entry : entries) bytes += IndexRecordBytes(entry);
    return bytes;
}

std::string AreaRecordBytes(const AreaEntry& area, std::uint16_t recordSize) {
    // The privilege is the last field, 2 bytes at offset 798, so 800 bytes is the least that holds
    // every write below.
    if (recordSize < kAreaFieldsEnd) {
        throw std::invalid_argument("an area record of " + std::to_string(recordSize) +
                                    " bytes cannot hold its fields");
    }
    std::string bytes(recordSize, '\0');
    PutLe16(bytes, kAreaRecordSizeOffset, recordSize);
    PutText(bytes, kAreaFilePathOffset, 160, area.filePath, "area file path");
    PutText(bytes, kAreaBarricadeOffset, 80, area.barricadePath, "area barricade path");
    PutText(bytes, kAreaListPathOffset, 160, area.listPath, "area file list path");
    // The cast keeps the bit pattern of a negative privilege: -2 becomes 0xFFFE, stored as FE FF.
    PutLe16(bytes, kAreaPrivOffset, static_cast<std::uint16_t>(area.priv));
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
    // An empty catalogue still gets one record, because the record size is stored in record 0.
    const std::size_t records = descriptions.empty() ? 1 : descriptions.size();
    // Only the last record is widened to the 64 bytes read. Three records of 46 bytes take 2 * 46
    // + 64 = 156 bytes; at 64 bytes each they take 192.
    out.dat.assign((records - 1) * recordSize + std::max<std::size_t>(recordSize, kDatReadBytes),
                   '\0');
    out.dat[kDatRecordSizeOffset] = static_cast<char>(recordSize);
    for (std::size_t k = 0; k < descriptions.size(); ++k) {
        const std::string text = descriptions[k].value_or("");
        // The length field has 2 bytes, so a longer text would be stored with a wrapped length.
        if (text.size() > 0xFFFF) throw std::length_error("description longer than 65535 bytes");
        // The position is the size of the text file before this entry is added. For "AB", an
        // absent description and "C" the positions are 0, 4 and 6, as each entry takes 2 bytes
        // more than its text.
        PutLe32(out.dat, k * recordSize + kDatDescPosOffset,
                static_cast<std::uint32_t>(out.dmp.size()));
        std::string length(2, '\0');
        PutLe16(length, 0, static_cast<std::uint16_t>(text.size()));
        out.dmp += length + text;
    }
    return out;
}

std::string BarricadeFileText(const std::vector<BarricadeEntry>& entries) {
    std::string text;
    for (const BarricadeEntry& entry : entries) text += entry.name + " " + entry.priv + "\r\n";
    return text;
}

std::map<std::string, std::string> DriveCEnv(const TempDir& dir) {
    return {{"KAVRO_DRIVE_C", dir.Path(kDriveCFolder)}};
}

// Leading separators are dropped and the rest is joined with one slash, so "C:\BBS" and "c:BBS"
// both give "C/BBS", and "C:\" gives just "C". Letter case behind the drive is kept, which matters
// on a host that tells cases apart.
std::string DriveCRel(std::string_view dosPath) {
    if (dosPath.size() < 2 || (dosPath[0] != 'C' && dosPath[0] != 'c') || dosPath[1] != ':') {
        throw std::invalid_argument("not a path on drive C: " + std::string(dosPath));
    }
    std::string rel(kDriveCFolder);
    std::string_view rest = dosPath.substr(2);
    while (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) rest.remove_prefix(1);
    if (!rest.empty()) rel += '/';
    for (char c : rest) rel += (c == '\\') ? '/' : c;
    return rel;
}

BbsPaths BuildBbs(const TempDir& dir, const std::vector<BbsArea>& areas,
                  std::uint16_t areaRecordSize) {
    BbsPaths paths;
    paths.indexPath = std::string(kBbsIndexPath);
    paths.areasPath = std::string(kBbsAreasPath);
    paths.env = DriveCEnv(dir);

    std::vector<AreaEntry> records;
    for (std::size_t n = 0; n < areas.size(); ++n) {
        const BbsArea& area = areas[n];
        WriteArea(dir, area);
        // An empty list path is stored as it is, though WriteArea falls back to FILES.BBS in the
        // area's directory; the reader has to apply the same default.
        records.push_back({area.dir, area.barricadePath, area.listPath, area.priv});
        for (std::size_t k = 0; k < area.files.size(); ++k) {
            // Each file is indexed, on disk or not. The area and file numbers are positions in
            // their vectors and have to fit 16 bits.
            paths.index.push_back(
                {area.files[k].name, static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(k)});
        }
    }
    // The index and the areas file come last, so a name over 12 characters throws only after the
    // areas' files have been written.
    dir.Write(DriveCRel(paths.indexPath), IndexFileBytes(paths.index));
    dir.Write(DriveCRel(paths.areasPath), AreasFileBytes(records, areaRecordSize));
    return paths;
}

}  // namespace kavro::testing
