// The BBS's master file index: every indexed file name is offered to the
// requests, so that each match becomes a candidate that knows its area and
// its record in the area's catalogue.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "formats/master_index.h"
#include "platform/files.h"
#include "request/candidate_batch.h"
#include "request/compiled_requests.h"
#include "request/request.h"

namespace kavro {

namespace {

using formats::IndexNameLength;
using formats::kIndexNameWidth;
using formats::kIndexRecordBytes;

// The index is read in blocks of whole records; the stream's own 4096-byte
// buffer is passed by for reads this large.
constexpr std::size_t kBlockSize = 4096 * kIndexRecordBytes;

// A name that could leave its area's folder: one with a path separator, a
// drive colon, or that is the parent folder itself. Such a name is no file of
// the area but a damaged (or hostile) record.
bool LeavesArea(const char* name, std::size_t len) {
    const std::string_view text(name, len);
    return text.find_first_of("\\/:") != std::string_view::npos || text == "..";
}

// What reading the index found besides its names.
struct IndexReading {
    bool damaged = false;     // a matching record was skipped as damaged
    bool readFailed = false;  // a read error ended the reading early
};

// Offers the name (of len characters) of a record that passed the quick
// test; false when memory ran out. Inlined into each loop of the scan.
[[gnu::always_inline]] inline bool OfferRecord(const unsigned char* record, std::size_t len,
                                               CompiledRequests& reqs, CandidateBatch& batch,
                                               IndexReading& reading,
                                               std::vector<std::uint32_t>& groups) {
    // Area 65535 marks alias candidates, which the area search passes
    // by: such a record would be sent by its bare name from the run's
    // directory. No area has that number, so the record is no file.
    const std::uint16_t areaNum = formats::IndexAreaNumber(record);
    if (areaNum == kAliasArea) return true;
    char name[kIndexNameWidth + 1];
    std::memcpy(name, record, kIndexNameWidth);
    name[len] = '\0';
    reqs.MatchGroups(name, len, groups);
    if (groups.empty() && !reqs.AnyRetired()) return true;
    // Skipped as a record of the aliases' area is: looked at only once
    // it matches, so the names that match nothing cost nothing more. A
    // match of a retired group counts too: it is a match all the same.
    if (LeavesArea(name, len)) {
        if (!groups.empty() || reqs.MatchesRetired(name, len)) reading.damaged = true;
        return true;
    }
    if (groups.empty()) return true;
    return batch.Offer(reqs, groups, name, areaNum, formats::IndexFileNumber(record));
}

// Offers the names of the whole records at records, up to end, in file
// order; false when memory ran out. Requests of plain names only need just
// the first two bytes of most records.
template <bool kLiteralsOnly>
bool OfferRecords(const unsigned char* records, const unsigned char* end, CompiledRequests& reqs,
                  CandidateBatch& batch, IndexReading& reading,
                  std::vector<std::uint32_t>& groups) {
    if constexpr (kLiteralsOnly) {
        for (const unsigned char* record = records; record != end; record += kIndexRecordBytes) {
            // Four records a step while none of them can be one.
            constexpr std::size_t kStep = 4 * kIndexRecordBytes;
            while (static_cast<std::size_t>(end - record) >= kStep &&
                   !(reqs.MayBeLiteral(record) || reqs.MayBeLiteral(record + 16) ||
                     reqs.MayBeLiteral(record + 32) || reqs.MayBeLiteral(record + 48))) {
                record += kStep;
            }
            if (record == end) break;
            if (!reqs.MayBeLiteral(record)) continue;
            // The few that share a literal's first two bytes must also
            // share its length and last two before their name is looked up.
            const std::size_t len = IndexNameLength(record);
            if (!reqs.MayMatchPadded(record, len)) continue;
            if (!OfferRecord(record, len, reqs, batch, reading, groups)) return false;
        }
    } else if (reqs.TakesSteps()) {
        // Most records are turned away many at a time; those that pass
        // come a step at a time.
        for (auto passing = reqs.NextPassing(records, end); passing.records != 0;
             passing = reqs.NextPassing(passing.next, end)) {
            for (unsigned bits = passing.records; bits != 0; bits &= bits - 1) {
                const unsigned char* const record =
                    passing.step +
                    static_cast<std::size_t>(std::countr_zero(bits)) * kIndexRecordBytes;
                if (!OfferRecord(record, IndexNameLength(record), reqs, batch, reading, groups)) {
                    return false;
                }
            }
        }
    } else {
        for (const unsigned char* record = records; record != end; record += kIndexRecordBytes) {
            const std::size_t len = IndexNameLength(record);
            if (!reqs.MayMatchPadded(record, len)) continue;
            if (!OfferRecord(record, len, reqs, batch, reading, groups)) return false;
        }
    }
    return true;
}

// Offers every whole record's name, in file order; false when memory ran
// out. reading tells whether a record was damaged and whether a read failed.
bool OfferIndex(std::FILE* index, CompiledRequests& reqs, CandidateBatch& batch,
                IndexReading& reading) {
    std::vector<unsigned char> block(kBlockSize);
    std::vector<std::uint32_t> groups;
    std::size_t have = 0;
    for (;;) {
        const std::size_t wanted = block.size() - have;
        const std::size_t got = ReadBytes(index, block.data() + have, wanted);
        have += got;
        const std::size_t whole = have - have % kIndexRecordBytes;
        const unsigned char* records = block.data();
        const bool ok =
            reqs.LiteralsOnly()
                ? OfferRecords<true>(records, records + whole, reqs, batch, reading, groups)
                : OfferRecords<false>(records, records + whole, reqs, batch, reading, groups);
        if (!ok) return false;
        if (ReadFailed(index)) {
            reading.readFailed = true;
            return true;
        }
        // A trailing partial record is not a file: the reading simply ends.
        if (got < wanted) return true;
        std::memmove(block.data(), block.data() + whole, have - whole);
        have -= whole;
    }
}

void LogUnopenable(const char* path) {
    LogErr("Error: Unable to open index file:\n");
    LogErr("       %s.\n", path ? path : "(null)");
}

}  // namespace

int LoadIndex(Config* cfg) {
    const char* path = cfg->indexPath ? cfg->indexPath->c_str() : nullptr;
    File index = path ? OpenFile(path, "rb", Share::DenyNone) : File{};
    if (!index) {
        LogUnopenable(path);
        return 0;
    }

    FLsetCompare(cfg->reqList, CmpReqInfoToStr);
    FLsetCompare(cfg->rspList, CmpRspInfoToRspInfo);

    // Each record is offered to every request as AddCandidates offers it,
    // through the compiled requests and a batch of candidates.
    IndexReading reading;
    bool ok = false;
    try {
        CompiledRequests reqs(cfg->reqList);
        CandidateBatch batch(cfg);
        try {
            ok = OfferIndex(index.get(), reqs, batch, reading);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        batch.Finish();
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        LogErr("Error: Insufficient memory.\n");
        return 0;
    }
    if (reading.damaged) {
        LogErr("Warning: Skipped damaged record in index file:\n");
        LogErr("         %s.\n", path);
    }
    // Names the failed read kept back could have matched: the index is
    // not known, as if it could not be opened.
    if (reading.readFailed) {
        LogUnopenable(path);
        return 0;
    }
    return 1;
}

}  // namespace kavro
