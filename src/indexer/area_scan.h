// One file area's directory as KAVRO will see it: the names it can index,
// with their descriptions from the area's FILES.BBS, and the names it cannot.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "formats/master_index.h"
#include "indexer/configured_files.h"

namespace kavro::indexer {

// The index holds names of at most 12 characters, and KAVRO joins an area's
// path and a name into a full path of at most 79.
inline constexpr std::size_t kMaxIndexName = formats::kIndexNameWidth;
inline constexpr std::size_t kMaxFullPath = 79;
// Catalogue record numbers are 16-bit: the indexed files and the long
// names of an area share them.
inline constexpr std::size_t kMaxAreaFiles = 65536;

struct IndexedFile {
    std::string name{};                        // upper-cased, as indexed
    std::optional<std::string> description{};  // from FILES.BBS
    std::string hostName{};                    // as the host stores it
};

// A name too long for the index that the list of long names can carry as a
// file of its area: printable ASCII without blank, colon or backslash, not
// starting with ";", its full path within kMaxFullPath. Its catalogue record
// follows those of the area's indexed files.
struct LongName {
    std::string name{};   // as the host stores it
    std::string upper{};  // the name in the list: requests are upper-cased
    std::optional<std::string> description{};
};

struct SkippedName {
    std::string path{};    // host path of the entry
    std::string reason{};  // why the index cannot offer it
};

struct AreaFiles {
    std::vector<IndexedFile> files{};   // by name; file k is catalogue record k
    std::vector<LongName> longNames{};  // by upper-cased name; record files.size() + k
    std::vector<SkippedName> skipped{};
    std::string hostPrefix{};             // the host directory with its closing "/"
    std::optional<std::string> dirBbs{};  // the first line of the area's DIR.BBS
    // Why a DIR.BBS there could not be read (not a regular file, or the
    // system's reason): the folder's name heads the area in its place.
    std::optional<std::string> dirBbsFault{};
};

// Why a long name cannot be served, as kLongNameReason says.
inline constexpr const char* kLongNameReason = "longer than 12 characters";

// Reads the area whose directory KAVRO knows as dirText (with its closing
// separator; KAVRO upper-cases it and adds the name) and the host finds at
// hostDir. Every regular file, or link to one, directly in it is offered under
// its upper-cased name, except FILES.BBS, DIR.BBS and the configured files
// (ConfiguredFilesIn), which are reported as skipped; a name that only its length keeps
// out of the index and that the list of long names can carry goes to
// longNames. The
// first line of a DIR.BBS, when there is one, is kept. Where several entries upper-case to
// one name, KAVRO's path mapping takes the one spelt exactly so, else the
// first in byte order: that one is offered (when it is a file) and the others
// are skipped. False with err set when the directory or its FILES.BBS cannot
// be read.
bool ScanArea(const std::string& dirText, const std::string& hostDir, AreaFiles& out,
              std::string& err, const ConfiguredFiles& configured = ConfiguredFiles{});

}  // namespace kavro::indexer
