// The requests of a run prepared for offering many names: a table of the
// literal request names, and for every pattern with wildcards the tests that
// a name must pass before patmat is asked (its length, its fixed first and
// last characters, a run of fixed characters looked for in the whole
// record). The tests are necessary conditions only;
// patmat still decides every match, so a name matches exactly the requests
// whose patterns patmat accepts, as the item-by-item search of the ReqList
// finds them, in the same order.
//
// Requests of the same name form one group, which is tested once per name
// and whose requests all receive what it matched, in list order. A request
// that the wildcard limit refused (status WildcardLimit) is in no group and
// matches nothing, as CmpReqInfoToStr treats it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/le_bytes.h"
#include "request/request.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavro {

class CompiledRequests {
  public:
    // Reads the ReqList in its order without moving its cursor. Throws
    // std::bad_alloc when memory runs out.
    explicit CompiledRequests(const ReqList* list);

    // True when every request is a plain name, without "*" or "?".
    bool LiteralsOnly() const { return wildcards_.empty(); }

    // Groups of requests of one name, numbered from 0.
    std::size_t Groups() const { return groups_.size(); }
    // The list positions of a group's requests, ascending.
    const std::vector<std::uint32_t>& Members(std::uint32_t group) const {
        return groups_[group].positions;
    }
    // A group whose further matches can change nothing (every request of it
    // already stopped by the match limit) is retired: MatchGroups no longer
    // tests it.
    void Retire(std::uint32_t group) {
        anyRetired_ = true;
        groups_[group].retired = true;
    }
    bool AnyRetired() const { return anyRetired_; }
    // Whether a retired group's name matches name (as patmat says); for the
    // rare name that must be known to match although its groups are retired.
    bool MatchesRetired(const char* name, std::size_t len) const;

    // False only when no literal request can be this name, by its first two
    // bytes. Both bytes must be readable; the second may be anything when
    // the first is a NUL (the name is empty then).
    bool MayBeLiteral(const unsigned char* name) const {
        return TestBit(literalPairs_, name[0] | static_cast<std::uint32_t>(name[1]) << 8);
    }

    // False only when no request can match this name of len characters:
    // the quick test that most names of a big index fail, by the name's
    // length with its first two or its last two bytes, and the first two
    // bytes of a run that a floating pattern needs. The name must be followed by
    // readable bytes up to 16 in all (their values do not matter), as in an
    // index record; a longer name always may match.
    bool MayMatchPadded(const unsigned char* name, std::size_t len) const {
        // The verdicts below need one to sixteen characters.
        if (len - 1 >= kRecordBytes) return len != 0 || mayEmpty_;
        // The requests that fix a name's first or last bytes (literal names
        // among them) and the floating ones each give a verdict: most names
        // fail both and are turned away here.
        if (!MayBeAnchored(name, len) && !FloatingPairIn(name)) return false;
        return MayMatchFurther(name, len);
    }

    // The ways of taking the quick test over many records: one record at
    // a time (the plain rule, MayMatchPadded; also for lists whose tables
    // let every name through or that hold only literal names), or four
    // records a step with AVX2 (record_steps.cpp), which must find the
    // same records.
    enum class Steps : std::uint8_t { Single, Avx2 };
    // The fastest way that this build and this processor have.
    static Steps BestSteps();
    // The way NextPassing takes for this list.
    Steps StepsTaken() const { return steps_; }

