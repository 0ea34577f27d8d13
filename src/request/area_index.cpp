// The BBS's master file index: every indexed file name is offered to the
// requests, so that each match becomes a candidate that knows its area and
// its record in the area's catalogue.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "base/log.h"
#include "formats/master_index.h"
#include "platform/files.h"
#include "platform/mapped_file.h"
#include "request/area_file_name.h"
#include "request/candidate_batch.h"
#include "request/compiled_requests.h"
#include "request/request.h"

namespace kavro {

namespace {

using formats::IndexNameLength;
using formats::kIndexNameWidth;
using formats::kIndexRecordBytes;

// Where the host cannot map the index, it is read in blocks of whole
// records; the stream's own 4096-byte buffer is passed by for reads this
// large.
constexpr std::size_t kBlockSize = 4096 * kIndexRecordBytes;

// The index is mapped this much at a time: a part of whole records, and
// no more of the file than that counted as the program's memory at once.
constexpr std::size_t kMappedPart = std::size_t{2} << 20;
static_assert(kMappedPart % kIndexRecordBytes == 0 && kMappedPart % kMappedPartAlignment == 0);

// What reading the index found besides its names.
struct IndexReading {
    bool damaged = false;     // a matching record was skipped as damaged
    bool readFailed = false;  // a read error ended the reading early
};

// Offers the name (of len characters) of a record that passed the quick
// test; false when memory ran out.
bool OfferRecord(const unsigned char* record, std::size_t len, CompiledRequests& reqs,
                 CandidateBatch& batch, IndexReading& reading, std::vector<std::uint32_t>& groups) {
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

// The records one scan copies at most before they are offered: a wildcard
// that lets most names through costs a scan per this many of them.
constexpr std::size_t kPassedRoom = 4096;

// Where a scan of the index's bytes stopped, and how many records that
// passed the quick test it copied.
struct Scanned {
    const unsigned char* next;  // where the next scan starts (end when done)
    std::size_t count;
};

// Copies the records from records on, up to end, that pass the quick test
// into passed (room for kPassedRoom records), stopping when that is full.
// Requests of plain names only need just the first two bytes of most
// records.
//
// It reads the index's bytes and the requests' tables and does nothing
// else: no allocation, no object with a destructor, no call but the tests
// and memcpy. That is why it alone runs while a mapping is read that a fault
// may abandon (ReadMapped): the candidates are made from the copies, after.
template <bool kLiteralsOnly>
Scanned ScanRecords(const unsigned char* records, const unsigned char* end,
                    const CompiledRequests& reqs, unsigned char* passed) {
    std::size_t count = 0;
    const auto copy = [&](const unsigned char* record) {
        std::memcpy(passed + count * kIndexRecordBytes, record, kIndexRecordBytes);
        ++count;
    };
    if constexpr (kLiteralsOnly) {
        for (const unsigned char* record = records; record != end; record += kIndexRecordBytes) {
            // Four records a step while none of them can be one.
            constexpr std::size_t kStep = 4 * kIndexRecordBytes;
            while (static_cast<std::size_t>(end - record) >= kStep &&
                   !(reqs.MayBeLiteral(record) || reqs.MayBeLiteral(record + 16) ||
                     reqs.MayBeLiteral(record + 32) || reqs.MayBeLiteral(record + 48))) {
                formats::PrefetchIndexAhead(record);
                record += kStep;
            }
            if (record == end) break;
            if (!reqs.MayBeLiteral(record)) continue;
            // The few that share a literal's first two bytes must also
            // share its length and last two before their name is looked up.
            if (!reqs.MayMatchPadded(record, IndexNameLength(record))) continue;
            if (count == kPassedRoom) return {record, count};
            copy(record);
        }
    } else if (reqs.TakesSteps()) {
        // Most records are turned away many at a time; those that pass
        // come a step at a time. A step that would not fit is scanned
        // again by the next scan.
        for (auto passing = reqs.NextPassing(records, end); passing.records != 0;
             passing = reqs.NextPassing(passing.next, end)) {
            if (count + CompiledRequests::kPassingStep > kPassedRoom) return {passing.step, count};
            for (unsigned bits = passing.records; bits != 0; bits &= bits - 1) {
                copy(passing.step +
                     static_cast<std::size_t>(std::countr_zero(bits)) * kIndexRecordBytes);
            }
        }
    } else {
        for (const unsigned char* record = records; record != end; record += kIndexRecordBytes) {
            formats::PrefetchIndexAhead(record);
            if (!reqs.MayMatchPadded(record, IndexNameLength(record))) continue;
            if (count == kPassedRoom) return {record, count};
            copy(record);
        }
    }
    return {end, count};
}

Scanned Scan(const unsigned char* records, const unsigned char* end, const CompiledRequests& reqs,
             unsigned char* passed) {
    return reqs.LiteralsOnly() ? ScanRecords<true>(records, end, reqs, passed)
                               : ScanRecords<false>(records, end, reqs, passed);
}

// Offers the records a scan copied; false when memory ran out.
bool OfferPassed(const unsigned char* passed, std::size_t count, CompiledRequests& reqs,
                 CandidateBatch& batch, IndexReading& reading, std::vector<std::uint32_t>& groups) {
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* record = passed + i * kIndexRecordBytes;
        if (!OfferRecord(record, IndexNameLength(record), reqs, batch, reading, groups))
            return false;
    }
    return true;
}

// What the reading of the index needs besides the index: the requests, the
// candidates made, what the reading found, and the room of every scan.
struct IndexOffer {
    CompiledRequests& reqs;
    CandidateBatch& batch;
    IndexReading& reading;
    std::vector<std::uint32_t> groups{};
    std::vector<unsigned char> passed = std::vector<unsigned char>(kPassedRoom * kIndexRecordBytes);
};

// Offers the whole records of the bytes, in file order; false when memory
// ran out.
bool OfferBytes(const unsigned char* bytes, std::size_t size, IndexOffer& o) {
    const unsigned char* end = bytes + (size - size % kIndexRecordBytes);
    for (const unsigned char* at = bytes; at != end;) {
        const Scanned scanned = Scan(at, end, o.reqs, o.passed.data());
        if (!OfferPassed(o.passed.data(), scanned.count, o.reqs, o.batch, o.reading, o.groups))
            return false;
        at = scanned.next;
    }
    return true;
}

// Offers the records of the index (of size bytes, when the host can map it)
// through mappings of a whole part at a time; returns where the rest is to
// be read from (the size when all of it was mapped), or nothing when memory
// ran out. A file cut short under its mapping is a failed read: the scan
// of the mapping stops at the fault, and nothing else was under way.
//
// What is left short of a whole part (the end of the index, or all of a
// small one) is read, not mapped: such a mapping cannot take the host's
// large pages, and on a virtual machine the first touch of each small page
// cost several times what copying its bytes costs.
std::optional<std::uint64_t> OfferMappedIndex(std::FILE* index, IndexOffer& o,
                                              std::optional<std::uint64_t> size) {
    if (!size) return 0;
    std::uint64_t at = 0;
    while (*size - at >= kMappedPart) {
        const MappedFile part = MapFilePart(index, at, kMappedPart);
        if (!part) return at;
        const unsigned char* const end = part.data() + part.size();
        for (const unsigned char* from = part.data(); from != end;) {
            Scanned scanned{};
            auto scan = [&] { scanned = Scan(from, end, o.reqs, o.passed.data()); };
            if (!ReadMapped(part, scan)) {
                o.reading.readFailed = true;
                return *size;
            }
            if (!OfferPassed(o.passed.data(), scanned.count, o.reqs, o.batch, o.reading, o.groups))
                return std::nullopt;
            from = scanned.next;
        }
        at += kMappedPart;
    }
    return at;
}

// Offers every whole record's name, in file order; false when memory ran
// out. reading tells whether a record was damaged and whether a read failed.
bool OfferIndex(std::FILE* index, CompiledRequests& reqs, CandidateBatch& batch,
                IndexReading& reading) {
    IndexOffer o{reqs, batch, reading};
    const std::optional<std::uint64_t> size = MappableSize(index);
    const std::optional<std::uint64_t> mappedTo = OfferMappedIndex(index, o, size);
    if (!mappedTo) return false;
    if (reading.readFailed) return true;
    // All of it mapped: nothing is left to read (a trailing partial record
    // is no file).
    if (size && *mappedTo >= *size - *size % kIndexRecordBytes) return true;
    // What could not be mapped is read; a mapped part ends on a record's end.
    if (*mappedTo > 0 && !SeekTo(index, *mappedTo)) {
        reading.readFailed = true;
        return true;
    }
    std::vector<unsigned char> block(kBlockSize);
    std::size_t have = 0;
    for (;;) {
        const std::size_t wanted = block.size() - have;
        const std::size_t got = ReadBytes(index, block.data() + have, wanted);
        have += got;
        const std::size_t whole = have - have % kIndexRecordBytes;
        if (!OfferBytes(block.data(), whole, o)) return false;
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
    File index = std::move(cfg->base.index);
    if (!index && path) index = OpenFile(cfg->files, path, "rb", Share::DenyNone);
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
