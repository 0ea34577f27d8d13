// Writers of a single index record and of barricade files.
#include "bbs_file_writers.h"

namespace kavro::formats {

std::string IndexRecordBytes(const IndexEntry& entry) {
    return IndexFileBytes({entry});
}

std::string BarricadeFileText(const std::vector<BarricadeEntry>& entries) {
    std::string text;
    for (const BarricadeEntry& entry : entries) text += entry.name + " " + entry.priv + "\r\n";
    return text;
}

}  // namespace kavro::formats
