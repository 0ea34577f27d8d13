// Requests compiled for offering many names (see compiled_requests.h).
//
// What a pattern demands of a name follows from patmat's rule: a "*" at the
// very end takes any rest; any other "*" takes any run of characters and is
// followed by an anchor that takes exactly one (any one for "?", else that
// very character, "*" included); every other character takes itself, "?"
// any one. So a pattern is a first piece, then for each "*" that is not last
// a piece that begins with its anchor. A name it matches holds the first
// piece at its start, the last piece at its end (unless a "*" ends the
// pattern) and the other pieces in order between them, and has at least as
// many characters as the pieces together, exactly as many without a "*".
#include "request/compiled_requests.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kavro {

namespace {

void SetBit(std::uint64_t* bits, std::size_t i) {
    bits[i / 64] |= std::uint64_t{1} << (i % 64);
}

bool HasWildcard(const char* pattern) {
    return std::strpbrk(pattern, "*?") != nullptr;
}

}  // namespace

CompiledRequests::Wildcard CompiledRequests::Compile(std::uint32_t group, const char* pattern) {
    const auto* p = reinterpret_cast<const unsigned char*>(pattern);
    const std::size_t n = std::strlen(pattern);
    auto element = [](unsigned char c) { return c == '?' ? kAny : static_cast<std::int16_t>(c); };

    Wildcard w{};
    w.group = group;
    w.pattern = pattern;
    bool starEnds = false;
    for (std::size_t i = 0; i < n;) {
        if (p[i] != '*') {
            w.elements.push_back(element(p[i++]));
        } else if (i + 1 == n) {
            starEnds = true;
            break;
        } else {
            // A new piece, which begins with the star's anchor.
            w.pieceEnds.push_back(static_cast<std::uint32_t>(w.elements.size()));
            w.elements.push_back(element(p[i + 1]));
            i += 2;
        }
    }
    w.pieceEnds.push_back(static_cast<std::uint32_t>(w.elements.size()));
    w.minLen = w.elements.size();
    w.bounded = w.pieceEnds.size() == 1 && !starEnds;
    w.hasTail = w.pieceEnds.size() > 1 && !starEnds;
    return w;
}

// The pattern's fixed characters among the name's first eight and last
// eight.
CompiledRequests::QuickTest CompiledRequests::QuickTestOf(const Wildcard& w) {
    QuickTest q{};
    const std::size_t headSize = w.pieceEnds.front();
    for (std::size_t i = 0; i < headSize && i < 8; ++i) {
        if (w.elements[i] == kAny) continue;
        q.headMask |= std::uint64_t{0xFF} << (8 * i);
        q.headValue |= static_cast<std::uint64_t>(w.elements[i]) << (8 * i);
    }
    // The last piece when it must end the name: the tail, or the whole
    // pattern when it has no star.
    const std::size_t endStart = w.bounded   ? 0
                                 : w.hasTail ? w.pieceEnds[w.pieceEnds.size() - 2]
                                             : w.elements.size();
    for (std::size_t k = 0; k < 8 && k < w.elements.size() - endStart; ++k) {
        const std::int16_t e = w.elements[w.elements.size() - 1 - k];
        if (e == kAny) continue;
        q.endMask |= std::uint64_t{0xFF} << (8 * (7 - k));
        q.endValue |= static_cast<std::uint64_t>(e) << (8 * (7 - k));
    }
    return q;
}

