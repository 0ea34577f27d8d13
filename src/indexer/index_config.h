// What kavro-index takes from KAVRO's configuration file: where the master
// index and the areas file go (the "index" and "areas" lines KAVRO reads
// them from), the folder for the areas' catalogues ("catalogues DIR"), the
// file areas ("filearea NUMBER DIRECTORY LEVEL [BARRICADE-FILE]"), the
// optional file list for callers ("filelist PATH") and list of long
// names ("longnames PATH"), and what decides which files a caller without a
// password may have ("priv", "barricade"). A word starting with ";" starts a
// comment on every line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/config.h"

namespace kavro::indexer {

// The highest area number: 65535 marks the alias list's files in KAVRO.
inline constexpr std::uint32_t kMaxAreaNumber = 65534;

struct AreaConfig {
    std::uint16_t number = 0;
    std::string dir{};        // as written, case kept
    Priv priv = 0;            // the lowest privilege that may take its files
    std::string barricade{};  // as written; empty: none
    int line = 0;             // where the configuration file defines it
};

// "newfiles DAYS PATH": the file list of the files changed in the last
// DAYS days.
inline constexpr std::uint32_t kMaxNewFilesDays = 3650;
struct NewFilesList {
    std::uint32_t days = 0;  // 1 to kMaxNewFilesDays
    std::string path{};      // case kept
};

struct IndexConfig {
    std::string path{};                       // the configuration file itself
    std::optional<std::string> indexPath{};   // case kept; KAVRO upper-cases it
    std::optional<std::string> areasPath{};   // case kept; KAVRO upper-cases it
    std::optional<std::string> catalogues{};  // case kept
    std::optional<std::string> fileList{};    // case kept; absent: none written
    std::optional<std::string> longNames{};   // case kept; absent: none written
    std::optional<NewFilesList> newFiles{};   // absent: none written
    Priv priv = 0;                            // a session without a password, as KAVRO reads "priv"
    bool barricade = false;                   // KAVRO applies the areas' barricade files
    std::vector<AreaConfig> areas{};          // by area number
};

// A fault of the configuration: where, what, and the system's reason when
// one was given.
struct ConfigFinding {
    std::string file;   // the configuration file
    int line = 0;       // from 1; 0 for the file as a whole
    std::string what;   // what is wrong
    std::string why{};  // the system's reason (strerror), where there is one

    // "FILE:LINE: what: why", the line and the reason left out when absent.
    std::string Text() const;
};

// Reads the configuration file at a DOS path the way KAVRO reads it (pieces
// of at most 127 characters, DOS text, first "index" and "areas" line
// wins). False with one finding per fault in faults; a file that cannot be
// opened or read whole is one such fault. KAVRO runs in the mailer's
// folder, kavro-index wherever the sysop starts it, so a relative path
// (IsAnchored) is a fault: it would name different files for the two.
[[nodiscard]] bool LoadIndexConfig(const std::string& cfgPath, IndexConfig& out,
                                   std::vector<ConfigFinding>& faults);

}  // namespace kavro::indexer
