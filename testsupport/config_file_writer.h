// Writes KAVRO configuration files from named fields, as a sysop would set
// one up: one keyword per line, DOS line ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kavro::formats {

struct MagicLine {
    std::string name;
    std::string path;
};

struct ConfigFileFields {
    std::optional<std::string> index;     // "index <path>"
    std::optional<std::string> areas;     // "areas <path>"
    std::optional<std::string> log;       // "log <path>"
    std::optional<std::string> badfreq;   // "badfreq <path>"; empty: "badfreq" alone
    bool describe = false;                // "describe"
    bool barricade = false;               // "barricade"
    std::optional<std::string> secpriv;   // "secpriv <level>" (name or number)
    std::optional<std::string> priv;      // "priv <level>" (name or number)
    std::vector<std::string> extraLines;  // written as they are, after the fields

    // "longnames <path>", then a "magic <name> <path>" line for each, after
    // the privilege lines.
    std::optional<std::string> longnames;
    std::vector<MagicLine> magic;
};

// The file's text: a comment line, then a line for every field that is set,
// in the order of the record, then the extra lines; every line ends in CR LF.
std::string ConfigFileText(const ConfigFileFields& fields);

// Writes the text to a host path.
void WriteConfigFile(const std::string& hostPath, const ConfigFileFields& fields);

}  // namespace kavro::formats
