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

constexpr std::size_t kPairBits = 65536;

void SetBit(std::uint64_t* bits, std::size_t i) {
    bits[i / 64] |= std::uint64_t{1} << (i % 64);
}

bool HasWildcard(const char* pattern) {
    return std::strpbrk(pattern, "*?") != nullptr;
}

}  // namespace

std::uint64_t CompiledRequests::Presence(const unsigned char* name, std::size_t len) const {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < len; ++i) bits |= probeBits_[name[i]];
    return bits;
}

CompiledRequests::Wildcard CompiledRequests::Compile(std::uint32_t position, const char* pattern) {
    const auto* p = reinterpret_cast<const unsigned char*>(pattern);
    const std::size_t n = std::strlen(pattern);
    auto element = [](unsigned char c) { return c == '?' ? kAny : static_cast<std::int16_t>(c); };

    Wildcard w{};
    w.position = position;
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
// eight, and the bytes of its middle pieces, as far as they have bits.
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
    const std::size_t middleEnd = w.hasTail ? w.pieceEnds.size() - 1 : w.pieceEnds.size();
    for (std::size_t i = headSize; i < w.pieceEnds[middleEnd - 1]; ++i) {
        if (w.elements[i] == kAny) continue;
        const auto byte = static_cast<std::size_t>(w.elements[i]);
        if (probeBits_[byte] == 0 && probesUsed_ < 64) {
            probeBits_[byte] = std::uint64_t{1} << probesUsed_++;
        }
        q.needs |= probeBits_[byte];
    }
    return q;
}

CompiledRequests::CompiledRequests(const ReqList* list) : literalPairs_(kPairBits / 64, 0) {
    // The nodes are read directly so that the list's cursor stays put.
    for (FlexNode* node = list->head; node != nullptr; node = node->next) {
        ReqInfo* req = FLrecordOf<ReqInfo>(node);
        const auto position = static_cast<std::uint32_t>(requests_.size());
        requests_.push_back(req);
        // patmat sees the name as a C string, and so do the tests here.
        const char* pattern = req->name.c_str();
        if (HasWildcard(pattern)) {
            wildcards_.push_back(Compile(position, pattern));
            quick_.push_back(QuickTestOf(wildcards_.back()));
        } else {
            literals_[pattern].push_back(position);
            const std::size_t len = std::strlen(pattern);
            SetBit(literalPairs_.data(),
                   PairKey(reinterpret_cast<const unsigned char*>(pattern), len));
            if (len == 0) {
                for (std::uint32_t second = 0; second < 256; ++second) {
                    SetBit(literalPairs_.data(), second << 8);
                }
            }
        }
    }

    words_ = (wildcards_.size() + 63) / 64;
    byFirst_.assign(256 * words_, 0);
    byLast_.assign(256 * words_, 0);
    byLength_.assign(kLengthSlots * words_, 0);
    emptyName_.assign(words_, 0);
    middleMask_.assign(words_, 0);
    middleNeeds_.resize(words_);
    for (std::size_t k = 0; k < wildcards_.size(); ++k) {
        const Wildcard& w = wildcards_[k];
        // The first and the last character when they are fixed bytes.
        const std::size_t headSize = w.pieceEnds.front();
        const bool lastFixed = w.bounded || w.hasTail;
        const std::int16_t first = headSize == 0 ? kAny : w.elements.front();
        const std::int16_t last = lastFixed && !w.elements.empty() ? w.elements.back() : kAny;
        for (std::size_t b = 1; b < 256; ++b) {
            const auto byte = static_cast<std::int16_t>(b);
            if (first == kAny || first == byte) {
                SetBit(&byFirst_[b * words_], k);
                anyFirst_[b] = true;
            }
            if (last == kAny || last == byte) {
                SetBit(&byLast_[b * words_], k);
                anyLast_[b] = true;
            }
        }
        for (std::size_t len = 1; len < kLengthSlots; ++len) {
            const bool fits = len + 1 < kLengthSlots
                                  ? len >= w.minLen && (!w.bounded || len == w.minLen)
                                  : !w.bounded || w.minLen >= len;
            if (fits) {
                SetBit(&byLength_[len * words_], k);
                anyLength_[len] = true;
            }
        }
        if (w.minLen == 0) {
            SetBit(emptyName_.data(), k);
            anyEmpty_ = true;
        }
        if (quick_[k].needs != 0) {
            SetBit(middleMask_.data(), k);
            middleNeeds_[k / 64].emplace_back(static_cast<std::uint32_t>(k % 64), quick_[k].needs);
        }
    }
}

bool CompiledRequests::PieceAt(const std::int16_t* piece, std::size_t size,
                               const unsigned char* text) {
    for (std::size_t i = 0; i < size; ++i) {
        if (piece[i] != kAny && piece[i] != text[i]) return false;
    }
    return true;
}

