// Writers of the line-based lists KAVRO reads, for tests and kavro-sample:
// the lines of any list and the mailer's alias list.
#pragma once

#include <string>
#include <vector>

#include "formats/text_lists.h"

namespace kavro::formats {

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