    // The records that MayMatchPadded lets through, from record on up to
    // end (whole index records), found a step of up to kPassingStep
    // records at a time: the quick test of a stretch of the index. In
    // steps, four records are turned away together by a superset of the
    // quick test (their end pairs, head pairs and run starts) with one
    // branch; a step that one of them may pass is tested record by record.
    static constexpr std::size_t kPassingStep = 4;
    struct PassingRecords {
        const unsigned char* step;  // first record of the step; end when none passes
        unsigned records;           // a bit per passing record of the step, the first lowest
        const unsigned char* next;  // where the next step begins (end at the end)
    };
    PassingRecords NextPassing(const unsigned char* record, const unsigned char* end) const {
        return NextPassingBy(steps_, record, end);
    }
    // The same by the given way, which the build and the processor must
    // have; every way finds the same records. Where NextPassing takes no
    // steps (see Steps), every way takes one record at a time.
    PassingRecords NextPassingBy(Steps steps, const unsigned char* record,
                                 const unsigned char* end) const;
    // Whether NextPassing takes steps; if not, a caller's own loop over
    // MayMatchPadded is cheaper.
    bool TakesSteps() const { return steps_ != Steps::Single; }

    // The groups (not retired) whose name matches name, in groups (which is
    // emptied first), in no particular order. name holds len characters
    // followed by a NUL. Throws std::bad_alloc.
    void MatchGroups(const char* name, std::size_t len, std::vector<std::uint32_t>& groups) const;

    // The list positions (0 for the first request) of every request whose
    // group's name matches name, ascending, in hits (which is emptied
    // first): MatchGroups fanned out. Throws std::bad_alloc.
    void Match(const char* name, std::size_t len, std::vector<std::uint32_t>& hits) const;

    // The positions of the given groups' requests, ascending, in hits.
    void FanOut(const std::vector<std::uint32_t>& groups, std::vector<std::uint32_t>& hits) const;

    ReqInfo* Request(std::uint32_t position) const { return requests_[position]; }

  private:
    // Names of this many characters or more share the last length slot; the
    // area index holds names of at most 12.
    static constexpr std::size_t kLengthSlots = 16;

    // The bytes of an index record, which the quick test may read.
    static constexpr std::size_t kRecordBytes = 16;

    // One element of a piece: a byte, or kAny for "?".
    static constexpr std::int16_t kAny = -1;

    struct Group {
        std::vector<std::uint32_t> positions;  // in the ReqList, ascending
        bool retired = false;
    };

    struct Wildcard {
        std::uint32_t group;  // of the requests with this pattern
        const char* pattern;  // the requests' name, for patmat
        std::size_t minLen;   // characters every matching name has at least
        bool bounded;         // no "*": exactly minLen characters
        bool hasTail;         // the last piece must end the name
        // The pieces one after the other: the first (the name's first
        // characters), the middle ones, and the tail when there is one.
        std::vector<std::int16_t> elements;
        std::vector<std::uint32_t> pieceEnds;  // end of each piece in elements
    };

