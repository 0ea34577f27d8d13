// The quick test of index records many at a time with AVX2
// (CompiledRequests::NextPassing), beside the plain rule, MayMatchPadded,
// which it must equal. A step of four records computes, with one branch at
// its end, a verdict that is true whenever one of them may pass MayMatchPadded:
// their end pairs and head pairs looked up in the byte tables and ORed
// together, names of fewer than two characters (which take the test record
// by record), and the first two bytes of every floating run compared with
// all places of the four records. Only a step whose verdict is true is
// tested again record by record (only the records it suspects), so every
// way finds exactly the records that MayMatchPadded lets through.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "formats/master_index.h"
#include "platform/le_bytes.h"
#include "request/compiled_requests.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KAVRO_AVX2_STEPS 1
#endif

namespace kavro {

namespace {

constexpr std::size_t kStep = 4;  // records
constexpr std::size_t kRecordBytes = formats::kIndexRecordBytes;
constexpr std::size_t kStepBytes = kStep * kRecordBytes;
static_assert(kRecordBytes == 16 && formats::kIndexNameWidth == 12, "the masks below");

// The floating runs a step looks for: none, one or two (kept in registers
// for the whole scan), or more.
constexpr int kNoRuns = 0;
constexpr int kTwoRuns = 2;
constexpr int kMoreRuns = 3;

// Every record of a step, as a bit per record.
constexpr unsigned kAllRecords = (1u << kStep) - 1;

// For each record of the step at record, whether a table holds its end
// pair (at the given offsets from record) and with kHead its head pair, in
// passes; the passes ORed. The head table's lengths are left out: a record
// that only they would turn away is tested on its own.
template <bool kHead>
inline unsigned PassAnchored(const unsigned char* record, const std::size_t (&endPairAt)[kStep],
                             const unsigned char* endPairs, const unsigned char* headPairs,
                             unsigned (&passes)[kStep]) {
#pragma GCC unroll 4
    for (std::size_t i = 0; i < kStep; ++i) {
        passes[i] = endPairs[ReadLe16(record + endPairAt[i])];
        if constexpr (kHead) passes[i] |= headPairs[ReadLe16(record + i * kRecordBytes)];
    }
    return passes[0] | passes[1] | passes[2] | passes[3];
}

// The records that passes mark, a bit per record.
inline unsigned RecordBits(const unsigned (&passes)[kStep]) {
    unsigned bits = 0;
#pragma GCC unroll 4
    // Not (passes[i] != 0 ? 1u : 0u) << i: GCC 12's shift check
    // (-fsanitize=undefined) miscompiles that form into wrong bits.
    for (std::size_t i = 0; i < kStep; ++i) bits |= static_cast<unsigned>(passes[i] != 0) << i;
    return bits;
}

}  // namespace

#if defined(KAVRO_AVX2_STEPS)
namespace {

// A run start's 16 repeated bytes in both halves of a 32-byte register.
[[gnu::target("avx2")]] inline __m256i Repeated32(const unsigned char* repeated) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(repeated)));
}

// Marks in lowPlaces and highPlaces the places where a run starts with
// first and second, in the records of low and high; next: their bytes
// shifted by one.
[[gnu::target("avx2")]] inline void AddPlaces32(__m256i& lowPlaces, __m256i& highPlaces,
                                                const __m256i& low, const __m256i& lowNext,
                                                const __m256i& high, const __m256i& highNext,
                                                const __m256i& first, const __m256i& second) {
    lowPlaces = _mm256_or_si256(lowPlaces, _mm256_and_si256(_mm256_cmpeq_epi8(low, first),
                                                            _mm256_cmpeq_epi8(lowNext, second)));
    highPlaces = _mm256_or_si256(highPlaces, _mm256_and_si256(_mm256_cmpeq_epi8(high, first),
                                                              _mm256_cmpeq_epi8(highNext, second)));
}

// Where in the 32 bytes of two records (a bit per NUL) the name of the
// first (second: kSecond) ends, plus two: its first NUL from its third
// byte on, its bytes after the twelfth counted as NULs. A shorter name
// (sent on by shortNames) gives its second byte's place.
template <bool kSecond>
[[gnu::target("avx2,bmi")]] inline std::size_t NameEnd32(unsigned nuls) {
    if constexpr (kSecond) return _tzcnt_u32((nuls & 0xFFFC0000u) | 0x10000000u);
    return _tzcnt_u32((nuls & 0xFFFCu) | 0x1000u);
}

}  // namespace

