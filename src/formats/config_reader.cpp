/*
 * Reads the configuration file piece by piece into one reused buffer and hands each piece to a
 * callback. The next read overwrites that buffer, so a callback must copy what it keeps.
 */
#include "formats/config_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files.h"

namespace kavro::formats {

std::optional<std::string_view> ConfigWords::Next() {
    if (ended_) return std::nullopt;
    const std::optional<std::string_view> word = tokens_.Next();
    const bool comment =
        word && word->front() == ';' && (first_ || comments_ == ConfigComments::AnyWord);
    first_ = false;
    if (!word || comment) {
        // Latched, so a later call cannot return words from inside the comment.
        ended_ = true;
        return std::nullopt;
    }
    return word;
}

ConfigResult ReadConfigPieces(const std::string& path,
                              const std::function<void(const ConfigPiece&)>& onPiece) {
    // Cleared so that a failed open never reports a stale errno.
    errno = 0;
    File file = OpenFile(path, "r", Share::DenyNone);
    if (!file) return {ConfigStatus::CannotOpen, errno != 0 ? errno : ENOENT};
    char text[kConfigPieceSize];
    ConfigPiece piece;
    piece.text = text;
    while (ReadTextLine(file.get(), text, sizeof text, TextMode::Dos)) {
        const bool ends = std::strchr(text, '\n') != nullptr;
        // A piece that fills the room without a line end is a cut line,
        // unless the file ends right there.
        piece.cut = !ends && std::strlen(text) == kConfigPieceSize - 1 && !std::feof(file.get());
        onPiece(piece);
        // Both updates describe the next piece: a 300-character line arrives as 127, 127 and 46
        // characters, the last two continued, all under one line number.
        piece.continued = !ends;
        if (ends) ++piece.line;
    }
    if (ReadFailed(file.get())) return {ConfigStatus::CannotRead, errno};
    return {};
}

}  // namespace kavro::formats
