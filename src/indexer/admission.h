// Which areas are open to every caller without a password: the files the
// file list shows. The list is one text for every caller, served through a
// magic name, so an area goes in only when no caller can be refused its
// files: its level is at most "priv", and (when KAVRO applies barricades) no
// entry of its barricade file gives a lower level. (Who may have a file is
// decided on every call; the list only names them.)
#pragma once

#include <optional>
#include <string_view>

#include "base/config.h"
#include "indexer/index_config.h"

namespace kavro::indexer {

// The lowest level any entry of a barricade file gives, read as KAVRO reads
// the file (lines in pieces of 127 characters, comments starting with ";"
// or "%", an unknown word giving SYSOP); nothing when it has no entry.
std::optional<Priv> LowestBarricadeLevel(std::string_view text);

// lowest: LowestBarricadeLevel of the area's barricade file, when it has one.
bool OpenToEveryCaller(const IndexConfig& cfg, const AreaConfig& area, std::optional<Priv> lowest);

}  // namespace kavro::indexer
