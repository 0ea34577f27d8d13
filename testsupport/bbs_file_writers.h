// Writers of the BBS's files that only tests and the sample system write: a
// single index record, and barricade files (which the sysop writes by hand).
#pragma once

#include <string>
#include <vector>

#include "formats/master_index.h"

namespace kavro::formats {

// One record of the master file index.
std::string IndexRecordBytes(const IndexEntry& entry);

// A barricade file: a privilege word for each password or operator name.
struct BarricadeEntry {
    std::string name{};  // a password, or "!" and an operator name
    std::string priv{};  // a privilege word as the sysop writes it
};

// "name priv" lines ending in CR LF.
std::string BarricadeFileText(const std::vector<BarricadeEntry>& entries);

}  // namespace kavro::formats
