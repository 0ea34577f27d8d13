// The settings that FrontDoor's setup file gives kavro, read for kavro-srif
// from the configuration file: our addresses, the alias lists, the file
// passwords, the limits of a call and the folder for reply packets. kavro
// itself never reads these keywords.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/config.h"
#include "formats/config_reader.h"

namespace kavro::srif {

struct SrifSettings {
    std::vector<Address> ourAddrs;             // "address", in file order
    std::optional<std::string> aliasPath;      // "alias": sessions without a password
    std::optional<std::string> secAliasPath;   // "secalias": sessions with one
    std::optional<std::string> passwordsPath;  // "passwords": NAME PASSWORD lines
    std::optional<std::string> packetsDir;     // "packets": folder for reply packets
    std::optional<std::string> logPath;        // kavro's "log", its case kept
    std::optional<std::uint8_t> fileLimit;     // "filelimit", held to 255
    std::optional<std::uint16_t> kbyteLimit;   // "kbytelimit", held to 65535
    std::optional<std::uint16_t> timeLimit;    // "timelimit", held to 65535
    bool oneFile = false;                      // "onefile"
    std::vector<std::string> badLines;         // values that did not read, for the log
};

// Applies one piece of the configuration file to the settings; kavro's own
// keywords (but "log") and unknown ones are left alone.
void ApplySrifPiece(const formats::ConfigPiece& piece, SrifSettings& settings);

}  // namespace kavro::srif
