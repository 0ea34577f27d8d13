// The one reader of KAVRO's configuration file. The line rule lives here
// once: DOS text in pieces of at most 127 characters, the rest of a longer
// line read as a line of its own, the same delimiters for every program.
// Each program gives a table of handlers, one per keyword it reads; the
// keyword table (config_keywords.h) decides which words are keywords, and
// HandlesItsKeywords checks at compile time that a program's handlers and
// the table agree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"
#include "formats/config_keywords.h"
#include "platform/ascii_case.h"

namespace kavro::formats {

// Room for one piece: 127 characters and the terminating NUL.
inline constexpr std::size_t kConfigPieceSize = 128;

// One piece of the file as it was read.
struct ConfigPiece {
    int line = 1;            // the file's line it belongs to, from 1
    const char* text = "";   // the piece, its line end kept
    bool continued = false;  // the rest of a line begun in an earlier piece
    bool cut = false;        // its line goes on beyond it
};

// Where a ";" starts a comment.
enum class ConfigComments : std::uint8_t {
    FirstWord,  // only as a line's first word: kavro's rule
    AnyWord,    // at any word; the rest of the line is a comment
};

// The words of a piece, its keyword first.
class ConfigWords {
  public:
    ConfigWords(const char* text, ConfigComments comments)
        : tokens_(text, kConfigDelims), comments_(comments) {}
    std::optional<std::string_view> Next();

  private:
    Tokens tokens_;
    ConfigComments comments_;
    bool first_ = true;
    bool ended_ = false;
};

// A line of a keyword as a handler sees it: the words after the keyword.
struct ConfigLine {
    const ConfigPiece& piece;
    const ConfigKeyword& keyword;
    ConfigWords& words;

    // Cut, or the rest of a cut line, for a keyword whose lines must be
    // whole.
    bool RefusedAsCut() const {
        return keyword.lines == ConfigLineRule::Whole && (piece.cut || piece.continued);
    }
};

template <typename Settings>
struct ConfigHandler {
    std::string_view keyword;  // spelt as in the keyword table
    void (*apply)(Settings& settings, ConfigLine& line);
};

enum class ConfigStatus : std::uint8_t { Read, CannotOpen, CannotRead };

struct ConfigResult {
    ConfigStatus status = ConfigStatus::Read;
    int error = 0;  // errno of a failed open
};

// Gives every piece of the file to onPiece, in file order. The status says
// whether the file was read whole: the privilege levels and the barricade
// switch come from it, so a caller must not run on a file read in part.
[[nodiscard]] ConfigResult ReadConfigPieces(const std::string& path,
                                            const std::function<void(const ConfigPiece&)>& onPiece);

// True when every handler is for a keyword of the table that the table
// gives one of the bits in `reads`, and every keyword the table gives a bit
// in `owns` has a handler.
template <typename Settings, std::size_t N>
constexpr bool HandlesItsKeywords(const std::array<ConfigHandler<Settings>, N>& handlers,
                                  std::uint8_t owns, std::uint8_t reads) {
    // By name rather than through FindConfigKeyword: a sanitized build
    // cannot compare a table address with null in a constant expression.
    for (const ConfigHandler<Settings>& handler : handlers) {
        bool known = false;
        for (const ConfigKeyword& keyword : kConfigKeywords) {
            known = known || (keyword.name == handler.keyword && (keyword.readers() & reads) != 0);
        }
        if (!known) return false;
    }
    for (const ConfigKeyword& keyword : kConfigKeywords) {
        if ((keyword.readers() & owns) == 0) continue;
        bool handled = false;
        for (const ConfigHandler<Settings>& handler : handlers) {
            handled = handled || handler.keyword == keyword.name;
        }
        if (!handled) return false;
    }
    return true;
}

// Hands the piece to the handler of its keyword; a comment, a blank piece,
// an unknown word and another program's keyword are passed over. The
// keyword handled, or null.
template <typename Settings, std::size_t N>
const ConfigKeyword* DispatchConfigPiece(const ConfigPiece& piece, ConfigComments comments,
                                         const std::array<ConfigHandler<Settings>, N>& handlers,
                                         Settings& settings) {
    ConfigWords words(piece.text, comments);
    const std::optional<std::string_view> word = words.Next();
    if (!word) return nullptr;
    const ConfigKeyword* keyword = FindConfigKeyword(*word);
    if (keyword == nullptr) return nullptr;
    for (const ConfigHandler<Settings>& handler : handlers) {
        if (handler.keyword != keyword->name) continue;
        ConfigLine line{piece, *keyword, words};
        handler.apply(settings, line);
        return keyword;
    }
    return nullptr;
}

}  // namespace kavro::formats
