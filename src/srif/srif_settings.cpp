// The configuration file's keywords for kavro-srif. The file is read with
// kavro's own line rules (127-character pieces, the same delimiters, ";"
// comments), so that both readers see the same lines.
#include "srif/srif_settings.h"

#include <cstddef>
#include <string_view>

#include "base/log.h"
#include "base/text.h"
#include "platform/files.h"
#include "srif/srif_file.h"

namespace kavro::srif {

namespace {

constexpr std::size_t kLineBufferSize = 128;

// A decimal number of digits only, held to max; nothing for any other text.
std::optional<std::uint32_t> ReadLimit(std::string_view text, std::uint32_t max) {
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > max) value = max;
    }
    return value;
}

void SetPathOnce(std::optional<std::string>& field, std::optional<std::string_view> value) {
    if (!field && value) field = std::string(*value);
}

template <typename T>
void SetLimitOnce(std::optional<T>& field, std::optional<std::string_view> value, std::uint32_t max,
                  std::string_view line, SrifSettings& settings) {
    if (field) return;
    const std::optional<std::uint32_t> limit = value ? ReadLimit(*value, max) : std::nullopt;
    if (limit) {
        field = static_cast<T>(*limit);
    } else {
        settings.badLines.emplace_back(line);
    }
}

}  // namespace

void ApplySrifLine(const char* line, SrifSettings& settings) {
    Tokens tokens(line, kConfigDelims);
    const std::optional<std::string_view> keyword = tokens.Next();
    if (!keyword || keyword->front() == ';') return;
    const std::optional<std::string_view> value = tokens.Next();
    const std::string_view whole =
        std::string_view(line).substr(0, std::string_view(line).find('\n'));

    // Paths keep their case: a Unix file system tells case apart.
    if (EqualNoCase(*keyword, "address")) {
        const std::optional<Address> addr = value ? ParseFtnAddress(*value) : std::nullopt;
        if (addr) {
            settings.ourAddrs.push_back(*addr);
        } else {
            settings.badLines.emplace_back(whole);
        }
    } else if (EqualNoCase(*keyword, "alias")) {
        SetPathOnce(settings.aliasPath, value);
    } else if (EqualNoCase(*keyword, "secalias")) {
        SetPathOnce(settings.secAliasPath, value);
    } else if (EqualNoCase(*keyword, "passwords")) {
        SetPathOnce(settings.passwordsPath, value);
    } else if (EqualNoCase(*keyword, "packets")) {
        SetPathOnce(settings.packetsDir, value);
    } else if (EqualNoCase(*keyword, "log")) {
        // kavro upper-cases it; a log that is still to be made should be made
        // with the name the sysop wrote.
        SetPathOnce(settings.logPath, value);
    } else if (EqualNoCase(*keyword, "filelimit")) {
        SetLimitOnce(settings.fileLimit, value, 0xFF, whole, settings);
    } else if (EqualNoCase(*keyword, "kbytelimit")) {
        SetLimitOnce(settings.kbyteLimit, value, 0xFFFF, whole, settings);
    } else if (EqualNoCase(*keyword, "timelimit")) {
        SetLimitOnce(settings.timeLimit, value, 0xFFFF, whole, settings);
    } else if (EqualNoCase(*keyword, "onefile")) {
        settings.oneFile = true;
    }
}

bool LoadSrifSettings(const std::string& path, SrifSettings& settings) {
    File file = OpenFile(path, "r", Share::DenyNone);
    if (!file) {
        LogErr("Error: Unable to open configuration file:\n");
        LogErr("       %s.\n", path.c_str());
        return false;
    }
    char line[kLineBufferSize];
    while (ReadTextLine(file.get(), line, sizeof line, TextMode::Dos))
        ApplySrifLine(line, settings);
    // The passwords file and the limits come from here.
    if (ReadFailed(file.get())) {
        LogErr("Error: Unable to read configuration file:\n");
        LogErr("       %s.\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace kavro::srif
