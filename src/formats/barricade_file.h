// An area's barricade file: text lines of a password (or "!" and an operator
// name) and a privilege word, which gives a caller with that password or name
// its level in the area. KAVRO reads the file in pieces of at most 127
// characters, as the BBS does; a first or second word that starts with ";"
// or "%" makes the line a comment.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/config.h"

namespace kavro::formats {

// The buffer a piece is read into, with its NUL.
inline constexpr std::size_t kBarricadePieceSize = 128;

// The level of a privilege word that names none.
inline constexpr Priv kBarricadeUnknownPriv = 10;

// token is not empty.
inline bool IsBarricadeComment(std::string_view token) {
    return token.front() == ';' || token.front() == '%';
}

}  // namespace kavro::formats
