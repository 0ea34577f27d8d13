// The record of one run, shared by every stage: the requester, the session,
// the limits, the paths of the files to read, and the two lists that the
// stages fill and read. Created and released by the run sequence.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "flexlist/flexlist.h"
#include "platform/host_files.h"

namespace kavro {

inline constexpr const char* kProgramName = "KAVRO";
// The version, from the build (project() in CMakeLists.txt).
inline constexpr const char* kVersion = KAVRO_VERSION;

// A FidoNet address, written zone:net/node.point.
struct Address {
    std::uint16_t zone;
    std::uint16_t net;
    std::uint16_t node;
    std::uint16_t point;
};

// Different wildcard patterns that one run serves unless the configuration
// says otherwise: each costs a test of every indexed name.
inline constexpr std::uint16_t kDefaultWildcardLimit = 64;

using ReqList = FlexList;  // items: one ReqInfo* each
using RspList = FlexList;  // items: one RspInfo* each

// A name that stands for a file chosen when the request is answered
// (keyword "magic"): the path, or the newest file that the wildcards of its
// last component match.
struct RspInfo;

struct MagicName {
    std::string name;
    std::string path;
};

// An area whose catalogue would open when the area search entered it: the
// descriptions of the files sent are read from it once the checks are done.
struct OpenedCatalogue {
    std::uint16_t area;
    std::string listPath;  // the file list path the catalogue is named after
};

// Privilege level on the scale of the BBS's privilege names.
using Priv = std::int16_t;

// The record of one run. Text fields are absent until a source sets them;
// the first source wins (command line, configuration file, mailer's setup).
struct Config {
    ReqList* reqList;          // requested names
    RspList* rspList;          // candidate files, descending by area
    Address ourAddr;           // our address as shown to this requester
    Address reqAddr;           // the requester's address (option A)
    std::int32_t baudRate;     // connect speed in bits per second (option B)
    std::uint16_t timeLimit;   // most minutes per run; 0: none
    std::uint16_t kbyteLimit;  // most kilobytes per run; 0: none
    std::uint8_t fileLimit;    // most files per run; 0: none
    std::uint8_t matchLimit;   // most candidates per requested name; 0 or 1
    std::uint8_t secure;       // 1: password-protected session (option X)
    std::uint8_t describe;     // 1: read descriptions from the catalogues
    std::uint8_t barricade;    // 1: apply the areas' barricade lists
    Priv priv;                 // the requester's privilege level
    // Most different wildcard patterns served in one run (keyword
    // "wildcards"); 0: no limit.
    std::uint16_t wildcardLimit = kDefaultWildcardLimit;
    std::optional<std::string> reqListPath;   // option R
    std::optional<std::string> rspListPath;   // option T
    std::optional<std::string> logPath;       // option L, else keyword "log"
    std::optional<std::string> cfgPath;       // option C; cleared once open
    std::optional<std::string> aliasPath;     // from the mailer's setup, case kept
    std::optional<std::string> securityPath;  // mailer's REQUEST.FD
    std::optional<std::string> indexPath;     // keyword "index"
    std::optional<std::string> areasPath;     // keyword "areas"
    std::optional<std::string> extraPath;     // option F; read by no stage
    std::optional<std::string> badReqPath;    // append file; empty means none
    std::optional<std::string> sysopName;     // option O, case kept
    // An alias list of the file base's long names (keyword "longnames").
    std::optional<std::string> longnamesPath;
    std::vector<MagicName> magicNames;  // keyword "magic", in file order
    // The path of each alias, long-name and magic candidate as the sysop
    // wrote it: the file is looked up by this spelling, since upper-cased it
    // could lead into a folder that differs from the one written only in
    // case. Kept beside the candidates, which are made by the ten thousand
    // and mostly come from the areas.
    std::unordered_map<const RspInfo*, std::string> writtenPaths;
    // Filled by the area search when descriptions are on; the descriptions
    // stage puts it in order of area number.
    std::vector<OpenedCatalogue> catalogues;
    // The run's host files, made by the run sequence: every stage finds its
    // files through them. Null outside a run: each look at the host is made
    // afresh.
    HostFiles* files = nullptr;
};

}  // namespace kavro
