// An area's compiled catalogue: FILES.DAT holds one record per file with the
// position of its description in FILES.DMP. Both are named after the area's
// file list path. The area search looks whether the pair would open as it
// enters the area, for its warnings; the descriptions are read later, once
// the checks have decided which files are sent, from the pair then opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "request/optional_text.h"

namespace kavro {

// Bytes read from a catalogue file at a time where it is not read whole: a
// record and a description nearly always lie in one such block.
inline constexpr std::size_t kCatalogueBlockSize = 4096;

// Bytes read from a catalogue file. The room is taken without clearing it
// first (the reading fills what is used) and kept for the next area's file,
// which most likely needs as much.
class CatalogueBytes {
  public:
    const char* data() const { return data_.get(); }
    char* data() { return data_.get(); }
    std::size_t size() const { return size_; }

    // n bytes, of which those below the old size keep their values; throws
    // std::bad_alloc when there is no room for them.
    void resize(std::size_t n);
    void clear() { size_ = 0; }
    void release();  // clear, and give the room back

  private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t room_ = 0;
};

// One file of the pair: read whole at the opening when it is small (every
// description then costs no reading from the disk), else read a block at a
// time where needed, the last block kept for the next piece that lies in it.
struct CatalogueFile {
    FileAtPlaces file;
    CatalogueBytes bytes;       // the whole file when whole is set, else the last block read
    std::uint64_t bytesAt = 0;  // where in the file the block in bytes starts
    bool whole = false;

    explicit operator bool() const { return static_cast<bool>(file); }
};

// The catalogue of the area entered last; open only as a pair.
struct AreaCatalogue {
    CatalogueFile dat;        // FILES.DAT
    CatalogueFile dmp;        // FILES.DMP
    std::uint8_t recordSize;  // bytes between two FILES.DAT records
};

// Catalogue files up to this size are read whole.
inline constexpr std::size_t kCatalogueWholeLimit = 1 << 20;

// The look when the area is entered: true when FILES.DAT and FILES.DMP of
// the list path would both open, with a warning about the first that would
// not (FILES.DMP is not tried when FILES.DAT fails), the warning an opening
// gives. Nothing is opened.
bool CatalogueOpens(std::string_view listPath, HostFiles* files = nullptr);

// Opens FILES.DAT and FILES.DMP of the list path without a word: the
// warnings belong to CatalogueOpens. The catalogue stays closed when either
// does not open. Files of at most wholeLimit bytes are read whole; the
// descriptions are the same either way.
void OpenCatalogue(AreaCatalogue& cat, std::string_view listPath,
                   std::size_t wholeLimit = kCatalogueWholeLimit, HostFiles* files = nullptr);

void CloseCatalogue(AreaCatalogue& cat);

// The description of the file in catalogue record fileNum: its text up to the
// first zero byte. Nothing when the catalogue is closed, the length is 0, or
// any part cannot be read in full or allocated.
OptionalText ReadDescription(AreaCatalogue& cat, std::uint16_t fileNum);

}  // namespace kavro
