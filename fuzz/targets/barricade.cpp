// A barricade file and lookups in it. With two parts, the first gives the
// lookups: its first line the operator name, its second the password (a
// missing line is no name, no password); the second part is the file.
// Without a separator the whole input is the file, looked up with fixed
// names.
#include <algorithm>
#include <array>

#include "support.h"
#include "targets.h"

namespace kavro::fuzz::barricade {

namespace {

// Levels a barricade entry can have: the table's and 10 for an unknown word.
constexpr std::array<Priv, 12> kLevels = {-2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11};

struct Lookup {
    std::optional<std::string> opName;
    std::optional<std::string> password;
};

std::vector<Lookup> Lookups(const std::vector<std::string_view>& parts) {
    if (parts.size() < 2) {
        return {{std::nullopt, std::nullopt},
                {"Remote Sysop", std::nullopt},
                {std::nullopt, "SECRET"},
                {"remote sysop", "secret"},
                {"", ""}};
    }
    Lookup lookup;
    std::string_view text = parts[0];
    const std::size_t nl = text.find('\n');
    lookup.opName = std::string(text.substr(0, nl));
    if (nl != text.npos) lookup.password = std::string(text.substr(nl + 1));
    return {lookup, {std::nullopt, std::nullopt}};
}

Priv Check(BarList* list, const Lookup& lookup, Priv def) {
    return ChkBarPriv(list, lookup.opName ? lookup.opName->c_str() : nullptr,
                      lookup.password ? lookup.password->c_str() : nullptr, def);
}

}  // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> parts = SplitParts(AsText(data, size), 2);
    Drive drive("barricade");
    drive.Write("BAR.LST", parts.back());

    BarList list{};
    if (FLfixed(&list, sizeof(BarInfo*)) == nullptr) Fail("FLfixed failed");
    LoadBarList(&list, "C:\\BAR.LST");

    std::vector<Priv> levels;
    FLmkcur(&list, 0);
    BarInfo* bar = nullptr;
    while (FLnextD(&list, &bar) != nullptr) {
        if (bar == nullptr || bar->name.empty()) Fail("a barricade entry without a name");
        if (HasLowerCase(bar->name)) Fail("a barricade name not upper-cased");
        if (std::find(kLevels.begin(), kLevels.end(), bar->priv) == kLevels.end()) {
            Fail("a barricade level outside the table");
        }
        levels.push_back(bar->priv);
    }

    constexpr Priv kDefault = -7;  // no entry can give this level
    for (const Lookup& lookup : Lookups(parts)) {
        const Priv got = Check(&list, lookup, kDefault);
        if (!lookup.opName && !lookup.password && got != kDefault) {
            Fail("a lookup without name and password matched");
        }
        if (got != kDefault && std::find(levels.begin(), levels.end(), got) == levels.end()) {
            Fail("a lookup gave a level of no entry");
        }
        // The lookup moves the cursor only: the same lookup gives the same.
        if (Check(&list, lookup, kDefault) != got) Fail("a second lookup differs");
    }

    // A second load replaces the list; a missing file leaves it empty.
    LoadBarList(&list, "C:\\NOFILE.LST");
    if (list.count != 0) Fail("a failed load left entries");
    ClearBarList(&list);
    return 0;
}

}  // namespace kavro::fuzz::barricade
