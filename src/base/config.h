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
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/host_files.h"

namespace kavro {

inline constexpr const char* kProgramName = "KAVRO";
// The version, from the build (project() in CMakeLists.txt).
inline constexpr const char* kVersion = KAVRO_VERSION;

// Privilege level on the scale of the BBS's privilege names.
using Priv = std::int16_t;

// A FidoNet address, written zone:net/node.point.
struct Address {
    std::uint16_t zone;
    std::uint16_t net;
    std::uint16_t node;
    std::uint16_t point;
};

// "2:5020/1", "2:5020/1.*", "2:5020/*", "2:*" or "*": each part a 16-bit
// number or, from some part on, any. A node without a point is point 0.
struct AddressPattern {
    std::optional<std::uint16_t> zone;
    std::optional<std::uint16_t> net;
    std::optional<std::uint16_t> node;
    std::optional<std::uint16_t> point;
};

// One "node" line. A setting that is absent leaves the call's own.
struct NodeRule {
    AddressPattern pattern;
    // "node unprotected ...": the one quota that all sessions without a
    // password share, whatever address they claim; only its quota counts.
    bool unprotectedPool = false;
    std::optional<Priv> priv;                 // "priv LEVEL"
    std::optional<std::uint8_t> fileLimit;    // "filelimit N", 0: none
    std::optional<std::uint16_t> kbyteLimit;  // "kbytelimit N", 0: none
    std::optional<std::uint16_t> timeLimit;   // "timelimit N", 0: none
    std::optional<std::uint32_t> dayFiles;    // "dayfiles N": files a day
    std::optional<std::uint32_t> dayKbytes;   // "daykbytes N": kilobytes a day
    std::string line;                         // as written, for messages
};

// Files and kilobytes a call may still take under the day's quota.
struct QuotaLeft {
    std::int64_t files;
    std::int64_t kbytes;
};

// Different wildcard patterns that one run serves unless the configuration
// says otherwise: each costs a test of every indexed name.
inline constexpr std::uint16_t kDefaultWildcardLimit = 64;

// Result lines that the reply shows, and the log besides its files sent,
// before the rest is counted per outcome, unless the configuration says
// otherwise: one call of a wildcard on a large archive refuses thousands.
inline constexpr std::uint16_t kDefaultResultLines = 100;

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

// The files of the file base that a call opens by their configured paths,
// opened together and found to be of one build (OpenFileBase). A stage
// takes its file from here, and opens it itself where none is left.
struct OpenedBase {
    File index;
    File areas;
    File longNames;
    FileLock build;  // held shared: the build's catalogues stay for the call
};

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
    // Result lines shown before the rest is counted (keyword "resultlines");
    // 0: all.
    std::uint16_t resultLines = kDefaultResultLines;
    // How far the request list was read when it was too long to read whole
    // ("its first 65,535 names"); absent when it was read whole.
    std::optional<std::string> requestListCut;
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
    std::vector<MagicName> magicNames;      // keyword "magic", in file order
    std::vector<NodeRule> nodeRules;        // keyword "node", in file order
    std::vector<std::string> badNodeRules;  // "node" lines that did not read
    std::optional<std::string> quotaPath;   // keyword "quota": the day's counts
    // What the day's quota leaves this call (set with the node rules, once
    // the requester is known); absent: no quota.
    std::optional<QuotaLeft> quotaLeft;
    // What the limits admitted, for the day's quota.
    std::uint32_t admittedFiles;
    std::int64_t admittedKbytes;
    // The path of each alias, long-name and magic candidate as the sysop
    // wrote it: the file is looked up by this spelling, since upper-cased it
    // could lead into a folder that differs from the one written only in
    // case. Kept beside the candidates, which are made by the ten thousand
    // and mostly come from the areas.
    std::unordered_map<const RspInfo*, std::string> writtenPaths;
    // Filled by the area search when descriptions are on; the descriptions
    // stage puts it in order of area number.
    std::vector<OpenedCatalogue> catalogues;
    OpenedBase base;
    // The run's host files, made by the run sequence: every stage finds its
    // files through them. Null outside a run: each look at the host is made
    // afresh.
    HostFiles* files = nullptr;
};

}  // namespace kavro
