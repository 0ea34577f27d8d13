// Every keyword of KAVRO's configuration file: what each program does with
// it, the form of its value and the value's range. The one list of the
// file's keywords; the programs' handlers are held to it at compile time,
// and the configuration check knows the keywords from here and no other
// place.
//
// Each form of value has one parser, in base/config_values.h, that every
// handler and the check use: a Level is read by ReadLevel (within the
// privilege field), a Count by ReadCount (held at the keyword's max), an
// Address by ParseFtnAddress, and a path is anchored when IsAnchored says so.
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

// The form of a keyword's value.
enum class ConfigValue : std::uint8_t {
    None,          // a switch: the keyword alone
    Path,          // a file or folder
    OptionalPath,  // a file, or no value at all
    Level,         // a privilege: a number or a name
    Count,         // decimal digits
    Address,       // a FidoNet address zone:net/node[.point][@domain]
    Magic,         // NAME PATH
    FileArea,      // NUMBER FOLDER LEVEL [BARRICADE-FILE]
    NodeRule,      // PATTERN SETTING VALUE...
    NewFiles,      // DAYS FILE
};

// What one program does with a keyword.
enum class ConfigUse : std::uint8_t {
    Unread,            // passed over
    Takes,             // takes the value (a switch, level, count, address)
    ReadsFile,         // opens the named file and reads it
    AppendsFile,       // appends to the file, made when missing
    WritesFile,        // writes the file anew (beside it, then renamed)
    ReplacesFile,      // reads the file and writes it anew, made when missing
    WritesIntoFolder,  // makes files in the named folder
    ListsFolder,       // lists a folder: the pattern's (magic), the area's (filearea)
};

// How a line longer than a piece (127 characters) is taken. kavro reads
// every keyword piece by piece, as the mailer's own programs do; a reader
// that can report faults refuses a cut line of a Whole keyword, whose rest
// could be read as a keyword of its own.
enum class ConfigLineRule : std::uint8_t {
    Pieces,  // each piece read as a line of its own
    Whole,   // a cut line is a fault
};

// What each program does with a keyword. kavro's column holds for kavro-srif
// too, which reads every keyword of kavro's in kavro's reading; srif's
// column is for the keywords kavro-srif alone reads.
struct ConfigUses {
    ConfigUse kavro = ConfigUse::Unread;
    ConfigUse srif = ConfigUse::Unread;
    ConfigUse index = ConfigUse::Unread;
};

struct ConfigKeyword {
    std::string_view name;
    ConfigValue value;
    ConfigUses uses;
    std::uint32_t max = 0;  // a Count's largest value: a greater one is held there
    ConfigLineRule lines = ConfigLineRule::Pieces;

    // The programs that read it, as ConfigReader bits.
    constexpr std::uint8_t readers() const {
        return static_cast<std::uint8_t>((uses.kavro != ConfigUse::Unread ? kReadByKavro : 0) |
                                         (uses.srif != ConfigUse::Unread ? kReadBySrif : 0) |
                                         (uses.index != ConfigUse::Unread ? kReadByIndex : 0));
    }
};

inline constexpr std::uint8_t kReadByAll = kReadByKavro | kReadByIndex;

namespace uses {
using enum ConfigUse;
inline constexpr ConfigUses Kavro(ConfigUse use) {
    return {use, Unread, Unread};
}
inline constexpr ConfigUses Srif(ConfigUse use) {
    return {Unread, use, Unread};
}
inline constexpr ConfigUses Index(ConfigUse use) {
    return {Unread, Unread, use};
}
// kavro reads the file that kavro-index writes.
inline constexpr ConfigUses BaseFile = {ReadsFile, Unread, WritesFile};
}  // namespace uses