CompiledRequests::CompiledRequests(const ReqList* list) {
    // Wildcard patterns met so far and their place in wildcards_.
    std::unordered_map<std::string_view, std::uint32_t> patterns;
    // Read by the links: the list's cursor stays where it is.
    FLeach<ReqInfo>(list, [&](ReqInfo* req) {
        const auto position = static_cast<std::uint32_t>(requests_.size());
        requests_.push_back(req);
        if (req->status == WildcardLimit) return;  // refused: matches nothing
        // patmat sees the name as a C string, and so do the tests here.
        const char* pattern = req->name.c_str();
        const auto nextGroup = static_cast<std::uint32_t>(groups_.size());
        if (HasWildcard(pattern)) {
            const auto [known, isNew] =
                patterns.try_emplace(pattern, static_cast<std::uint32_t>(wildcards_.size()));
            if (!isNew) {
                groups_[wildcards_[known->second].group].positions.push_back(position);
                return;
            }
            groups_.emplace_back().positions.push_back(position);
            wildcards_.push_back(Compile(nextGroup, pattern));
            quick_.push_back(QuickTestOf(wildcards_.back()));
        } else {
            const auto [known, isNew] = literals_.try_emplace(pattern, nextGroup);
            if (!isNew) {
                groups_[known->second].positions.push_back(position);
                return;
            }
            groups_.emplace_back().positions.push_back(position);
            const std::size_t len = std::strlen(pattern);
            SetBit(literalPairs_.data(),
                   PairKey(reinterpret_cast<const unsigned char*>(pattern), len));
            if (len == 0) {
                mayEmpty_ = true;
                for (std::uint32_t second = 0; second < 256; ++second) {
                    SetBit(literalPairs_.data(), second << 8);
                }
            } else {
                // To the quick tables, a name is a pattern without wildcards.
                AllowTables(Compile(nextGroup, pattern));
            }
        }
    });

    words_ = (wildcards_.size() + 63) / 64;
    byFirst_.assign(256 * words_, 0);
    byLast_.assign(256 * words_, 0);
    byLength_.assign(kLengthSlots * words_, 0);
    emptyName_.assign(words_, 0);
    floatingMask_.assign(words_, 0);
    for (std::size_t k = 0; k < wildcards_.size(); ++k) {
        const Wildcard& w = wildcards_[k];
        // The first and the last character when they are fixed bytes.
        const std::size_t headSize = w.pieceEnds.front();
        const bool lastFixed = w.bounded || w.hasTail;
        const std::int16_t first = headSize == 0 ? kAny : w.elements.front();
        const std::int16_t last = lastFixed && !w.elements.empty() ? w.elements.back() : kAny;
        // A floating pattern with a run to look for stays out of the quick
        // tables, which it would open to every name.
        const bool floating = first == kAny && last == kAny && AddFloatingRun(w);
        if (floating) SetBit(floatingMask_.data(), k);
        for (std::size_t b = 1; b < 256; ++b) {
            const auto byte = static_cast<std::int16_t>(b);
            if (first == kAny || first == byte) SetBit(&byFirst_[b * words_], k);
            if (last == kAny || last == byte) SetBit(&byLast_[b * words_], k);
        }
        for (std::size_t len = 1; len < kLengthSlots; ++len) {
            const bool fits = len + 1 < kLengthSlots
                                  ? len >= w.minLen && (!w.bounded || len == w.minLen)
                                  : !w.bounded || w.minLen >= len;
            if (fits) SetBit(&byLength_[len * words_], k);
        }
        if (w.minLen == 0) {
            SetBit(emptyName_.data(), k);
            mayEmpty_ = true;
        }
        if (!floating) AllowTables(w);
    }
    // The steps of NextPassing look the pairs up a byte each. They serve
    // the wildcard lists only (the literal names have their own test), and
    // only those whose tables can turn names away.
    if (!wildcards_.empty() && steps_ != Steps::Single) {
        endBytes_ = BytesOf(endPairs_);
        if (headLengths_ != 0) headBytes_ = BytesOf(headPairs_);
    } else {
        steps_ = Steps::Single;
    }
}

CompiledRequests::PairBytes CompiledRequests::BytesOf(const PairBits& pairs) {
    PairBytes bytes(pairs.size() * 64);
    for (std::size_t word = 0; word < pairs.size(); ++word) {
        for (std::uint64_t bits = pairs[word]; bits != 0; bits &= bits - 1) {
            bytes[word * 64 + static_cast<std::size_t>(std::countr_zero(bits))] = 1;
        }
    }
    return bytes;
}

