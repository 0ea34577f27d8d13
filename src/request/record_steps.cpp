// The quick test of index records many at a time (CompiledRequests::
// NextMayMatch). A step of four records computes, with one branch at its
// end, a verdict that is true whenever one of them may pass MayMatchPadded:
// their end pairs and head pairs looked up in the byte tables and ORed
// together, names of fewer than two characters (which take the test record
// by record), and the first two bytes of every floating run compared with
// all places of the four records. Only a step whose verdict is true is
// tested again record by record, so every way finds exactly the records
// that MayMatchPadded lets through.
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

// The offset of the last two characters of a record's name, from a bit per
// NUL among its 16 bytes: the bytes after the twelfth count as NULs. A name
// of fewer than two characters gives 0; the step sends it to the test
// record by record, and the two bytes stay inside the record. Bits above
// the sixteenth (the next record's) change nothing.
inline std::size_t EndPairOffset(unsigned nuls) {
    return static_cast<std::uint32_t>(std::countr_zero((nuls >> 2) | 0x400u));
}

// Every record of a step, as a bit per record.
constexpr unsigned kAllRecords = (1u << kStep) - 1;

// For each record of the step at record, whether a table holds its end
// pair (and with kHead, its head pair), in passes; nuls: a bit per NUL of
// each record. The head table's lengths are left out: a record that only
// they would turn away is tested on its own. Returns the passes ORed.
template <bool kHead>
inline unsigned PassAnchored(const unsigned char* record, const unsigned (&nuls)[kStep],
                             const unsigned char* endPairs, const unsigned char* headPairs,
                             unsigned (&passes)[kStep]) {
#pragma GCC unroll 4
    for (std::size_t i = 0; i < kStep; ++i) {
        const unsigned char* const name = record + i * kRecordBytes;
        passes[i] = endPairs[ReadLe16(name + EndPairOffset(nuls[i]))];
        if constexpr (kHead) passes[i] |= headPairs[ReadLe16(name)];
    }
    return passes[0] | passes[1] | passes[2] | passes[3];
}

// The records that passes mark, a bit per record.
inline unsigned RecordBits(const unsigned (&passes)[kStep]) {
    unsigned bits = 0;
    for (std::size_t i = 0; i < kStep; ++i) bits |= (passes[i] != 0 ? 1u : 0u) << i;
    return bits;
}

}  // namespace

template <bool kHead, bool kFloating>
const unsigned char* CompiledRequests::SkipStepsSse2(const unsigned char* record,
                                                     const unsigned char* end,
                                                     unsigned& suspects) const {
#if defined(__SSE2__)
    const unsigned char* const endPairs = endPairs_.data();
    const unsigned char* const headPairs = headPairs_.data();
    const RunStart* const starts = runStarts_.data();
    const RunStart* const startsEnd = starts + floatingRuns_.size();
    const __m128i nul = _mm_setzero_si128();
    // The first two run starts stay in registers (there are at least two,
    // the last one twice when their number is odd); most lists have no
    // more.
    __m128i firstA = nul;
    __m128i secondA = nul;
    __m128i firstB = nul;
    __m128i secondB = nul;
    if constexpr (kFloating) {
        firstA = _mm_load_si128(reinterpret_cast<const __m128i*>(starts[0].first.data()));
        secondA = _mm_load_si128(reinterpret_cast<const __m128i*>(starts[0].second.data()));
        firstB = _mm_load_si128(reinterpret_cast<const __m128i*>(starts[1].first.data()));
        secondB = _mm_load_si128(reinterpret_cast<const __m128i*>(starts[1].second.data()));
    }
    for (; static_cast<std::size_t>(end - record) >= kStepBytes; record += kStepBytes) {
        __m128i bytes[kStep];
        unsigned nuls[kStep];
#pragma GCC unroll 4
        for (std::size_t i = 0; i < kStep; ++i) {
            bytes[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record + i * kRecordBytes));
            nuls[i] = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes[i], nul)));
        }
        const unsigned shortNames = (nuls[0] | nuls[1] | nuls[2] | nuls[3]) & 3u;
        unsigned passes[kStep];
        const unsigned anchored = PassAnchored<kHead>(record, nuls, endPairs, headPairs, passes);
        unsigned floating = 0;
        if constexpr (kFloating) {
            __m128i next[kStep];
#pragma GCC unroll 4
            for (std::size_t i = 0; i < kStep; ++i) next[i] = _mm_srli_si128(bytes[i], 1);
            __m128i places = nul;
            auto addPlaces = [&](const __m128i& first, const __m128i& second) {
#pragma GCC unroll 4
                for (std::size_t i = 0; i < kStep; ++i) {
                    places = _mm_or_si128(places, _mm_and_si128(_mm_cmpeq_epi8(bytes[i], first),
                                                                _mm_cmpeq_epi8(next[i], second)));
                }
            };
            addPlaces(firstA, secondA);
            addPlaces(firstB, secondB);
            for (const RunStart* start = starts + 2; start < startsEnd; ++start) {
                addPlaces(_mm_load_si128(reinterpret_cast<const __m128i*>(start->first.data())),
                          _mm_load_si128(reinterpret_cast<const __m128i*>(start->second.data())));
            }
            floating = static_cast<unsigned>(_mm_movemask_epi8(places));
        }
        if ((anchored | shortNames | floating) != 0) {
            // The run starts are not told apart by record.
            suspects = shortNames != 0 || floating != 0 ? kAllRecords : RecordBits(passes);
            break;
        }
    }
#else
    (void)end;
#endif
    return record;
}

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

}  // namespace

