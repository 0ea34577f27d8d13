// Every keyword of KAVRO's configuration file: which of the programs reads
// it and what its value is. The one list of the file's keywords; the
// configuration check knows the keywords from here and no other place.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/ascii_case.h"

namespace kavro::formats {

// The programs that read the configuration file, as bits.
enum ConfigReader : std::uint8_t {
    kReadByKavro = 1,  // kavro, and kavro-srif, which reads kavro's keywords too
    kReadBySrif = 2,   // kavro-srif only
    kReadByIndex = 4,  // kavro-index
};

enum class ConfigValue : std::uint8_t {
    None,          // a switch: the keyword alone
    FileToRead,    // a file that must be there to be read
    OptionalFile,  // a file to read, or nothing at all
    FileToWrite,   // a file that kavro-index writes and the others read
    LogFile,       // a file that is appended to, made when missing
    Folder,        // a folder that files are written into
    Level,         // a privilege: a number or a name
    Count,         // decimal digits
    Address,       // a FidoNet address zone:net/node[.point]
    Magic,         // NAME PATH
    FileArea,      // NUMBER FOLDER LEVEL [BARRICADE-FILE]
    NodeRule,      // PATTERN SETTING VALUE...
    CountsFile,    // a file that is read and replaced, made when missing
    NewFiles,      // DAYS FILE-TO-WRITE
};

// How a line longer than a piece (127 characters) is taken. kavro reads
// every keyword piece by piece, as the mailer's own programs do; a reader
// that can report faults refuses a cut line of a Whole keyword, whose rest
// could be read as a keyword of its own.
enum class ConfigLineRule : std::uint8_t {
    Pieces,  // each piece read as a line of its own
    Whole,   // a cut line is a fault
};

struct ConfigKeyword {
    std::string_view name;
    std::uint8_t readers;  // ConfigReader bits
    ConfigValue value;
    ConfigLineRule lines = ConfigLineRule::Pieces;
};

inline constexpr std::uint8_t kReadByAll = kReadByKavro | kReadByIndex;

inline constexpr std::array kConfigKeywords = {
    ConfigKeyword{"index", kReadByAll, ConfigValue::FileToWrite},
    ConfigKeyword{"areas", kReadByAll, ConfigValue::FileToWrite},
    ConfigKeyword{"log", kReadByKavro, ConfigValue::LogFile},
    ConfigKeyword{"badfreq", kReadByKavro, ConfigValue::OptionalFile},
    ConfigKeyword{"describe", kReadByKavro, ConfigValue::None},
    ConfigKeyword{"barricade", kReadByAll, ConfigValue::None},
    ConfigKeyword{"secpriv", kReadByKavro, ConfigValue::Level},
    ConfigKeyword{"priv", kReadByKavro | kReadByIndex, ConfigValue::Level},
    ConfigKeyword{"wildcards", kReadByKavro, ConfigValue::Count},
    ConfigKeyword{"resultlines", kReadByKavro, ConfigValue::Count},
    ConfigKeyword{"longnames", kReadByAll, ConfigValue::FileToWrite, ConfigLineRule::Whole},
    ConfigKeyword{"magic", kReadByKavro, ConfigValue::Magic},
    ConfigKeyword{"node", kReadByKavro, ConfigValue::NodeRule, ConfigLineRule::Whole},
    ConfigKeyword{"quota", kReadByKavro, ConfigValue::CountsFile, ConfigLineRule::Whole},
    ConfigKeyword{"address", kReadBySrif, ConfigValue::Address},
    ConfigKeyword{"alias", kReadBySrif, ConfigValue::FileToRead},
    ConfigKeyword{"secalias", kReadBySrif, ConfigValue::FileToRead},
    ConfigKeyword{"passwords", kReadBySrif, ConfigValue::FileToRead},
    ConfigKeyword{"packets", kReadBySrif, ConfigValue::Folder},
    ConfigKeyword{"filelimit", kReadBySrif, ConfigValue::Count},
    ConfigKeyword{"kbytelimit", kReadBySrif, ConfigValue::Count},
    ConfigKeyword{"timelimit", kReadBySrif, ConfigValue::Count},
    ConfigKeyword{"onefile", kReadBySrif, ConfigValue::None},
    ConfigKeyword{"catalogues", kReadByIndex, ConfigValue::Folder, ConfigLineRule::Whole},
    ConfigKeyword{"filearea", kReadByIndex, ConfigValue::FileArea, ConfigLineRule::Whole},
    ConfigKeyword{"filelist", kReadByIndex, ConfigValue::FileToWrite, ConfigLineRule::Whole},
    ConfigKeyword{"newfiles", kReadByIndex, ConfigValue::NewFiles, ConfigLineRule::Whole},
};

// The keyword of that name (letter case ignored, as every reader ignores
// it), or null.
constexpr const ConfigKeyword* FindConfigKeyword(std::string_view name) {
    for (const ConfigKeyword& keyword : kConfigKeywords) {
        if (EqualNoCase(keyword.name, name)) return &keyword;
    }
    return nullptr;
}

}  // namespace kavro::formats
