// Writer of the BBS's master file index.
#include "formats/master_index.h"

#include "formats/field_text.h"

namespace kavro::formats {

// Written in place: an index of a million names is built without a string
// per record.
std::string IndexFileBytes(const std::vector<IndexEntry>& entries) {
    std::string bytes;
    bytes.reserve(entries.size() * kIndexRecordBytes);
    for (const IndexEntry& entry : entries) {
        const std::size_t at = bytes.size();
        bytes.resize(at + kIndexRecordBytes, '\0');
        PutFieldText(bytes, at, kIndexNameWidth, entry.name, "index name");
        PutLe16(bytes.data() + at + kIndexAreaOffset, entry.area);
        PutLe16(bytes.data() + at + kIndexFileOffset, entry.fileNum);
    }
    return bytes;
}

}  // namespace kavro::formats
