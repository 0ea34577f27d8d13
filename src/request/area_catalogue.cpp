// Descriptions from an area's catalogue pair FILES.DAT and FILES.DMP.
#include "request/area_catalogue.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "base/log.h"
#include "formats/catalogue.h"

namespace kavro {

namespace {

using formats::kDatReadBytes;
using formats::kDmpLengthSize;

// The size bytes at offset where they lie among the bytes in memory; null
// when they are not all there.
const char* InMemory(const CatalogueFile& f, std::uint64_t offset, std::size_t size) {
    const bool inBytes = offset >= f.bytesAt && offset - f.bytesAt <= f.bytes.size() &&
                         f.bytes.size() - (offset - f.bytesAt) >= size;
    return inBytes ? f.bytes.data() + (offset - f.bytesAt) : nullptr;
}

// Reads size bytes at offset; false when the file does not hold them all.
bool ReadAt(CatalogueFile& f, std::uint64_t offset, void* buf, std::size_t size) {
    if (const char* piece = InMemory(f, offset, size)) {
        std::memcpy(buf, piece, size);
        return true;
    }
    if (f.whole) return false;
    if (size > kCatalogueBlockSize) return f.file.ReadAt(offset, buf, size) == size;
    // The block the piece starts in, or one starting with the piece when it
    // runs over that block's end.
    std::uint64_t start = offset - offset % kCatalogueBlockSize;
    if (offset + size > start + kCatalogueBlockSize) start = offset;
    try {
        f.bytes.resize(kCatalogueBlockSize);
    } catch (const std::bad_alloc&) {
        // Without room for a block, the piece alone.
        f.bytes.release();
        f.bytesAt = 0;
        return f.file.ReadAt(offset, buf, size) == size;
    }
    f.bytes.resize(f.file.ReadAt(start, f.bytes.data(), kCatalogueBlockSize));
    f.bytesAt = start;
    if (offset - start > f.bytes.size() || f.bytes.size() - (offset - start) < size) return false;
    std::memcpy(buf, f.bytes.data() + (offset - start), size);
    return true;
}

// Opens one file of the pair and reads it whole when it is no longer than
// limit (one byte more is asked for, to see that it has not grown since).
bool OpenPart(CatalogueFile& f, const std::string& path, std::size_t limit, HostFiles* files) {
    f.file = OpenFileAtPlaces(files, path);
    if (!f.file) return false;
    if (limit == 0 || f.file.size() > limit) return true;
    f.bytes.resize(static_cast<std::size_t>(f.file.size()) + 1);
    const std::size_t got = f.file.ReadWhole(f.bytes.data());
    if (got > f.file.size()) {
        // It has grown meanwhile: read where needed after all.
        f.bytes.clear();
        return true;
    }
    f.bytes.resize(got);
    f.whole = true;
    return true;
}

// The bytes keep their room for the next area's file, which most likely
// needs as much: freeing and taking it again for every area cost more than
// the reading. The room goes with the catalogue.
void ClosePart(CatalogueFile& f) {
    f.file = FileAtPlaces();
    f.bytes.clear();
    f.bytesAt = 0;
    f.whole = false;
}

void WarnUnopened(const std::string& path) {
    LogErr("Warning: Unable to open file:\n");
    LogErr("         %s.\n", path.c_str());
}

// The piece of room's size at offset: where it lies in memory, else read
// into room; null when the file does not hold it all.
template <std::size_t N>
const unsigned char* PieceAt(CatalogueFile& f, std::uint64_t offset,
                             std::array<unsigned char, N>& room) {
    if (const char* piece = InMemory(f, offset, N)) {
        return reinterpret_cast<const unsigned char*>(piece);
    }
    return ReadAt(f, offset, room.data(), N) ? room.data() : nullptr;
}

// The length of a description of at most size bytes: up to its first zero
// byte.
std::size_t TextLength(const char* text, std::size_t size) {
    const void* end = std::memchr(text, '\0', size);
    return end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : size;
}

}  // namespace

void CatalogueBytes::resize(std::size_t n) {
    if (n > room_) {
        auto larger = std::make_unique_for_overwrite<char[]>(n);
        if (size_ != 0) std::memcpy(larger.get(), data_.get(), size_);
        data_ = std::move(larger);
        room_ = n;
    }
    size_ = n;
}

void CatalogueBytes::release() {
    data_.reset();
    size_ = 0;
    room_ = 0;
}

bool CatalogueOpens(std::string_view listPath, HostFiles* files) {
    try {
        const std::string datPath = formats::CatalogueName(listPath, ".DAT");
        if (!MayOpenFile(files, datPath)) {
            WarnUnopened(datPath);
            return false;
        }
        const std::string dmpPath = formats::CatalogueName(listPath, ".DMP");
        if (!MayOpenFile(files, dmpPath)) {
            WarnUnopened(dmpPath);
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        // Without room for a path the area simply has no descriptions.
        return false;
    }
}

void OpenCatalogue(AreaCatalogue& cat, std::string_view listPath, std::size_t wholeLimit,
                   HostFiles* files) {
    CloseCatalogue(cat);
    try {
        if (!OpenPart(cat.dat, formats::CatalogueName(listPath, ".DAT"), wholeLimit, files)) return;
        // A FILES.DAT shorter than this reads as zeros here; its records then
        // cannot be read in full and give no descriptions.
        std::array<unsigned char, kDatReadBytes> first{};
        if (!ReadAt(cat.dat, 0, first.data(), first.size())) {
            // Only what the file holds; the rest stays zero.
            const std::size_t got = std::min(first.size(), cat.dat.bytes.size());
            if (got != 0) std::memcpy(first.data(), cat.dat.bytes.data(), got);
        }
        cat.recordSize = formats::DatRecordSize(first.data());
        if (!OpenPart(cat.dmp, formats::CatalogueName(listPath, ".DMP"), wholeLimit, files)) {
            CloseCatalogue(cat);
        }
    } catch (const std::bad_alloc&) {
        CloseCatalogue(cat);
    }
}

void CloseCatalogue(AreaCatalogue& cat) {
    ClosePart(cat.dat);
    ClosePart(cat.dmp);
    cat.recordSize = 0;
}

OptionalText ReadDescription(AreaCatalogue& cat, std::uint16_t fileNum) {
    if (!cat.dat || !cat.dmp) return std::nullopt;
    // A record size of 0 would make every file read the first record's
    // description: only that file's own is right.
    if (cat.recordSize == 0 && fileNum != 0) return std::nullopt;

    std::array<unsigned char, kDatReadBytes> recordRoom;
    const std::uint64_t recordAt = std::uint64_t{fileNum} * cat.recordSize;
    const unsigned char* record = PieceAt(cat.dat, recordAt, recordRoom);
    if (record == nullptr) return std::nullopt;

    std::array<unsigned char, kDmpLengthSize> lengthRoom;
    const std::uint32_t textAt = formats::DatDescriptionAt(record);
    const unsigned char* length = PieceAt(cat.dmp, textAt, lengthRoom);
    if (length == nullptr) return std::nullopt;
    const std::uint16_t size = formats::DmpTextLength(length);
    if (size == 0) return std::nullopt;

    const std::uint64_t textFrom = std::uint64_t{textAt} + kDmpLengthSize;
    try {
        // A text in memory is taken from where it lies; any other is read
        // first.
        if (const char* text = InMemory(cat.dmp, textFrom, size)) {
            return OptionalText(std::string_view(text, TextLength(text, size)));
        }
        std::string text(size, '\0');
        if (!ReadAt(cat.dmp, textFrom, text.data(), size)) return std::nullopt;
        return OptionalText(std::string_view(text.data(), TextLength(text.data(), size)));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace kavro
