// The table of fuzz targets.
#include "targets.h"

#include <array>

namespace kavro::fuzz {

namespace {

// The size must change with the rows: a fifteenth row does not compile, while a missing one leaves
// a last entry with null name and function.
constexpr std::array<FuzzTarget, 14> kTargets = {{
    {"options", options::FuzzOne},
    {"config", config::FuzzOne},
    {"setup", setup::FuzzOne},
    {"requests", requests::FuzzOne},
    {"aliases", aliases::FuzzOne},
    {"index", index::FuzzOne},
    {"areas", areas::FuzzOne},
    {"barricade", barricade::FuzzOne},
    {"security", security::FuzzOne},
    {"append", append::FuzzOne},
    {"patmat", patmat::FuzzOne},
    {"whole_run", whole_run::FuzzOne},
    {"gzip", gzip::FuzzOne},
    {"stats_log", stats_log::FuzzOne},
}};

}  // namespace

std::span<const FuzzTarget> FuzzTargets() {
    // The span copies nothing; it stays valid because the table has static storage.
    return kTargets;
}

}  // namespace kavro::fuzz
