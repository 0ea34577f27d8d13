// Barricade lists: the passwords and remote operator names of one file area,
// each giving its own privilege level in place of the requester's.
#include <memory>
#include <new>
#include <string>

#include "base/log.h"
#include "base/privilege.h"
#include "base/text.h"
#include "formats/barricade_file.h"
#include "platform/files.h"
#include "request/request.h"

namespace kavro {

namespace {

void WarnBarricade(const char* text, const char* path) {
    LogErr("%s", text);
    LogErr("         %s.\n", path);
}

}  // namespace

int CreateBarInfo(BarInfo** out, std::string_view name, Priv priv) {
    if (out == nullptr) return 0;
    *out = nullptr;
    try {
        *out = new BarInfo{UpperCase(name), priv};
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

void DestroyBarInfo(BarInfo* bar) {
    delete bar;
}

void ClearBarList(BarList* list) {
    if (list == nullptr) return;
    BarInfo* bar = nullptr;
    while (FLpopD(list, &bar)) DestroyBarInfo(bar);
    FLclear(list);
}

bool LoadBarList(BarList* list, const char* path, HostFiles* files) {
    ClearBarList(list);
    if (path == nullptr || list == nullptr) return true;

    File file = OpenFile(files, path, "r", Share::DenyNone);
    if (!file) {
        WarnBarricade("Warning: Unable to open barricade file:\n", path);
        return true;
    }

    char line[formats::kBarricadePieceSize];
    while (ReadTextLine(file.get(), line, sizeof line, TextMode::Dos)) {
        Tokens tokens(line, kTokenDelims);
        const auto name = tokens.Next();
        if (!name || formats::IsBarricadeComment(*name)) continue;
        const auto word = tokens.Next();
        if (!word || formats::IsBarricadeComment(*word)) continue;

        // Ends the privilege word in place; the name before it stays intact.
        line[word->data() - line + word->size()] = '\0';
        const Priv priv = StrToPriv(formats::kBarricadeUnknownPriv, word->data());

        BarInfo* bar = nullptr;
        if (!CreateBarInfo(&bar, *name, priv) || FLinsD(list, &bar) == nullptr) {
            DestroyBarInfo(bar);
            WarnBarricade("Warning: Insufficient memory to load barricade file:\n", path);
            ClearBarList(list);
            return true;
        }
    }
    // What was read stops short of the file's end: an entry that lowers a
    // caller may be missing, and the last one read may be cut (a cut level
    // word reads as a high level). Nothing of it is used.
    if (ReadFailed(file.get())) {
        WarnBarricade("Warning: Unable to read barricade file:\n", path);
        ClearBarList(list);
        return false;
    }
    return true;
}

Priv ChkBarPriv(BarList* list, const char* opName, const char* password, Priv def) {
    if (list == nullptr || list->count == 0) return def;
    const BarInfo* match = FLwalk<BarInfo>(list, [&](BarInfo* bar) {
        const std::string_view name = bar->name;
        if (!name.empty() && name[0] == '!') {
            return opName != nullptr && EqualNoCase(name.substr(1), opName);
        }
        return password != nullptr && EqualNoCase(name, password);
    });
    return match != nullptr ? match->priv : def;
}

}  // namespace kavro
