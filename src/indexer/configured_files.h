// The files the configuration names (the index, the areas file, the
// catalogues, the barricade files, the log, kavro-srif's passwords file and
// alias lists, the file list, the list of long names, the configuration file
// itself), found by what they are rather than how a path spells them: a file
// has many spellings (case, links in the path, "..", drive letters), and a
// link or a second name in an area's folder is the same file. kavro-index
// never indexes one of them, and the configuration check reports one that
// lies in a file area's folder: both ask ConfiguredFilesIn.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "indexer/index_config.h"
#include "platform/directory.h"

namespace kavro::indexer {

struct ConfiguredFile {
    std::string what{};  // what the configuration makes of it, as the reports name it
    // The file list and the list of long names: a sysop serves them on
    // purpose through "magic", never as files of an area.
    bool servedThroughMagic = false;
    HostFileId id{};
    HostFileId folder{};      // the folder it stands in, links in its path followed
    std::string entryName{};  // its name in that folder
};

struct ConfiguredFiles {
    std::vector<ConfiguredFile> files{};  // those that exist now
    // Some file has a second name somewhere, which only its identity can
    // tell: every entry of an area must then be looked at.
    bool anyWithSeveralNames = false;
};

// Every file the configuration at cfg.path names that exists now: the
// keywords of every program that name a file to read or write (every line
// of them, the later ones too), the barricade files of the areas, the
// catalogues of the configured areas below catalogueHost (the host folder of
// "catalogues"; none when empty) and the configuration file itself.
ConfiguredFiles FindConfiguredFiles(const IndexConfig& cfg, const std::string& catalogueHost);

struct ConfiguredEntry {
    std::string name{};  // the entry's name in the folder, as the host stores it
    const ConfiguredFile* file = nullptr;
};

// The entries of the folder at hostDir (its listing) that are one of the
// configured files: the file itself, a second name of it or a link to it.
// A plain entry costs a look only when it bears a configured file's name in
// its folder, or when some configured file has several names.
std::vector<ConfiguredEntry> ConfiguredFilesIn(const ConfiguredFiles& configured,
                                               const std::string& hostDir,
                                               const std::vector<DirEntry>& listing);

struct AreaHoldsConfiguredFile {
    int line = 0;        // the area's filearea line
    std::string text{};  // what the configuration check says of it
};

// Every configured file (the file list and the list of long names apart,
// which a sysop may serve through "magic" from anywhere) that lies in a
// configured area's folder, as ConfiguredFilesIn finds it: what the
// configuration check reports.
std::vector<AreaHoldsConfiguredFile> ConfiguredFilesInAreas(const IndexConfig& cfg);

}  // namespace kavro::indexer
