// Sorting pair rules into eight nibble classes (see pair_classes.h).
//
// Rules start in a class each; while there are more than eight, the two
// classes of one place whose sharing lets the fewest other pairs through
// are joined. A class's cost is how many pairs of bytes its tables let
// through, times how many places of a record it is tested at; a list is
// taken when the joined classes let few pairs through beyond its rules'
// own.
#include "request/pair_classes.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace kavro {

namespace {

constexpr std::size_t kClasses = 8;

// Pairs beyond the rules' own that the classes may let through (weighted
// by PlaceWeight): a name-end pair of letters passes about one record in a
// thousand, so this many extra pairs keep the exact tests to a few in a
// hundred records at worst.
constexpr std::size_t kExtraPairBudget = 16;

// Nibbles a byte of a class may have: a bit per nibble value.
struct Nibbles {
    std::uint16_t low = 0;
    std::uint16_t high = 0;
};

Nibbles NibblesOf(std::int16_t byte) {
    if (byte == kAnyPairByte) return {0xFFFF, 0xFFFF};
    const auto b = static_cast<unsigned>(byte);
    return {static_cast<std::uint16_t>(1u << (b & 15)), static_cast<std::uint16_t>(1u << (b >> 4))};
}

std::size_t BytesOf(Nibbles n) {
    return static_cast<std::size_t>(std::popcount(n.low)) *
           static_cast<std::size_t>(std::popcount(n.high));
}

Nibbles Join(Nibbles a, Nibbles b) {
    return {static_cast<std::uint16_t>(a.low | b.low), static_cast<std::uint16_t>(a.high | b.high)};
}

// The places of a record a class is tested at.
std::size_t PlaceWeight(PairPlace place) {
    switch (place) {
        case PairPlace::kNameEnd:
        case PairPlace::kNameStart:
            return 1;
        case PairPlace::kAnywhere:
            return 8;
    }
    return 1;
}

struct PairClass {
    PairPlace place;
    Nibbles first;
    Nibbles second;
    std::size_t ownPairs;  // the pairs its rules allow, weighted

    std::size_t Cost() const { return BytesOf(first) * BytesOf(second) * PlaceWeight(place); }
};

// Puts bit into the table of every nibble value that nibbles holds.
void Enter(PairClasses::Lanes& table, std::uint16_t nibbles, std::uint8_t bit) {
    for (std::size_t v = 0; v < PairClasses::kLane; ++v) {
        if ((nibbles >> v & 1u) == 0) continue;
        table[v] |= bit;
        table[v + PairClasses::kLane] |= bit;
    }
}

}  // namespace

std::optional<PairClasses> ClassifyPairs(const std::vector<PairRule>& rules) {
    std::vector<PairClass> classes;
    std::vector<PairRule> seen;
    for (const PairRule& rule : rules) {
        // Such a rule lets every name through: the classes would too.
        if (rule.first == kAnyPairByte && rule.second == kAnyPairByte) return std::nullopt;
        if (std::find(seen.begin(), seen.end(), rule) != seen.end()) continue;
        if (seen.size() == kMaxPairRules) return std::nullopt;
        seen.push_back(rule);
        PairClass c{rule.place, NibblesOf(rule.first), NibblesOf(rule.second), 0};
        c.ownPairs = c.Cost();
        classes.push_back(c);
    }
    while (classes.size() > kClasses) {
        // More than eight classes of three places: two share a place.
        std::size_t bestA = 0;
        std::size_t bestB = 0;
        std::size_t bestGrowth = std::numeric_limits<std::size_t>::max();
        for (std::size_t a = 0; a < classes.size(); ++a) {
            for (std::size_t b = a + 1; b < classes.size(); ++b) {
                if (classes[a].place != classes[b].place) continue;
                const PairClass joined{classes[a].place, Join(classes[a].first, classes[b].first),
                                       Join(classes[a].second, classes[b].second), 0};
                const std::size_t growth = joined.Cost() - classes[a].Cost() - classes[b].Cost();
                if (growth < bestGrowth) {
                    bestGrowth = growth;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        PairClass& kept = classes[bestA];
        kept.first = Join(kept.first, classes[bestB].first);
        kept.second = Join(kept.second, classes[bestB].second);
        kept.ownPairs += classes[bestB].ownPairs;
        classes.erase(classes.begin() + static_cast<std::ptrdiff_t>(bestB));
    }
    std::size_t extra = 0;
    for (const PairClass& c : classes) extra += c.Cost() - std::min(c.Cost(), c.ownPairs);
    if (extra > kExtraPairBudget) return std::nullopt;

    PairClasses out;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const PairClass& c = classes[k];
        const auto bit = static_cast<std::uint8_t>(1u << k);
        Enter(out.firstLow, c.first.low, bit);
        Enter(out.firstHigh, c.first.high, bit);
        Enter(out.secondLow, c.second.low, bit);
        Enter(out.secondHigh, c.second.high, bit);
        for (std::size_t lane = 0; lane < 2 * PairClasses::kLane; lane += PairClasses::kLane) {
            switch (c.place) {
                case PairPlace::kNameEnd:
                    for (std::size_t at = 2; at <= 12; ++at) out.endPlaces[lane + at] |= bit;
                    break;
                case PairPlace::kNameStart:
                    out.otherPlaces[lane] |= bit;
                    break;
                case PairPlace::kAnywhere:
                    for (std::size_t at = 0; at < PairClasses::kLane; ++at) {
                        out.otherPlaces[lane + at] |= bit;
                    }
                    break;
            }
        }
    }
    return out;
}

}  // namespace kavro
