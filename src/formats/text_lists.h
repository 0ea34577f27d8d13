// The line-based lists KAVRO reads (request list, alias list): the size of
// the piece a line is read in. Their writers are test code
// (testsupport/list_text_writer.h).
#pragma once

#include <cstddef>

namespace kavro::formats {

// KAVRO reads the request list and the alias list in pieces of at most 255
// characters, the line end among them: the buffer a piece is read into, with
// its NUL.
inline constexpr std::size_t kListPieceSize = 256;

}  // namespace kavro::formats
