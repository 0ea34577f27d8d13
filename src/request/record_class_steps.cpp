// The quick test of index records four a step by byte classes (AVX2): two
// records in each 32-byte register, one in each half, so that the shifts
// that line a byte up with the bytes after it stay within its record. For
// every byte, the classes of pairs it may begin and those of pairs it may
// end come from the nibble tables; a class that survives at a place where
// its pairs count (after the byte, for a name's last pair, a NUL or the end
// of the name field) marks the record as a suspect, and so does a name of
// fewer than two characters. The suspects are tested record by record, as
// in the other steps, so this way finds the same records as every other.
#include <cstddef>
#include <cstdint>

#include "formats/master_index.h"
#include "request/compiled_requests.h"
#include "request/pair_classes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KAVRO_CLASS_STEPS 1
#endif

namespace kavro {

#if defined(KAVRO_CLASS_STEPS)
namespace {

constexpr std::size_t kRecordBytes = formats::kIndexRecordBytes;
constexpr std::size_t kStepBytes = 4 * kRecordBytes;
static_assert(kRecordBytes == PairClasses::kLane && formats::kIndexNameWidth == 12,
              "a record a half register, the name field's end at byte 12");

// Bytes set at the given places of both halves.
constexpr PairClasses::Lanes LanesAt(std::size_t first, std::size_t last) {
    PairClasses::Lanes lanes{};
    for (std::size_t at = first; at <= last; ++at) {
        lanes[at] = 0xFF;
        lanes[at + PairClasses::kLane] = 0xFF;
    }
    return lanes;
}
// The end of the name field, which ends a name of 12 characters.
constexpr PairClasses::Lanes kFieldEnd = LanesAt(12, 12);
// A NUL here leaves a name shorter than two characters.
constexpr PairClasses::Lanes kShortName = LanesAt(0, 1);

[[gnu::target("avx2")]] inline __m256i Load(const PairClasses::Lanes& lanes) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes.data()));
}

struct ClassTables {
    __m256i firstLow;
    __m256i firstHigh;
    __m256i secondLow;
    __m256i secondHigh;
    __m256i endPlaces;
    __m256i otherPlaces;
    __m256i anyStart;
    __m256i fieldEnd;
    __m256i shortName;
    __m256i nibble;
};

// Non-zero bytes in the half of each record that may pass.
[[gnu::target("avx2")]] inline __m256i Suspicions(const ClassTables& t, __m256i bytes) {
    const __m256i low = _mm256_and_si256(bytes, t.nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), t.nibble);
    const __m256i first = _mm256_and_si256(_mm256_shuffle_epi8(t.firstLow, low),
                                           _mm256_shuffle_epi8(t.firstHigh, high));
    const __m256i second = _mm256_and_si256(_mm256_shuffle_epi8(t.secondLow, low),
                                            _mm256_shuffle_epi8(t.secondHigh, high));
    // The classes of the pair that each byte begins.
    const __m256i pairs = _mm256_and_si256(first, _mm256_srli_si256(second, 1));
    const __m256i nuls = _mm256_cmpeq_epi8(bytes, _mm256_setzero_si256());
    // The name-end classes at the byte after a pair, moved back to the
    // pair's first byte, where the other classes already stand; those that
    // also ask for a pair at the start keep only the classes of the
    // record's first pair (its byte 0 spread over its half).
    const __m256i ends = _mm256_and_si256(_mm256_or_si256(nuls, t.fieldEnd), t.endPlaces);
    const __m256i starts =
        _mm256_or_si256(_mm256_shuffle_epi8(pairs, _mm256_setzero_si256()), t.anyStart);
    const __m256i places =
        _mm256_or_si256(_mm256_and_si256(_mm256_srli_si256(ends, 2), starts), t.otherPlaces);
    return _mm256_or_si256(_mm256_and_si256(pairs, places), _mm256_and_si256(nuls, t.shortName));
}

// A bit for each half of suspicions that holds a non-zero byte: bit 0 the
// first record.
[[gnu::target("avx2")]] inline unsigned SuspectHalves(__m256i suspicions) {
    const auto clear = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(suspicions, _mm256_setzero_si256())));
    return static_cast<unsigned>((clear & 0xFFFFu) != 0xFFFFu) |
           static_cast<unsigned>((clear >> 16) != 0xFFFFu) << 1;
}

}  // namespace

[[gnu::target("avx2")]] const unsigned char* CompiledRequests::SkipStepsByClasses(
    const unsigned char*& record, const unsigned char* end, unsigned& passing) const {
    const PairClasses& classes = *pairClasses_;
    const ClassTables tables{Load(classes.firstLow),  Load(classes.firstHigh),
                             Load(classes.secondLow), Load(classes.secondHigh),
                             Load(classes.endPlaces), Load(classes.otherPlaces),
                             Load(classes.anyStart),  Load(kFieldEnd),
                             Load(kShortName),        _mm256_set1_epi8(0x0F)};
    for (; static_cast<std::size_t>(end - record) >= kStepBytes; record += kStepBytes) {
        formats::PrefetchIndexAhead(record);
        const __m256i low =
            Suspicions(tables, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(record)));
        const __m256i high = Suspicions(
            tables,
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(record + 2 * kRecordBytes)));
        const __m256i both = _mm256_or_si256(low, high);
        if (_mm256_testz_si256(both, both) != 0) continue;
        passing = Passing(record, SuspectHalves(low) | SuspectHalves(high) << 2);
        if (passing != 0) return record;
    }
    return nullptr;
}
#else
const unsigned char* CompiledRequests::SkipStepsByClasses(const unsigned char*& record,
                                                          const unsigned char* end,
                                                          unsigned& passing) const {
    (void)record;
    (void)end;
    (void)passing;
    return nullptr;
}
#endif

}  // namespace kavro
