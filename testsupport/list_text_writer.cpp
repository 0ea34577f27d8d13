// Writers of the line-based lists, for tests and kavro-sample.
#include "list_text_writer.h"

namespace kavro::formats {

// No lines give an empty text, while {"a", ""} with Lf gives "a\n\n": the last line is ended too.
std::string JoinLines(const std::vector<std::string>& lines, LineEnd end) {
    const char* eol = end == LineEnd::CrLf ? "\r\n" : "\n";
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += eol;
    }
    return text;
}

// Nothing is quoted or escaped, so a space inside the name looks the same as the one that
// separates it from the path.
std::string AliasLine(const AliasEntry& entry) {
    return entry.name + " " + entry.path;
}

std::string AliasListText(const std::vector<AliasEntry>& entries, LineEnd end) {
    std::vector<std::string> lines;
    for (const AliasEntry& entry : entries) lines.push_back(AliasLine(entry));
    return JoinLines(lines, end);
}

}  // namespace kavro::formats
