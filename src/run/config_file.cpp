// KAVRO's own settings file: the BBS's index and areas file, the log, the
// text appended after a failed request, the description and barricade
// switches, and the requester's privilege level; and the BBS's privilege
// names.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/files.h"
#include "run/kavro.h"
#include "run/log.h"
#include "run/text.h"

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

// Lines are read in pieces of at most 127 characters.
constexpr std::size_t kLineBufferSize = 128;

Priv LookUpPriv(Priv def, std::string_view name) {
    if (name.empty()) return def;
    for (const PrivName& row : privs) {
        if (EqualNoCase(name, row.name)) return row.level;
    }
    return def;
}

// A level given as a number (first character a digit) keeps the number's low
// 16 bits as a signed value; anything else is a privilege name, and a name
// not in the table leaves the level unchanged.
Priv ReadPriv(Priv current, std::string_view value) {
    if (value.empty() || value[0] < '0' || value[0] > '9') return LookUpPriv(current, value);
    std::uint16_t low = 0;
    for (char c : value) {
        if (c < '0' || c > '9') break;
        low = static_cast<std::uint16_t>(low * 10u + static_cast<unsigned>(c - '0'));
    }
    return static_cast<Priv>(low);
}

void ApplyLine(const char* line, Config* cfg) {
    Tokens tokens(line, kConfigDelims);
    const std::optional<std::string_view> keyword = tokens.Next();
    if (!keyword || keyword->front() == ';') return;
    const std::optional<std::string_view> value = tokens.Next();

    // A path keyword without a value sets nothing, so a later line of the
    // same keyword may still set it.
    if (EqualNoCase(*keyword, "index")) {
        if (value) SetTextOnce(cfg->indexPath, *value, TextCase::Upper);
    } else if (EqualNoCase(*keyword, "areas")) {
        if (value) SetTextOnce(cfg->areasPath, *value, TextCase::Upper);
    } else if (EqualNoCase(*keyword, "log")) {
        if (value) SetTextOnce(cfg->logPath, *value, TextCase::Upper);
    } else if (EqualNoCase(*keyword, "badfreq")) {
        // Empty text means "append nothing" and keeps the mailer's default out.
        SetTextOnce(cfg->badReqPath, value.value_or(std::string_view{}), TextCase::Upper);
    } else if (EqualNoCase(*keyword, "describe")) {
        cfg->describe = 1;
    } else if (EqualNoCase(*keyword, "barricade")) {
        cfg->barricade = 1;
    } else if (EqualNoCase(*keyword, "secpriv")) {
        if (cfg->secure == 1 && value) cfg->priv = ReadPriv(cfg->priv, *value);
    } else if (EqualNoCase(*keyword, "priv")) {
        if (cfg->secure == 0 && value) cfg->priv = ReadPriv(cfg->priv, *value);
    }
}

}  // namespace

Priv StrToPriv(Priv def, const char* name) {
    return name == nullptr ? def : LookUpPriv(def, name);
}

int LoadConfig(Config* cfg) {
    File file;
    if (cfg->cfgPath) file = OpenFile(*cfg->cfgPath, "r", Share::DenyNone);
    if (!file) {
        LogErr("Error: Unable to open configuration file:\n");
        LogErr("       %s.\n", cfg->cfgPath ? cfg->cfgPath->c_str() : "(null)");
        return 0;
    }
    cfg->cfgPath.reset();

    char line[kLineBufferSize];
    while (ReadTextLine(file.get(), line, sizeof line, TextMode::Dos)) ApplyLine(line, cfg);
    return 1;
}

}  // namespace kavro
