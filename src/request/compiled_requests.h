// The requests of a run prepared for offering many names: a table of the
// literal request names, and for every pattern with wildcards the tests that
// a name must pass before patmat is asked (its length, its fixed first and
// last pieces, the pieces between its stars). The tests are necessary
// conditions only; patmat still decides every match, so a name matches
// exactly the requests whose patterns patmat accepts, as the item-by-item
// search of the ReqList finds them, in the same order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "request/request.h"

namespace kavro {

class CompiledRequests {
  public:
    // Reads the ReqList in its order without moving its cursor. Throws
    // std::bad_alloc when memory runs out.
    explicit CompiledRequests(const ReqList* list);

    // True when every request is a plain name, without "*" or "?".
    bool LiteralsOnly() const { return wildcards_.empty(); }

    // False only when no literal request can be this name, by its first two
    // bytes. Both bytes must be readable; the second may be anything when
    // the first is a NUL (the name is empty then).
    bool MayBeLiteral(const unsigned char* name) const {
        return TestBit(literalPairs_, name[0] | static_cast<std::uint32_t>(name[1]) << 8);
    }

    // False only when no request can match this name of len characters:
    // the quick test that most names of a big index fail, by the name's
    // length, its first two bytes, its last byte and bytes that the pieces
    // between a pattern's stars need. The name must be followed by readable
    // bytes up to 16 in all (their values do not matter), as in an index
    // record; a longer name is tested by its ends and length only.
    bool MayMatchPadded(const unsigned char* name, std::size_t len) const {
        if (!literals_.empty() && TestBit(literalPairs_, PairKey(name, len))) return true;
        if (len == 0) return anyEmpty_;
        const std::size_t slot = len < kLengthSlots ? len : kLengthSlots - 1;
        if (!(anyLength_[slot] & anyFirst_[name[0]] & anyLast_[name[len - 1]])) return false;
        return MayFitSome(name, len, slot);
    }

    // The list positions (0 for the first request) of every request whose
    // pattern matches name, ascending, in hits (which is emptied first).
    // name holds len characters followed by a NUL. Throws std::bad_alloc.
    void Match(const char* name, std::size_t len, std::vector<std::uint32_t>& hits) const;

    ReqInfo* Request(std::uint32_t position) const { return requests_[position]; }

  private:
    // Names of this many characters or more share the last length slot; the
    // area index holds names of at most 12.
    static constexpr std::size_t kLengthSlots = 16;

    // One element of a piece: a byte, or kAny for "?".
    static constexpr std::int16_t kAny = -1;

    struct Wildcard {
        std::uint32_t position;  // in the ReqList
        const char* pattern;     // the request's name, for patmat
        std::size_t minLen;      // characters every matching name has at least
        bool bounded;            // no "*": exactly minLen characters
        bool hasTail;            // the last piece must end the name
        // The pieces one after the other: the first (the name's first
        // characters), the middle ones, and the tail when there is one.
        std::vector<std::int16_t> elements;
        std::vector<std::uint32_t> pieceEnds;  // end of each piece in elements
    };

    // What the quick test asks of a name for one pattern, eight bytes at a
    // time: its first eight characters (as far as the pattern fixes them),
    // its last eight, aligned to the name's end, and bytes that it must hold
    // somewhere (bits of probeBits_).
    struct QuickTest {
        std::uint64_t headMask;
        std::uint64_t headValue;
        std::uint64_t endMask;
        std::uint64_t endValue;
        std::uint64_t needs;
    };

    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };

    static bool TestBit(const std::vector<std::uint64_t>& bits, std::size_t i) {
        return (bits[i / 64] >> (i % 64) & 1) != 0;
    }
    // The first two bytes of a name, 0 for those that it does not have.
    static std::uint32_t PairKey(const unsigned char* name, std::size_t len) {
        return (len > 0 ? name[0] : 0u) | static_cast<std::uint32_t>(len > 1 ? name[1] : 0) << 8;
    }
    // The bits of probeBits_ for the bytes of name[0..len).
    std::uint64_t Presence(const unsigned char* name, std::size_t len) const;
    static Wildcard Compile(std::uint32_t position, const char* pattern);
    QuickTest QuickTestOf(const Wildcard& w);
    static bool PieceAt(const std::int16_t* piece, std::size_t size, const unsigned char* text);
    static bool MayFit(const Wildcard& w, const unsigned char* text, std::size_t len);
    // The rest of MayMatchPadded: the quick tests of the patterns one by one.
    bool MayFitSome(const unsigned char* name, std::size_t len, std::size_t slot) const;

    std::vector<ReqInfo*> requests_;
    // Literal names and the positions of the requests that ask for them.
    std::unordered_map<std::string, std::vector<std::uint32_t>, StringHash, std::equal_to<>>
        literals_;
    // A bit per PairKey of a literal name; with the empty name among them,
    // also every key whose first byte is a NUL, whatever its second.
    std::vector<std::uint64_t> literalPairs_;
    std::vector<Wildcard> wildcards_;
    std::vector<QuickTest> quick_;  // of each wildcard
    // Per word of the bit sets: the patterns with middle pieces, and their
    // needs one by one (bit within the word, needs).
    std::vector<std::uint64_t> middleMask_;
    std::vector<std::vector<std::pair<std::uint32_t, std::uint64_t>>> middleNeeds_;
    // A bit for each byte that some middle piece holds, for the first 64
    // such bytes; 0 for every other byte.
    std::array<std::uint64_t, 256> probeBits_{};
    std::size_t probesUsed_ = 0;
    // Bit sets over wildcards_, words per set: the patterns a name may match
    // by its first byte, by its last byte, by its length slot, and when it
    // is empty.
    std::size_t words_ = 0;
    std::vector<std::uint64_t> byFirst_;
    std::vector<std::uint64_t> byLast_;
    std::vector<std::uint64_t> byLength_;
    std::vector<std::uint64_t> emptyName_;
    // Whether any pattern allows this first byte, last byte or length slot.
    std::array<bool, 256> anyFirst_{};
    std::array<bool, 256> anyLast_{};
    std::array<bool, kLengthSlots> anyLength_{};
    bool anyEmpty_ = false;  // some pattern matches the empty name
};

}  // namespace kavro