    // What the quick test asks of a name for one pattern, eight bytes at a
    // time: its first eight characters (as far as the pattern fixes them)
    // and its last eight, aligned to the name's end.
    struct QuickTest {
        std::uint64_t headMask;
        std::uint64_t headValue;
        std::uint64_t endMask;
        std::uint64_t endValue;
    };

    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };

    // A bit per PairKey or EndKey.
    using PairBits = std::array<std::uint64_t, 65536 / 64>;
    static bool TestBit(const PairBits& bits, std::size_t i) {
        return (bits[i / 64] >> (i % 64) & 1) != 0;
    }
    // The same a byte per key, 1 for a set bit: one load a look-up, which
    // the steps of four records OR together.
    using PairBytes = std::vector<unsigned char>;
    static PairBytes BytesOf(const PairBits& pairs);
    // The first two bytes of a name, 0 for those that it does not have.
    static std::uint32_t PairKey(const unsigned char* name, std::size_t len) {
        return (len > 0 ? name[0] : 0u) | static_cast<std::uint32_t>(len > 1 ? name[1] : 0) << 8;
    }
    // The last two bytes of a name of len (1 or more) characters, the last
    // one high; a name of one character has a NUL before it, as no longer
    // name has.
    static std::uint32_t EndKey(const unsigned char* name, std::size_t len) {
        return len >= 2 ? ReadLe16(name + len - 2) : static_cast<std::uint32_t>(name[0]) << 8;
    }
    static Wildcard Compile(std::uint32_t group, const char* pattern);
    QuickTest QuickTestOf(const Wildcard& w);
    // The rest of MayMatchPadded, for the few names that pass its first
    // verdicts: each verdict again, then the tests that they call for.
    bool MayMatchFurther(const unsigned char* name, std::size_t len) const;
    // The quick tests of the patterns one by one.
    bool MayFitSome(const unsigned char* name, std::size_t len, std::size_t slot) const;
    // Whether the 16 bytes at record hold the run of some floating pattern.
    bool FloatingRunIn(const unsigned char* record) const;
    // Whether they hold the first two bytes of such a run: a necessary
    // condition of FloatingRunIn, a few vector operations for all runs.
    bool FloatingPairIn(const unsigned char* record) const;
    // The quick tables' verdict on a name of 1 to 16 characters: false when
    // no literal name and no pattern but the floating ones can match it.
    bool MayBeAnchored(const unsigned char* name, std::size_t len) const {
        return TestBit(endPairs_, EndKey(name, len)) ||
               ((headLengths_ >> len & 1) != 0 && TestBit(headPairs_, PairKey(name, len)));
    }
    // NextPassing's steps of four records by AVX2: the first
    // step from record on that holds a record MayMatchPadded lets through,
    // with a bit per such record in passing; or nullptr when the steps end
    // before one does, with record then at the first of the records left
    // over that make no whole step. kHead: the head table has pairs;
    // kRuns: how many floating runs there are (none, up to two, more).
    template <bool kHead, int kRuns>
    const unsigned char* SkipStepsAvx2(const unsigned char*& record, const unsigned char* end,
                                       unsigned& passing) const;
    // Of the records of a step from record on that suspects marks (a bit
    // per record, the first lowest), those that MayMatchPadded lets
    // through. Out of line: the steps call it seldom.
    [[gnu::noinline]] unsigned Passing(const unsigned char* record, unsigned suspects) const;
    // Enters w (a pattern, or a literal name as a pattern without
    // wildcards) into the head or the end table.
    void AllowTables(const Wildcard& w);
    // Sets the bits of pairs (headPairs_ or endPairs_) for the names of the
    // given lengths (a bit per length) whose two bytes are low and high
    // (kAny for any byte).
    void AllowPairs(PairBits& pairs, std::uint32_t lengths, std::int16_t low, std::int16_t high);
    // Adds the longest run of fixed characters of w's pieces to the runs
    // looked for; false when it has none of two or more characters.
    bool AddFloatingRun(const Wildcard& w);

    Steps steps_ = BestSteps();  // NextPassing's way (see AllowPairs)
    std::vector<ReqInfo*> requests_;
    std::vector<Group> groups_;
    bool anyRetired_ = false;
    // Literal names and their groups.
    std::unordered_map<std::string, std::uint32_t, StringHash, std::equal_to<>> literals_;
    // A bit per PairKey of a literal name; with the empty name among them,
    // also every key whose first byte is a NUL, whatever its second.
    PairBits literalPairs_{};
    std::vector<Wildcard> wildcards_;
    std::vector<QuickTest> quick_;  // of each wildcard
    // Bit sets over wildcards_, words per set: the patterns a name may match
    // by its first byte, by its last byte, by its length slot, and when it
    // is empty.
    std::size_t words_ = 0;
    std::vector<std::uint64_t> byFirst_;
    std::vector<std::uint64_t> byLast_;
    std::vector<std::uint64_t> byLength_;
    std::vector<std::uint64_t> emptyName_;
    // The quick tables of the requests that fix a name's first or last
    // bytes (the literal names and every pattern but the floating ones
    // below), each request in one of them: a bit per PairKey, or per
    // EndKey, that one of them allows; the head table also a bit per length
    // up to 16 that one of them allows (the end pairs seldom let through a
    // name of a length that none allows: the per-pattern test sees to it).
    // A pattern that fixes neither end and has no run to look for allows
    // every pair.
    PairBits headPairs_{};
    std::uint32_t headLengths_ = 0;
    PairBits endPairs_{};
    // The end and head tables a byte per key, for the steps (the head
    // table's only when it holds a request).
    PairBytes endBytes_;
    PairBytes headBytes_;
    // Whether some request matches the empty name.
    bool mayEmpty_ = false;

    // Floating patterns fix neither the first nor the last character of a
    // name (such as "*DOOM*"), so the tables above let every name through.
    // Those with a run of at least two fixed characters are tested instead
    // by whether a record's 16 bytes hold the run's first (up to) four
    // characters anywhere, all of them at once; the tables leave them out.
    static constexpr std::size_t kRunBytes = 4;
    struct FloatingRun {
        // Each byte of the run repeated over 16 bytes, for the compares.
        std::array<std::array<unsigned char, kRecordBytes>, kRunBytes> repeated;
        std::array<unsigned char, kRunBytes> bytes;
        std::size_t size;  // 2 to kRunBytes
    };
    std::vector<FloatingRun> floatingRuns_;
    // The first two bytes of each run, repeated, side by side for the
    // vector compares of FloatingPairIn; the last run twice when their
    // number is odd.
    struct alignas(16) RunStart {
        std::array<unsigned char, kRecordBytes> first;
        std::array<unsigned char, kRecordBytes> second;
    };
    std::vector<RunStart> runStarts_;
    std::vector<std::uint64_t> floatingMask_;  // bit set over wildcards_
};

