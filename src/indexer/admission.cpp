// The areas open to every caller without a password.
#include "indexer/admission.h"

#include <algorithm>
#include <string>

#include "base/privilege.h"
#include "base/text.h"
#include "formats/barricade_file.h"

namespace kavro::indexer {

namespace {

// KAVRO reads a piece into its buffer with a NUL behind it.
constexpr std::size_t kBarricadePiece = formats::kBarricadePieceSize - 1;

}  // namespace

std::optional<Priv> LowestBarricadeLevel(std::string_view text) {
    // DOS text: CR bytes are dropped and Ctrl-Z ends the file.
    text = text.substr(0, text.find('\x1A'));
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c != '\r') clean += c;
    }
    std::optional<Priv> lowest;
    std::string_view rest = clean;
    while (!rest.empty()) {
        // One read: up to and with the line end, at most 127 characters.
        const std::size_t eol = rest.find('\n');
        const std::size_t take =
            std::min(eol == std::string_view::npos ? rest.size() : eol + 1, kBarricadePiece);
        const std::string piece(rest.substr(0, take));
        rest.remove_prefix(take);
        // Text after a NUL byte is not seen, as with a C string.
        Tokens tokens(piece.c_str(), kTokenDelims);
        const auto name = tokens.Next();
        if (!name || formats::IsBarricadeComment(*name)) continue;
        const auto level = tokens.Next();
        if (!level || formats::IsBarricadeComment(*level)) continue;
        const Priv priv = PrivOfName(formats::kBarricadeUnknownPriv, *level);
        lowest = lowest ? std::min(*lowest, priv) : priv;
    }
    return lowest;
}

bool OpenToEveryCaller(const IndexConfig& cfg, const AreaConfig& area, std::optional<Priv> lowest) {
    if (area.priv > cfg.priv) return false;
    if (!cfg.barricade || area.barricade.empty() || !lowest) return true;
    return *lowest >= area.priv;
}

}  // namespace kavro::indexer
