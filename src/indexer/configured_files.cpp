// The files the configuration names, and which of them lie in a folder.
#include "indexer/configured_files.h"

#include <cstdio>
#include <filesystem>

#include "base/text.h"
#include "formats/config_keywords.h"
#include "formats/config_reader.h"
#include "platform/directory.h"
#include "platform/dos_path.h"

namespace kavro::indexer {

namespace {

using formats::ConfigValue;

bool SameFile(const HostFileId& a, const HostFileId& b) {
    return a.device == b.device && a.inode == b.inode;
}

// A keyword whose value some program opens, appends to or writes as a
// file (not a folder, not a folder's listing).
bool NamesAFile(const formats::ConfigKeyword& keyword) {
    if (keyword.value != ConfigValue::Path && keyword.value != ConfigValue::OptionalPath &&
        keyword.value != ConfigValue::NewFiles) {
        return false;
    }
    const auto file = [](formats::ConfigUse use) {
        return use == formats::ConfigUse::ReadsFile || use == formats::ConfigUse::AppendsFile ||
               use == formats::ConfigUse::WritesFile || use == formats::ConfigUse::ReplacesFile;
    };
    return file(keyword.uses.kavro) || file(keyword.uses.srif) || file(keyword.uses.index);
}

struct Collector {
    ConfiguredFiles& out;

    // The file at a host path, when there is one.
    void AddHost(const std::string& host, std::string what, bool servedThroughMagic = false) {
        const std::optional<HostFileId> id = IdOfHostFile(host);
        if (!id) return;
        std::error_code ec;
        const std::filesystem::path real = std::filesystem::canonical(host, ec);
        if (ec) return;
        const std::optional<HostFileId> folder = IdOfHostFile(real.parent_path().string());
        if (!folder) return;
        for (const ConfiguredFile& f : out.files) {
            if (SameFile(f.id, *id)) return;  // named twice: the first naming counts
        }
        out.files.push_back(
            {std::move(what), servedThroughMagic, *id, *folder, real.filename().string()});
        if (id->links > 1) out.anyWithSeveralNames = true;
    }

    // A path as the programs take it (DOS or host), mapped as they map it.
    void Add(const std::string& path, std::string what, bool servedThroughMagic = false) {
        if (const std::optional<std::string> host = MapDosPath(path)) {
            AddHost(*host, std::move(what), servedThroughMagic);
        }
    }
};

}  // namespace

ConfiguredFiles FindConfiguredFiles(const IndexConfig& cfg, const std::string& catalogueHost) {
    ConfiguredFiles out;
    Collector collect{out};
    collect.Add(cfg.path, "the configuration file");
    // Every piece of every line, as any program may read it: a file named
    // on a later line, or on the rest of a cut one, is still no area file.
    static_cast<void>(formats::ReadConfigPieces(cfg.path, [&](const formats::ConfigPiece& piece) {
        Tokens tokens(piece.text, kConfigDelims);
        const std::optional<std::string_view> word = tokens.Next();
        if (!word) return;
        const formats::ConfigKeyword* keyword = formats::FindConfigKeyword(*word);
        if (keyword == nullptr || !NamesAFile(*keyword)) return;
        const std::optional<std::string_view> value = tokens.Next();
        if (!value || value->front() == ';') return;
        const bool magic = keyword->name == "filelist" || keyword->name == "longnames";
        collect.Add(std::string(*value),
                    "named by the configuration's \"" + std::string(keyword->name) + "\" line",
                    magic);
    }));
    // Each build of the base has its catalogues in a folder of its own
    // there; every build's, the one in place and any a call still reads.
    std::vector<std::string> builds;
    if (!catalogueHost.empty()) {
        std::vector<DirEntry> entries;
        std::string err;
        if (ListDirectory(catalogueHost, entries, err)) {
            for (const DirEntry& e : entries) {
                if (e.kind == EntryKind::Other) builds.push_back(catalogueHost + "/" + e.name);
            }
        }
    }
    for (const AreaConfig& area : cfg.areas) {
        const std::string number = std::to_string(area.number);
        if (!area.barricade.empty()) {
            collect.Add(area.barricade, "the barricade file of area " + number);
        }
        char folder[8];
        std::snprintf(folder, sizeof folder, "%05u", static_cast<unsigned>(area.number));
        for (const std::string& build : builds) {
            for (const char* name : {"FILES.DAT", "FILES.DMP"}) {
                collect.AddHost(build + "/" + folder + "/" + name,
                                "the catalogue of area " + number);
            }
        }
    }
    return out;
}

std::vector<ConfiguredEntry> ConfiguredFilesIn(const ConfiguredFiles& configured,
                                               const std::string& hostDir,
                                               const std::vector<DirEntry>& listing) {
    std::vector<ConfiguredEntry> found;
    if (configured.files.empty()) return found;
    const std::optional<HostFileId> folder = IdOfHostFile(hostDir);
    // Those that stand in this folder under their own name. A folder that
    // cannot be told has every entry looked at.
    std::vector<const ConfiguredFile*> here;
    for (const ConfiguredFile& f : configured.files) {
        if (folder && SameFile(f.folder, *folder)) here.push_back(&f);
    }
    const std::string prefix = hostDir.empty() || hostDir.back() == '/' ? hostDir : hostDir + "/";
    for (const DirEntry& e : listing) {
        if (e.kind != EntryKind::Regular) continue;
        // A plain entry is its own file: it can be a configured one only by
        // its name here (the case may differ on a host that ignores it), or
        // as a second name, which only a look tells.
        bool look = !e.plain || configured.anyWithSeveralNames || !folder;
        if (!look) {
            for (const ConfiguredFile* f : here) {
                if (EqualNoCase(f->entryName, e.name)) look = true;
            }
        }
        if (!look) continue;
        const std::optional<HostFileId> id = IdOfHostFile(prefix + e.name);
        if (!id) continue;
        for (const ConfiguredFile& f : configured.files) {
            if (SameFile(f.id, *id)) {
                found.push_back({e.name, &f});
                break;
            }
        }
    }
    return found;
}

std::vector<AreaHoldsConfiguredFile> ConfiguredFilesInAreas(const IndexConfig& cfg) {
    std::vector<AreaHoldsConfiguredFile> out;
    std::optional<std::string> catalogueHost;
    if (cfg.catalogues) catalogueHost = MapDosPath(*cfg.catalogues);
    const ConfiguredFiles configured = FindConfiguredFiles(cfg, catalogueHost.value_or(""));
    for (const AreaConfig& area : cfg.areas) {
        const std::optional<std::string> host = MapDosPath(area.dir);
        std::vector<DirEntry> listing;
        std::string err;
        if (!host || !ListDirectory(*host, listing, err)) continue;
        for (const ConfiguredEntry& c : ConfiguredFilesIn(configured, *host, listing)) {
            if (c.file->servedThroughMagic) continue;
            out.push_back(
                {area.line, "folder " + area.dir + " of area " + std::to_string(area.number) +
                                " holds " + c.name + ", " + c.file->what +
                                ": no file area may hold it (kavro-index leaves it out)"});
        }
    }
    return out;
}

}  // namespace kavro::indexer
