// Building KAVRO's file base from plain directories: every area's catalogue
// (FILES.DAT and FILES.DMP), the areas file and the master index, written so
// that a KAVRO run at any moment reads whole files.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "indexer/area_scan.h"
#include "indexer/index_config.h"

namespace kavro::indexer {

struct BuildReport {
    std::size_t areas = 0;               // areas read
    std::size_t files = 0;               // names in the index
    std::vector<SkippedName> skipped{};  // names the index cannot offer
    std::vector<std::string> errors{};   // faults that stopped the build
};

// Called after each area with the areas read and the files found so far.
using ProgressFn = std::function<void(std::size_t areas, std::size_t files)>;

// Reads every area, then writes every output beside its old self and, only
// when all are written, renames them into place: the catalogues, then the
// areas file, then the index. False with report.errors set when anything
// fails; the old files are then untouched.
bool BuildFileBase(const IndexConfig& cfg, BuildReport& report, const ProgressFn& progress = {});

// An area number the configuration leaves free gets a record that grants
// nothing: the highest level, and a path too long for any full path, so a
// name from an older index that still points there is never sent.
inline constexpr Priv kVacantPriv = 32767;
extern const char* const kVacantAreaPath;

}  // namespace kavro::indexer