// Two records in each 32-byte register: the shift by one byte that lines a
// record's next bytes up works within each record's half.
template <bool kHead, bool kFloating>
[[gnu::target("avx2")]] const unsigned char* CompiledRequests::SkipStepsAvx2(
    const unsigned char* record, const unsigned char* end, unsigned& suspects) const {
    const unsigned char* const endPairs = endPairs_.data();
    const unsigned char* const headPairs = headPairs_.data();
    const RunStart* const starts = runStarts_.data();
    const RunStart* const startsEnd = starts + floatingRuns_.size();
    const __m256i nul = _mm256_setzero_si256();
    // The first two run starts in registers, as above.
    __m256i firstA = nul;
    __m256i secondA = nul;
    __m256i firstB = nul;
    __m256i secondB = nul;
    if constexpr (kFloating) {
        firstA = Repeated32(starts[0].first.data());
        secondA = Repeated32(starts[0].second.data());
        firstB = Repeated32(starts[1].first.data());
        secondB = Repeated32(starts[1].second.data());
    }
    for (; static_cast<std::size_t>(end - record) >= kStepBytes; record += kStepBytes) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(record));
        const __m256i high =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(record + 2 * kRecordBytes));
        const auto lowNuls =
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, nul)));
        const auto highNuls =
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, nul)));
        const unsigned nuls[kStep] = {lowNuls, lowNuls >> 16, highNuls, highNuls >> 16};
        const unsigned shortNames = (lowNuls | highNuls) & 0x30003u;
        unsigned passes[kStep];
        const unsigned anchored = PassAnchored<kHead>(record, nuls, endPairs, headPairs, passes);
        // The places of run starts in records 0 and 1, in records 2 and 3.
        __m256i lowPlaces = nul;
        __m256i highPlaces = nul;
        if constexpr (kFloating) {
            const __m256i lowNext = _mm256_srli_si256(low, 1);
            const __m256i highNext = _mm256_srli_si256(high, 1);
            AddPlaces32(lowPlaces, highPlaces, low, lowNext, high, highNext, firstA, secondA);
            AddPlaces32(lowPlaces, highPlaces, low, lowNext, high, highNext, firstB, secondB);
            for (const RunStart* start = starts + 2; start < startsEnd; ++start) {
                AddPlaces32(lowPlaces, highPlaces, low, lowNext, high, highNext,
                            Repeated32(start->first.data()), Repeated32(start->second.data()));
            }
        }
        const auto floating =
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(lowPlaces, highPlaces)));
        if ((anchored | shortNames | floating) != 0) {
            suspects = RecordBits(passes);
            if (shortNames != 0) suspects = kAllRecords;
            const auto lowBits = static_cast<unsigned>(_mm256_movemask_epi8(lowPlaces));
            const auto highBits = static_cast<unsigned>(_mm256_movemask_epi8(highPlaces));
            if ((lowBits & 0xFFFFu) != 0) suspects |= 1u;
            if ((lowBits >> 16) != 0) suspects |= 2u;
            if ((highBits & 0xFFFFu) != 0) suspects |= 4u;
            if ((highBits >> 16) != 0) suspects |= 8u;
            break;
        }
    }
    return record;
}
#else
template <bool kHead, bool kFloating>
const unsigned char* CompiledRequests::SkipStepsAvx2(const unsigned char* record,
                                                     const unsigned char* end,
                                                     unsigned& suspects) const {
    return SkipStepsSse2<kHead, kFloating>(record, end, suspects);
}
#endif

CompiledRequests::Steps CompiledRequests::BestSteps() {
#if defined(KAVRO_AVX2_STEPS)
    // The processor and the system must both support the 32-byte
    // registers, which the compiler's check sees to.
    if (__builtin_cpu_supports("avx2")) return Steps::Avx2;
#endif
#if defined(__SSE2__)
    return Steps::Sse2;
#else
    return Steps::Single;
#endif
}

const unsigned char* CompiledRequests::NextMayMatchBy(Steps steps, const unsigned char* record,
                                                      const unsigned char* end) const {
    const bool head = headLengths_ != 0;
    const bool floating = !floatingRuns_.empty();
    for (;;) {
        // The records of the step to test one by one, a bit each: all of
        // them unless the step tells.
        unsigned suspects = kAllRecords;
        switch (steps) {
            case Steps::Single:
                break;
            case Steps::Sse2:
                record = head ? (floating ? SkipStepsSse2<true, true>(record, end, suspects)
                                          : SkipStepsSse2<true, false>(record, end, suspects))
                              : (floating ? SkipStepsSse2<false, true>(record, end, suspects)
                                          : SkipStepsSse2<false, false>(record, end, suspects));
                break;
            case Steps::Avx2:
                record = head ? (floating ? SkipStepsAvx2<true, true>(record, end, suspects)
                                          : SkipStepsAvx2<true, false>(record, end, suspects))
                              : (floating ? SkipStepsAvx2<false, true>(record, end, suspects)
                                          : SkipStepsAvx2<false, false>(record, end, suspects));
                break;
        }
        // The step that one record may pass, or the records left over
        // (one step's worth at a time where no steps are taken).
        const unsigned char* const stop =
            static_cast<std::size_t>(end - record) > kStepBytes ? record + kStepBytes : end;
        for (; record != stop; record += kRecordBytes, suspects >>= 1) {
            if ((suspects & 1) != 0 && MayMatchPadded(record, formats::IndexNameLength(record))) {
                return record;
            }
        }
        if (record == end) return end;
    }
}

}  // namespace kavro