// Kept here so that the scan of the index can inline it.
inline bool CompiledRequests::FloatingRunIn(const unsigned char* record) const {
#if defined(__SSE2__)
    // A bit per byte of the record that equals the run's first byte, and
    // the same for each following byte shifted back to where the run would
    // start: a bit that survives every AND marks a place of the run. Most
    // records have no place for the first two bytes already.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record));
    auto placesOf = [&bytes](const FloatingRun& run, std::size_t i) {
        const __m128i repeated =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(run.repeated[i].data()));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, repeated))) >> i;
    };
    for (const FloatingRun& run : floatingRuns_) {
        unsigned places = placesOf(run, 0) & placesOf(run, 1);
        if (places == 0) continue;
        for (std::size_t i = 2; i < run.size; ++i) places &= placesOf(run, i);
        if (places != 0) return true;
    }
    return false;
#else
    for (const FloatingRun& run : floatingRuns_) {
        for (std::size_t at = 0; at + run.size <= kRecordBytes; ++at) {
            if (std::memcmp(record + at, run.bytes.data(), run.size) == 0) return true;
        }
    }
    return false;
#endif
}

inline bool CompiledRequests::FloatingPairIn(const unsigned char* record) const {
#if defined(__SSE2__)
    // A byte of the record that equals a run's first byte and is followed
    // by its second marks a place where the run may start; the record's
    // last byte is followed by a NUL, which no run holds.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record));
    const __m128i next = _mm_srli_si128(bytes, 1);
    auto placesOf = [&bytes, &next](const RunStart& start) {
        const __m128i first = _mm_load_si128(reinterpret_cast<const __m128i*>(start.first.data()));
        const __m128i second =
            _mm_load_si128(reinterpret_cast<const __m128i*>(start.second.data()));
        return _mm_and_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(next, second));
    };
    // Two runs a step: runStarts_ holds an even number of them.
    const RunStart* start = runStarts_.data();
    const RunStart* const end = start + runStarts_.size();
    if (start == end) return false;
    __m128i places = _mm_or_si128(placesOf(start[0]), placesOf(start[1]));
    for (start += 2; start != end; start += 2) {
        places = _mm_or_si128(places, _mm_or_si128(placesOf(start[0]), placesOf(start[1])));
    }
    return _mm_movemask_epi8(places) != 0;
#else
    (void)record;
    return !floatingRuns_.empty();  // FloatingRunIn decides
#endif
}

}  // namespace kavro
