// File passwords from a text file for kavro-srif: each line "NAME PASSWORD"
// guards every candidate whose path contains NAME, as a record of the
// mailer's security file does for kavro.
#include <cstddef>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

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

// Each line "NAME PASSWORD" as a file password, the name upper-cased; false
// when the file could not be read whole.
bool ReadPasswords(std::FILE* file, std::vector<FilePassword>& passwords) {
    char line[kLineBufferSize];
    bool first = true;
    while (ReadTextLine(file, line, sizeof line, TextMode::LineEnds)) {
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
        passwords.push_back({UpperCase(*name), std::string(password.value_or(""))});
    }
    return !ReadFailed(file);
}

}  // namespace

bool CheckPasswords(Config* cfg, const std::optional<std::string>& path) {
    if (!path) return true;
    // A passwords file named but not read whole could leave any guarded file
    // without its password: the run ends and sends nothing.
    File file = OpenFile(cfg->files, *path, "r", Share::DenyNone);
    if (!file) {
        LogErr("Error: Unable to open passwords file:\n");
        LogErr("       %s.\n", path->c_str());
        return false;
    }
    // Every line first, then one pass over the candidates. Lines that find
    // no memory are as lines not read.
    std::vector<FilePassword> passwords;
    bool readWhole = false;
    try {
        readWhole = ReadPasswords(file.get(), passwords);
    } catch (const std::bad_alloc&) {
        readWhole = false;
    }
    if (!readWhole) {
        LogErr("Error: Unable to read passwords file:\n");
        LogErr("       %s.\n", path->c_str());
        return false;
    }
    ApplyFilePasswords(cfg->rspList, passwords);
    return true;
}

}  // namespace kavro::srif