inline constexpr std::array kConfigKeywords = {
    ConfigKeyword{"index", ConfigValue::Path, uses::BaseFile},
    ConfigKeyword{"areas", ConfigValue::Path, uses::BaseFile},
    ConfigKeyword{"log", ConfigValue::Path, uses::Kavro(ConfigUse::AppendsFile)},
    ConfigKeyword{"badfreq", ConfigValue::OptionalPath, uses::Kavro(ConfigUse::ReadsFile)},
    ConfigKeyword{"describe", ConfigValue::None, uses::Kavro(ConfigUse::Takes)},
    ConfigKeyword{
        "barricade", ConfigValue::None, {ConfigUse::Takes, ConfigUse::Unread, ConfigUse::Takes}},
    ConfigKeyword{"secpriv", ConfigValue::Level, uses::Kavro(ConfigUse::Takes)},
    ConfigKeyword{
        "priv", ConfigValue::Level, {ConfigUse::Takes, ConfigUse::Unread, ConfigUse::Takes}},
    ConfigKeyword{"wildcards", ConfigValue::Count, uses::Kavro(ConfigUse::Takes), 0xFFFF},
    ConfigKeyword{"resultlines", ConfigValue::Count, uses::Kavro(ConfigUse::Takes), 0xFFFF},
    ConfigKeyword{"longnames", ConfigValue::Path, uses::BaseFile, 0, ConfigLineRule::Whole},
    ConfigKeyword{"magic", ConfigValue::Magic, uses::Kavro(ConfigUse::ListsFolder)},
    ConfigKeyword{"node", ConfigValue::NodeRule, uses::Kavro(ConfigUse::Takes), 0,
                  ConfigLineRule::Whole},
    ConfigKeyword{"quota", ConfigValue::Path, uses::Kavro(ConfigUse::ReplacesFile), 0,
                  ConfigLineRule::Whole},
    ConfigKeyword{"address", ConfigValue::Address, uses::Srif(ConfigUse::Takes)},
    ConfigKeyword{"alias", ConfigValue::Path, uses::Srif(ConfigUse::ReadsFile)},
    ConfigKeyword{"secalias", ConfigValue::Path, uses::Srif(ConfigUse::ReadsFile)},
    ConfigKeyword{"passwords", ConfigValue::Path, uses::Srif(ConfigUse::ReadsFile)},
    ConfigKeyword{"packets", ConfigValue::Path, uses::Srif(ConfigUse::WritesIntoFolder)},
    ConfigKeyword{"filelimit", ConfigValue::Count, uses::Srif(ConfigUse::Takes), 0xFF},
    ConfigKeyword{"kbytelimit", ConfigValue::Count, uses::Srif(ConfigUse::Takes), 0xFFFF},
    ConfigKeyword{"timelimit", ConfigValue::Count, uses::Srif(ConfigUse::Takes), 0xFFFF},
    ConfigKeyword{"onefile", ConfigValue::None, uses::Srif(ConfigUse::Takes)},
    ConfigKeyword{"catalogues", ConfigValue::Path, uses::Index(ConfigUse::WritesIntoFolder), 0,
                  ConfigLineRule::Whole},
    ConfigKeyword{"filearea", ConfigValue::FileArea, uses::Index(ConfigUse::ListsFolder), 0,
                  ConfigLineRule::Whole},
    ConfigKeyword{"filelist", ConfigValue::Path, uses::Index(ConfigUse::WritesFile), 0,
                  ConfigLineRule::Whole},
    ConfigKeyword{"newfiles", ConfigValue::NewFiles, uses::Index(ConfigUse::WritesFile), 0,
                  ConfigLineRule::Whole},
};

// The keyword of that name (letter case ignored, as every reader ignores
// it), or null.
constexpr const ConfigKeyword* FindConfigKeyword(std::string_view name) {
    for (const ConfigKeyword& keyword : kConfigKeywords) {
        if (EqualNoCase(keyword.name, name)) return &keyword;
    }
    return nullptr;
}

// A Count keyword's largest value, for the handlers that hold a count there.
constexpr std::uint32_t CountMax(std::string_view name) {
    for (const ConfigKeyword& keyword : kConfigKeywords) {
        if (keyword.name == name) return keyword.max;
    }
    return 0;
}

}  // namespace kavro::formats
