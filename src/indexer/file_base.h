// Building KAVRO's file base from plain directories: every area's catalogue
// (FILES.DAT and FILES.DMP), the areas file and the master index, written as
// one build with a stamp of its own, so that a KAVRO call at any moment
// reads one whole build (request/opened_base.cpp).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "indexer/area_scan.h"
#include "indexer/index_config.h"

namespace kavro::indexer {

// What became of the previous file base.
enum class BaseState {
    Untouched,  // nothing was replaced: the previous base stands (if any)
    Replaced,   // the new base is in place
    PutBack,    // a replacement failed; the files replaced before it were put back
    Mixed,      // a replacement failed and not every file could be put back
};

struct BuildReport {
    std::size_t areas = 0;               // areas read
    std::size_t files = 0;               // names in the index
    std::size_t longNames = 0;           // names in the list of long names
    std::vector<SkippedName> skipped{};  // names the index cannot offer
    std::vector<std::string> errors{};   // faults that stopped the build
    bool hadBase = false;                // an index was there before the run
    BaseState state = BaseState::Untouched;
};

// Called after each area with the areas read and the files found so far.
using ProgressFn = std::function<void(std::size_t areas, std::size_t files)>;

// Reads every area, writes the catalogues into a folder of the build's own
// in the catalogues folder, then every other output beside its old self and,
// only when all are written, renames them into place: the areas file, the
// file list and the list of long names, then the index. Then removes the
// folders of earlier builds that no call reads any more. False with
// report.errors set when anything fails; report.state then says whether the
// old files stand (a failed rename puts back those renamed before it). A
// missing catalogues folder is made (its parent must exist).
bool BuildFileBase(const IndexConfig& cfg, BuildReport& report, const ProgressFn& progress = {});

// The system's reason why a DOS path names nothing this process can reach
// ("No such file or directory", "Permission denied", "Not a directory").
std::string WhyNotFound(const std::string& dosPath);

// Why the file at a DOS path cannot be read whole by this process (a FIFO,
// device or folder is refused as the build refuses it), or nothing; the
// bytes go to text when asked for.
std::optional<std::string> WhyUnreadable(const std::string& dosPath, std::string* text = nullptr);

// An area's folder as kavro-index finds it before it reads its files.
struct AreaFolder {
    std::string hostDir{};
    std::optional<Priv> lowest{};  // the lowest level its barricade file gives
};

// The build's own tests of an area before its files are read: the folder
// is found and listed, its upper-cased path leads to it (as KAVRO maps it),
// and its barricade file is read whole. The fault, with the system's
// reason, or nothing; the configuration check runs the same tests.
std::optional<ConfigFinding> ProbeArea(const std::string& cfgPath, const AreaConfig& area,
                                       AreaFolder& out);

// An area number the configuration leaves free gets a record that grants
// nothing: the highest level, and a path too long for any full path, so a
// name from an older index that still points there is never sent.
inline constexpr Priv kVacantPriv = 32767;
extern const char* const kVacantAreaPath;

}  // namespace kavro::indexer