void CompiledRequests::AllowTables(const Wildcard& w) {
    // The lengths up to the longest that the quick test sees.
    std::uint32_t lengths = 0;
    for (std::size_t len = 1; len <= kRecordBytes; ++len) {
        if (len >= w.minLen && (!w.bounded || len == w.minLen)) lengths |= 1u << len;
    }
    if (lengths == 0) return;  // only names the quick test lets through
    // The first two characters as far as the first piece fixes them, and
    // the last two as far as a last piece that must end the name fixes
    // them; without such a piece, or with one of one character, the one
    // before the last is free.
    const std::size_t headSize = w.pieceEnds.front();
    const std::int16_t first = headSize >= 1 ? w.elements[0] : kAny;
    const std::int16_t second = headSize >= 2 ? w.elements[1] : kAny;
    std::int16_t last = kAny;
    std::int16_t beforeLast = kAny;
    if (w.bounded || w.hasTail) {
        const std::size_t size = w.bounded
                                     ? w.elements.size()
                                     : w.pieceEnds.back() - w.pieceEnds[w.pieceEnds.size() - 2];
        if (size >= 1) last = w.elements.back();
        if (size >= 2) beforeLast = w.elements[w.elements.size() - 2];
    }
    // Into the table where it fixes more bytes: the ends, where names
    // differ most (an extension), when it is a tie.
    const int fixedHead = (first != kAny) + (second != kAny);
    const int fixedEnd = (last != kAny) + (beforeLast != kAny);
    if (fixedHead > fixedEnd) {
        headLengths_ |= lengths;
        AllowPairs(headPairs_, lengths, first, second);
    } else {
        AllowPairs(endPairs_, lengths, beforeLast, last);
    }
}

void CompiledRequests::AllowPairs(PairBits& pairs, std::uint32_t lengths, std::int16_t low,
                                  std::int16_t high) {
    auto from = [](std::int16_t e) {
        return e == kAny ? std::size_t{1} : static_cast<std::size_t>(e);
    };
    auto to = [](std::int16_t e) {
        return e == kAny ? std::size_t{256} : static_cast<std::size_t>(e) + 1;
    };
    // A name of one character: a NUL stands in for the byte it lacks (its
    // second in a PairKey, the one before its last in an EndKey).
    if ((lengths & 1u << 1) != 0) {
        const bool head = &pairs == &headPairs_;
        const std::int16_t only = head ? low : high;
        for (std::size_t b = from(only); b < to(only); ++b) {
            SetBit(pairs.data(), head ? b : b << 8);
        }
    }
    if ((lengths & ~std::uint32_t{3}) == 0) return;  // no name of two or more
    // Every name then passes the table, and the steps of NextPassing, which
    // look at its pairs only, would stop at every record: one record at a
    // time is cheaper.
    if (low == kAny && high == kAny) steps_ = Steps::Single;
    for (std::size_t h = from(high); h < to(high); ++h) {
        for (std::size_t l = from(low); l < to(low); ++l) SetBit(pairs.data(), h << 8 | l);
    }
}

bool CompiledRequests::AddFloatingRun(const Wildcard& w) {
    // A run is fixed characters side by side within one piece: a "?" or
    // the star before the next piece ends it.
    std::size_t bestStart = 0;
    std::size_t bestSize = 0;
    std::size_t pieceStart = 0;
    for (const std::uint32_t pieceEnd : w.pieceEnds) {
        std::size_t runStart = pieceStart;
        for (std::size_t i = pieceStart; i <= pieceEnd; ++i) {
            if (i < pieceEnd && w.elements[i] != kAny) continue;
            if (i - runStart > bestSize) {
                bestStart = runStart;
                bestSize = i - runStart;
            }
            runStart = i + 1;
        }
        pieceStart = pieceEnd;
    }
    if (bestSize < 2) return false;
    FloatingRun run{};
    run.size = std::min(bestSize, kRunBytes);
    for (std::size_t i = 0; i < run.size; ++i) {
        run.bytes[i] = static_cast<unsigned char>(w.elements[bestStart + i]);
        run.repeated[i].fill(run.bytes[i]);
    }
    floatingRuns_.push_back(run);
    // The last run stands in for the missing one of an odd number.
    if (floatingRuns_.size() % 2 == 0) runStarts_.pop_back();
    RunStart start{};
    start.first = run.repeated[0];
    start.second = run.repeated[1];
    runStarts_.push_back(start);
    if (floatingRuns_.size() % 2 != 0) runStarts_.push_back(start);
    return true;
}

