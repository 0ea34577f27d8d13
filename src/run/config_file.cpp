// KAVRO's own settings file: the BBS's index and areas file, the log, the
// text appended after a failed request, the description and barricade
// switches, the requester's privilege level, the list of long names and the
// magic names.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

#include "base/log.h"
#include "base/privilege.h"
#include "base/text.h"
#include "platform/files.h"
#include "request/magic_names.h"
#include "run/kavro.h"

namespace kavro {

namespace {

// Lines are read in pieces of at most 127 characters.
constexpr std::size_t kLineBufferSize = 128;

// A count of decimal digits only, held at 65535; anything else leaves the
// count unchanged.
std::uint16_t ReadCount(std::uint16_t current, std::string_view value) {
    std::uint32_t count = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return current;
        count = std::min<std::uint32_t>(count * 10 + static_cast<std::uint32_t>(c - '0'), 65535);
    }
    return static_cast<std::uint16_t>(count);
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
    } else if (EqualNoCase(*keyword, "wildcards")) {
        if (value) cfg->wildcardLimit = ReadCount(cfg->wildcardLimit, *value);
    } else if (EqualNoCase(*keyword, "longnames")) {
        if (value) SetTextOnce(cfg->longnamesPath, *value, TextCase::Keep);
    } else if (EqualNoCase(*keyword, "magic")) {
        if (value) AddMagicName(*cfg, *value, tokens.Next());
    }
}

}  // namespace

int LoadConfig(Config* cfg) {
    File file;
    if (cfg->cfgPath) file = OpenFile(*cfg->cfgPath, "r", Share::DenyNone);
    if (!file) {
        LogErr("Error: Unable to open configuration file:\n");
        LogErr("       %s.\n", cfg->cfgPath ? cfg->cfgPath->c_str() : "(null)");
        return 0;
    }
    const std::string path = std::move(*cfg->cfgPath);
    cfg->cfgPath.reset();

    char line[kLineBufferSize];
    while (ReadTextLine(file.get(), line, sizeof line, TextMode::Dos)) ApplyLine(line, cfg);
    // The levels and the barricade switch come from here: a file not read
    // whole could leave a caller more than the sysop allows.
    if (ReadFailed(file.get())) {
        LogErr("Error: Unable to read configuration file:\n");
        LogErr("       %s.\n", path.c_str());
        return 0;
    }
    return 1;
}

}  // namespace kavro