bool CompiledRequests::MayFit(const Wildcard& w, const unsigned char* text, std::size_t len) {
    if (len < w.minLen || (w.bounded && len != w.minLen)) return false;
    const std::int16_t* e = w.elements.data();
    const std::size_t pieces = w.pieceEnds.size();
    std::size_t from = w.pieceEnds.front();
    if (!PieceAt(e, from, text)) return false;
    std::size_t to = len;
    if (w.hasTail) {
        const std::size_t start = w.pieceEnds[pieces - 2];
        const std::size_t size = w.pieceEnds[pieces - 1] - start;
        if (!PieceAt(e + start, size, text + len - size)) return false;
        to = len - size;
    }
    // Each middle piece at its first place behind the one before.
    const std::size_t middleEnd = w.hasTail ? pieces - 1 : pieces;
    for (std::size_t i = 1; i < middleEnd; ++i) {
        const std::size_t start = w.pieceEnds[i - 1];
        const std::size_t size = w.pieceEnds[i] - start;
        bool found = false;
        for (; from + size <= to; ++from) {
            if (PieceAt(e + start, size, text + from)) {
                found = true;
                break;
            }
        }
        if (!found) return false;
        from += size;
    }
    return true;
}

bool CompiledRequests::MayFitSome(const unsigned char* name, std::size_t len,
                                  std::size_t slot) const {
    // A name longer than the window is tested by its ends and length only.
    constexpr std::size_t kWindow = 16;
    if (len > kWindow) return true;

    std::uint64_t front = 0;
    std::memcpy(&front, name, sizeof front);
    // The eight bytes that end the name, the last one highest.
    std::uint64_t end = 0;
    if (len >= sizeof end) {
        std::memcpy(&end, name + len - sizeof end, sizeof end);
    } else {
        end = front << (8 * (sizeof end - len));
    }
    // The bytes of the whole window, once a pattern with middle pieces is
    // left; bytes past the name can only let a name through that patmat
    // then rejects. Such patterns then drop out at once unless the name
    // holds what their middle pieces need.
    std::uint64_t present = 0;
    bool presentKnown = false;
    const std::uint64_t* byFirst = &byFirst_[name[0] * words_];
    const std::uint64_t* byLast = &byLast_[name[len - 1] * words_];
    const std::uint64_t* byLength = &byLength_[slot * words_];
    for (std::size_t word = 0; word < words_; ++word) {
        std::uint64_t bits = byFirst[word] & byLast[word] & byLength[word];
        if ((bits & middleMask_[word]) != 0) {
            if (!presentKnown) {
                const std::size_t scan = len <= kWindow - 4 ? kWindow - 4 : kWindow;
                for (std::size_t i = 0; i < scan; i += 4) {
                    present |= probeBits_[name[i]] | probeBits_[name[i + 1]] |
                               probeBits_[name[i + 2]] | probeBits_[name[i + 3]];
                }
                presentKnown = true;
            }
            std::uint64_t held = ~middleMask_[word];
            for (const auto& [bit, needs] : middleNeeds_[word]) {
                held |= static_cast<std::uint64_t>((present & needs) == needs) << bit;
            }
            bits &= held;
        }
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

void CompiledRequests::Match(const char* name, std::size_t len,
                             std::vector<std::uint32_t>& hits) const {
    hits.clear();
    const auto* text = reinterpret_cast<const unsigned char*>(name);
    if (!literals_.empty() && TestBit(literalPairs_, PairKey(text, len))) {
        const auto found = literals_.find(std::string_view(name, len));
        if (found != literals_.end()) hits = found->second;
    }
    if (wildcards_.empty()) return;

    const std::size_t literalHits = hits.size();
    const std::size_t slot = std::min(len, kLengthSlots - 1);
    std::uint64_t present = 0;
    bool presentKnown = false;
    for (std::size_t word = 0; word < words_; ++word) {
        std::uint64_t bits = len == 0 ? emptyName_[word]
                                      : byFirst_[text[0] * words_ + word] &
                                            byLast_[text[len - 1] * words_ + word] &
                                            byLength_[slot * words_ + word];
        while (bits != 0) {
            const std::size_t k = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            const Wildcard& w = wildcards_[k];
            const std::uint64_t needs = quick_[k].needs;
            bits &= bits - 1;
            if (needs != 0) {
                if (!presentKnown) {
                    present = Presence(text, len);
                    presentKnown = true;
                }
                if ((present & needs) != needs) continue;
            }
            if (MayFit(w, text, len) && patmat(name, w.pattern)) hits.push_back(w.position);
        }
    }
    // Literal and wildcard requests are two ascending runs of positions.
    if (literalHits != 0 && hits.size() > literalHits) {
        std::inplace_merge(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(literalHits),
                           hits.end());
    }
}

}  // namespace kavro