// Two records in each 32-byte register: the shift by one byte that lines a
// record's next bytes up works within each record's half.
template <bool kHead, int kRuns>
[[gnu::target("avx2,bmi")]] const unsigned char* CompiledRequests::SkipStepsAvx2(
    const unsigned char*& record, const unsigned char* end, unsigned& passing) const {
    const unsigned char* const endPairs = endBytes_.data();
    const unsigned char* const headPairs = headBytes_.data();
    const RunStart* const starts = runStarts_.data();
    const RunStart* const startsEnd = starts + floatingRuns_.size();
    const __m256i nul = _mm256_setzero_si256();
    // The first two run starts in registers, as above.
    __m256i firstA = nul;
    __m256i secondA = nul;
    __m256i firstB = nul;
    __m256i secondB = nul;
    if constexpr (kRuns != kNoRuns) {
        firstA = Repeated32(starts[0].first.data());
        secondA = Repeated32(starts[0].second.data());
        firstB = Repeated32(starts[1].first.data());
        secondB = Repeated32(starts[1].second.data());
    }
    for (; static_cast<std::size_t>(end - record) >= kStepBytes; record += kStepBytes) {
        formats::PrefetchIndexAhead(record);
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(record));
        const __m256i high =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(record + 2 * kRecordBytes));
        const auto lowNuls =
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, nul)));
        const auto highNuls =
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, nul)));
        const unsigned shortNames = (lowNuls | highNuls) & 0x30003u;
        const std::size_t endPairAt[kStep] = {NameEnd32<false>(lowNuls) - 2,
                                              NameEnd32<true>(lowNuls) - 2,
                                              NameEnd32<false>(highNuls) + 2 * kRecordBytes - 2,
                                              NameEnd32<true>(highNuls) + 2 * kRecordBytes - 2};
        unsigned passes[kStep];
        const unsigned anchored =
            PassAnchored<kHead>(record, endPairAt, endPairs, headPairs, passes);
        // The places of run starts in records 0 and 1, in records 2 and 3.
        __m256i lowPlaces = nul;
        __m256i highPlaces = nul;
        if constexpr (kRuns != kNoRuns) {
            const __m256i lowNext = _mm256_srli_si256(low, 1);
            const __m256i highNext = _mm256_srli_si256(high, 1);
            AddPlaces32(lowPlaces, highPlaces, low, lowNext, high, highNext, firstA, secondA);
            AddPlaces32(lowPlaces, highPlaces, low, lowNext, high, highNext, firstB, secondB);
            if constexpr (kRuns == kMoreRuns) {
                for (const RunStart* start = starts + 2; start < startsEnd; ++start) {
                    AddPlaces32(lowPlaces, highPlaces, low, lowNext, high, highNext,
                                Repeated32(start->first.data()), Repeated32(start->second.data()));
                }
            }
        }
        const auto floating =
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(lowPlaces, highPlaces)));
        if ((anchored | shortNames | floating) != 0) {
            unsigned suspects = RecordBits(passes);
            if (shortNames != 0) suspects = kAllRecords;
            const auto lowBits = static_cast<unsigned>(_mm256_movemask_epi8(lowPlaces));
            const auto highBits = static_cast<unsigned>(_mm256_movemask_epi8(highPlaces));
            if ((lowBits & 0xFFFFu) != 0) suspects |= 1u;
            if ((lowBits >> 16) != 0) suspects |= 2u;
            if ((highBits & 0xFFFFu) != 0) suspects |= 4u;
            if ((highBits >> 16) != 0) suspects |= 8u;
            passing = Passing(record, suspects);
            if (passing != 0) return record;
        }
    }
    return nullptr;
}
#else
template <bool kHead, int kRuns>
const unsigned char* CompiledRequests::SkipStepsAvx2(const unsigned char*& record,
                                                     const unsigned char* end,
                                                     unsigned& passing) const {
    (void)record;
    (void)end;
    (void)passing;
    return nullptr;  // never taken: BestSteps gives Single
}
#endif

CompiledRequests::Steps CompiledRequests::BestSteps() {
#if defined(KAVRO_AVX2_STEPS)
    // The processor and the system must both support the 32-byte
    // registers, which the compiler's check sees to; every processor with
    // AVX2 has the bit count of BMI, but it is asked all the same. The
    // processor is read first, in case this runs before the runtime's own
    // start-up code has read it.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi")) return Steps::Avx2;
#endif
    return Steps::Single;
}

unsigned CompiledRequests::Passing(const unsigned char* record, unsigned suspects) const {
    unsigned passing = 0;
    for (unsigned bit = 1; suspects >= bit; bit <<= 1, record += kRecordBytes) {
        if ((suspects & bit) == 0) continue;
        const std::size_t len = formats::IndexNameLength(record);
        // MayMatchFurther asks MayMatchPadded's first verdicts again (a
        // floating run that it finds has its start in the record): the
        // same answer for a name of one character or more, without the
        // first verdicts' cost, which most suspects pass.
        const bool passes = len != 0 ? MayMatchFurther(record, len) : MayMatchPadded(record, len);
        if (passes) passing |= bit;
    }
    return passing;
}

CompiledRequests::PassingRecords CompiledRequests::NextPassingBy(Steps steps,
                                                                 const unsigned char* record,
                                                                 const unsigned char* end) const {
    using Skip = const unsigned char* (CompiledRequests::*)(const unsigned char*&,
                                                            const unsigned char*, unsigned&) const;
    // By head table or not, and floating runs.
    static constexpr Skip kSkips[2][3] = {{&CompiledRequests::SkipStepsAvx2<false, kNoRuns>,
                                           &CompiledRequests::SkipStepsAvx2<false, kTwoRuns>,
                                           &CompiledRequests::SkipStepsAvx2<false, kMoreRuns>},
                                          {&CompiledRequests::SkipStepsAvx2<true, kNoRuns>,
                                           &CompiledRequests::SkipStepsAvx2<true, kTwoRuns>,
                                           &CompiledRequests::SkipStepsAvx2<true, kMoreRuns>}};
    static_assert(kPassingStep == kStep);
    // Without the byte tables there are no steps (see Steps).
    if (steps == Steps::Avx2 && !endBytes_.empty()) {
        const std::size_t runs = floatingRuns_.empty() ? 0 : floatingRuns_.size() <= 2 ? 1 : 2;
        const Skip skip = kSkips[headLengths_ != 0][runs];
        unsigned passing = 0;
        if (const unsigned char* step = (this->*skip)(record, end, passing)) {
            return {step, passing, step + kStepBytes};
        }
    }
    // The records that make no whole step, or all of them, one at a time.
    for (; record != end; record += kRecordBytes) {
        if (MayMatchPadded(record, formats::IndexNameLength(record))) {
            return {record, 1u, record + kRecordBytes};
        }
    }
    return {end, 0, end};
}

}  // namespace kavro
