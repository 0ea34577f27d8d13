// Descriptions from an area's catalogue pair FILES.DAT and FILES.DMP.
#include "request/area_catalogue.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "platform/le_bytes.h"
#include "run/log.h"

namespace kavro {

namespace {

// FILES.DAT: each record is read as its first 64 bytes.
constexpr std::size_t kDatReadSize = 64;
constexpr std::size_t kDatRecordSizeOffset = 13;  // in the first record only
constexpr std::size_t kDatDescPosOffset = 42;     // 4 bytes: position in FILES.DMP

// FILES.DMP: a 2-byte length, then the text.
constexpr std::size_t kDmpLengthSize = 2;

bool ReadAt(std::FILE* f, std::uint64_t offset, void* buf, std::size_t size) {
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<long>::max())) return false;
    if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return ReadBytes(f, buf, size) == size;
}

void WarnUnopened(const std::string& path) {
    LogErr("Warning: Unable to open file:\n");
    LogErr("         %s.\n", path.c_str());
}

}  // namespace

std::string CataloguePath(std::string_view listPath, std::string_view ext) {
    std::string path(listPath.substr(0, listPath.rfind('.')));
    path += ext;
    return path;
}

void OpenCatalogue(AreaCatalogue& cat, std::string_view listPath) {
    CloseCatalogue(cat);
    try {
        const std::string datPath = CataloguePath(listPath, ".DAT");
        cat.dat = OpenFile(datPath, "rb", Share::DenyNone);
        if (!cat.dat) {
            WarnUnopened(datPath);
            return;
        }
        // A FILES.DAT shorter than this reads as zeros here; its records then
        // cannot be read in full and give no descriptions.
        std::array<unsigned char, kDatReadSize> first{};
        ReadBytes(cat.dat.get(), first.data(), first.size());
        cat.recordSize = first[kDatRecordSizeOffset];

        const std::string dmpPath = CataloguePath(listPath, ".DMP");
        cat.dmp = OpenFile(dmpPath, "rb", Share::DenyNone);
        if (!cat.dmp) {
            WarnUnopened(dmpPath);
            CloseCatalogue(cat);
        }
    } catch (const std::bad_alloc&) {
        // Without room for a path the area simply has no descriptions.
        CloseCatalogue(cat);
    }
}

void CloseCatalogue(AreaCatalogue& cat) {
    cat.dat.reset();
    cat.dmp.reset();
    cat.recordSize = 0;
}

std::optional<std::string> ReadDescription(AreaCatalogue& cat, std::uint16_t fileNum) {
    if (!cat.dat || !cat.dmp) return std::nullopt;
    // A record size of 0 would make every file read the first record's
    // description: only that file's own is right.
    if (cat.recordSize == 0 && fileNum != 0) return std::nullopt;

    std::array<unsigned char, kDatReadSize> record;
    const std::uint64_t recordAt = std::uint64_t{fileNum} * cat.recordSize;
    if (!ReadAt(cat.dat.get(), recordAt, record.data(), record.size())) return std::nullopt;

    std::array<unsigned char, kDmpLengthSize> length;
    const std::uint32_t textAt = ReadLe32(record.data() + kDatDescPosOffset);
    if (!ReadAt(cat.dmp.get(), textAt, length.data(), length.size())) return std::nullopt;
    const std::uint16_t size = ReadLe16(length.data());
    if (size == 0) return std::nullopt;

    try {
        std::string text(size, '\0');
        if (ReadBytes(cat.dmp.get(), text.data(), size) != size) return std::nullopt;
        if (const void* end = std::memchr(text.data(), '\0', size)) {
            text.resize(static_cast<const char*>(end) - text.data());
        }
        return text;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace kavro
