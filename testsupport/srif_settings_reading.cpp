/*
 * Feeds configuration text to srif::ApplySrifPiece, either one line wrapped as a piece or the
 * pieces ReadConfigPieces delivers from a file, so both ways change the caller's settings through
 * the same function.
 */
#include "srif_settings_reading.h"

#include "base/log.h"
#include "formats/config_reader.h"

namespace kavro::testing {

void ApplySrifLine(const char* line, srif::SrifSettings& settings) {
    formats::ConfigPiece piece;
    piece.text = line;
    srif::ApplySrifPiece(piece, settings);
}

bool LoadSrifSettings(const std::string& path, srif::SrifSettings& settings) {
    const formats::ConfigResult read = formats::ReadConfigPieces(
        path,
        [&settings](const formats::ConfigPiece& piece) { srif::ApplySrifPiece(piece, settings); });
    // Nothing here undoes settings the callback changed before a read failed.
    if (read.status == formats::ConfigStatus::Read) return true;
    LogErr(read.status == formats::ConfigStatus::CannotOpen
               ? "Error: Unable to open configuration file:\n"
               : "Error: Unable to read configuration file:\n");
    LogErr("       %s.\n", path.c_str());
    return false;
}

}  // namespace kavro::testing