bool CompiledRequests::MayMatchFurther(const unsigned char* name, std::size_t len) const {
    if (!floatingRuns_.empty() && FloatingRunIn(name)) return true;
    if (!MayBeAnchored(name, len)) return false;
    if (TestBit(literalPairs_, PairKey(name, len))) return true;
    return MayFitSome(name, len, std::min(len, kLengthSlots - 1));
}

bool CompiledRequests::MayFitSome(const unsigned char* name, std::size_t len,
                                  std::size_t slot) const {
    // A name longer than the window is tested by its ends and length only.
    constexpr std::size_t kWindow = 16;
    if (len > kWindow) return true;
    // Without patterns the tables are empty: no pattern can fit.
    if (words_ == 0) return false;

    std::uint64_t front = 0;
    std::memcpy(&front, name, sizeof front);
    // The eight bytes that end the name, the last one highest.
    std::uint64_t end = 0;
    if (len >= sizeof end) {
        std::memcpy(&end, name + len - sizeof end, sizeof end);
    } else {
        end = front << (8 * (sizeof end - len));
    }
    const std::uint64_t* byFirst = &byFirst_[name[0] * words_];
    const std::uint64_t* byLast = &byLast_[name[len - 1] * words_];
    const std::uint64_t* byLength = &byLength_[slot * words_];
    for (std::size_t word = 0; word < words_; ++word) {
        // Floating patterns with a run had their test already.
        std::uint64_t bits = byFirst[word] & byLast[word] & byLength[word] & ~floatingMask_[word];
        while (bits != 0) {
            const QuickTest& q =
                quick_[word * 64 + static_cast<std::size_t>(std::countr_zero(bits))];
            bits &= bits - 1;
            if ((((front & q.headMask) ^ q.headValue) | ((end & q.endMask) ^ q.endValue)) == 0) {
                return true;
            }
        }
    }
    return false;
}

void CompiledRequests::MatchGroups(const char* name, std::size_t len,
                                   std::vector<std::uint32_t>& groups) const {
    groups.clear();
    const auto* text = reinterpret_cast<const unsigned char*>(name);
    if (TestBit(literalPairs_, PairKey(text, len))) {
        const auto found = literals_.find(std::string_view(name, len));
        if (found != literals_.end() && !groups_[found->second].retired) {
            groups.push_back(found->second);
        }
    }
    if (wildcards_.empty()) return;

    const std::size_t slot = std::min(len, kLengthSlots - 1);
    for (std::size_t word = 0; word < words_; ++word) {
        std::uint64_t bits = len == 0 ? emptyName_[word]
                                      : byFirst_[text[0] * words_ + word] &
                                            byLast_[text[len - 1] * words_ + word] &
                                            byLength_[slot * words_ + word];
        while (bits != 0) {
            const std::size_t k = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            const Wildcard& w = wildcards_[k];
            bits &= bits - 1;
            if (groups_[w.group].retired) continue;
            if (patmat(name, w.pattern)) groups.push_back(w.group);
        }
    }
}

bool CompiledRequests::MatchesRetired(const char* name, std::size_t len) const {
    if (!anyRetired_) return false;
    const auto found = literals_.find(std::string_view(name, len));
    if (found != literals_.end() && groups_[found->second].retired) return true;
    return std::any_of(wildcards_.begin(), wildcards_.end(), [&](const Wildcard& w) {
        return groups_[w.group].retired && patmat(name, w.pattern) != 0;
    });
}

void CompiledRequests::FanOut(const std::vector<std::uint32_t>& groups,
                              std::vector<std::uint32_t>& hits) const {
    hits.clear();
    for (const std::uint32_t group : groups) {
        const std::vector<std::uint32_t>& members = groups_[group].positions;
        hits.insert(hits.end(), members.begin(), members.end());
    }
    // Each group is an ascending run of positions, and groups share none.
    if (groups.size() > 1) std::sort(hits.begin(), hits.end());
}

void CompiledRequests::Match(const char* name, std::size_t len,
                             std::vector<std::uint32_t>& hits) const {
    std::vector<std::uint32_t> groups;
    MatchGroups(name, len, groups);
    FanOut(groups, hits);
}

}  // namespace kavro
