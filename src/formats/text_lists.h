// Writers of the line-based lists KAVRO reads: the alias name list (which
// kavro-index writes) and the lines of any list.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kavro::formats {

// KAVRO reads the request list and the alias list in pieces of at most 255
// characters, the line end among them: the buffer a piece is read into, with
// its NUL.
inline constexpr std::size_t kListPieceSize = 256;

enum class LineEnd {
    CrLf,  // as DOS programs write text
    Lf,
};

// Every line followed by the line end.
std::string JoinLines(const std::vector<std::string>& lines, LineEnd end = LineEnd::CrLf);

// One alias: the name requests are matched against and the file it stands for.
struct AliasEntry {
    std::string name;
    std::string path;
};

std::string AliasLine(const AliasEntry& entry);
std::string AliasListText(const std::vector<AliasEntry>& entries, LineEnd end = LineEnd::CrLf);

}  // namespace kavro::formats
