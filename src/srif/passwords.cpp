// File passwords from a text file for kavro-srif: each line "NAME PASSWORD"
// guards every candidate whose path contains NAME, as a record of the
// mailer's security file does for kavro.
#include <cstddef>
#include <string>
#include <string_view>

#include "base/log.h"
#include "base/text.h"
#include "checks/checks.h"
#include "platform/files.h"
#include "request/request.h"
#include "srif/srif.h"

namespace kavro::srif {

namespace {

constexpr std::size_t kLineBufferSize = 256;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool CheckPasswords(Config* cfg, const std::optional<std::string>& path) {
    if (!path) return true;
    // A passwords file named but not read whole could leave any guarded file
    // without its password: the run ends and sends nothing.
    File file = OpenFile(*path, "r", Share::DenyNone);
    if (!file) {
        LogErr("Error: Unable to open passwords file:\n");
        LogErr("       %s.\n", path->c_str());
        return false;
    }
    char line[kLineBufferSize];
    bool first = true;
    while (ReadTextLine(file.get(), line, sizeof line, TextMode::LineEnds)) {
        // An editor's byte-order mark is not part of the first name.
        const char* text = line;
        if (first && std::string_view(line).starts_with(kByteOrderMark)) {
            text += kByteOrderMark.size();
        }
        first = false;
        Tokens tokens(text, kConfigDelims);
        const std::optional<std::string_view> name = tokens.Next();
        if (!name || name->front() == ';') continue;
        // A name without a password still guards its files: no request
        // carries an empty password, so the line can only refuse.
        const std::optional<std::string_view> password = tokens.Next();
        const std::string upperName = UpperCase(*name);
        ApplyFilePassword(cfg->rspList, upperName.c_str(), password.value_or(std::string_view{}));
    }
    if (ReadFailed(file.get())) {
        LogErr("Error: Unable to read passwords file:\n");
        LogErr("       %s.\n", path->c_str());
        return false;
    }
    return true;
}

}  // namespace kavro::srif
