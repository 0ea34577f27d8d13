// The BBS's privilege names, in the order they are searched.
#include "base/privilege.h"

#include <array>

#include "platform/ascii_case.h"

namespace kavro {

namespace {

struct PrivName {
    const char* name;
    Priv level;
};

// The BBS's privilege names, searched in this order; there is no level 9.
constexpr std::array<PrivName, 12> privs = {{
    {"TWIT", -2},
    {"DISGRACE", 0},
    {"LIMITED", 1},
    {"NORMAL", 2},
    {"WORTHY", 3},
    {"PRIVIL", 4},
    {"FAVORED", 5},
    {"EXTRA", 6},
    {"CLERK", 7},
    {"ASSTSYSOP", 8},
    {"SYSOP", 10},
    {"HIDDEN", 11},
}};

}  // namespace

Priv PrivOfName(Priv def, std::string_view name) {
    if (name.empty()) return def;
    for (const PrivName& row : privs) {
        if (EqualNoCase(name, row.name)) return row.level;
    }
    return def;
}

Priv StrToPriv(Priv def, const char* name) {
    return name == nullptr ? def : PrivOfName(def, name);
}

}  // namespace kavro
