// The stamp of one build of the file base. kavro-index gives each build a
// number of its own and writes it into the three files a call opens by their
// configured paths (the master index, the areas file and the long-name
// list), each time where no reader of the format looks for anything else. A
// call that finds one stamp in all three reads one build. The areas file
// also names the lock file of the build's catalogues folder, which a call
// holds shared for as long as it may read those catalogues.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/areas_file.h"

namespace kavro::formats {

using BaseStamp = std::uint64_t;

// The stamp as 16 upper-case hexadecimal digits: the name of the build's
// catalogues folder, and its text in the long-name list.
std::string BaseStampText(BaseStamp stamp);
// The stamp of such a text; nothing for any other text.
std::optional<BaseStamp> BaseStampOfText(std::string_view text);

// The master index: a tail after the last record, shorter than a record, so
// that every reader of whole records passes it by.
inline constexpr std::size_t kIndexStampBytes = 12;
std::string IndexStampTail(BaseStamp stamp);
// The stamp of an index whose bytes after the last whole record are tail.
std::optional<BaseStamp> IndexStampOf(std::string_view tail);

// The areas file: the first record's bytes from offset 6 to the area's file
// path hold a tag, the stamp and the DOS path of the lock file.
inline constexpr std::size_t kAreasStampOffset = 6;
inline constexpr std::size_t kAreasStampEnd = kAreaFilePathOffset;

struct AreasStamp {
    BaseStamp stamp = 0;
    std::string lockPath{};  // empty: the build has no lock file
};

// Writes the stamp into the first record of an areas file's bytes; a lock
// path too long for its room throws std::length_error.
void PutAreasStamp(std::string& areasBytes, const AreasStamp& stamp);
// The stamp of an areas file whose first record is first.
std::optional<AreasStamp> AreasStampOf(const AreaRecord& first);

// The long-name list: a comment line among those at its head, which is
// looked for in the first kLongNamesHeadBytes of the file.
inline constexpr std::size_t kLongNamesHeadBytes = 512;
std::string LongNamesStampLine(BaseStamp stamp);  // ends in CR LF
std::optional<BaseStamp> LongNamesStampOf(std::string_view head);

}  // namespace kavro::formats
