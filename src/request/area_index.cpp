// The BBS's master file index: every indexed file name is offered to the
// requests, so that each match becomes a candidate that knows its area and
// its record in the area's catalogue.
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/files.h"
#include "platform/le_bytes.h"
#include "request/request.h"
#include "run/log.h"

namespace kavro {

namespace {

// One index record: the name (zero-padded, unterminated at 12 characters),
// the area number and the catalogue record number.
constexpr std::size_t kIndexRecordSize = 16;
constexpr std::size_t kIndexNameRoom = 12;
constexpr std::size_t kIndexAreaOffset = 12;
constexpr std::size_t kIndexFileOffset = 14;

}  // namespace

int LoadIndex(Config* cfg) {
    const char* path = cfg->indexPath ? cfg->indexPath->c_str() : nullptr;
    File index = path ? OpenFile(path, "rb", Share::DenyNone) : File{};
    if (!index) {
        LogErr("Error: Unable to open index file:\n");
        LogErr("       %s.\n", path ? path : "(null)");
        return 0;
    }

    FLsetCompare(cfg->reqList, CmpReqInfoToStr);
    FLsetCompare(cfg->rspList, CmpRspInfoToRspInfo);

    std::array<unsigned char, kIndexRecordSize> record;
    // A trailing partial record is not a file: the reading simply ends.
    while (ReadBytes(index.get(), record.data(), record.size()) == record.size()) {
        char name[kIndexNameRoom + 1] = {};
        std::memcpy(name, record.data(), kIndexNameRoom);
        const std::uint16_t areaNum = ReadLe16(record.data() + kIndexAreaOffset);
        const std::uint16_t fileNum = ReadLe16(record.data() + kIndexFileOffset);
        if (!AddCandidates(cfg, name, name, areaNum, fileNum)) {
            LogErr("Error: Insufficient memory.\n");
            return 0;
        }
    }
    return 1;
}

}  // namespace kavro
