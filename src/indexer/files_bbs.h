// The descriptions a sysop keeps in an area's FILES.BBS.
//
// The usual layout, as BBS sysops write it:
//   NAME.ZIP   The description, after one or more blanks
//              continued on lines that start with blanks,
//   +          or with "+" or "|" (blanks around it are dropped)
//   -- a header or comment line starts with "-" or ";"
// A line ends at LF or CR LF; Ctrl-Z ends the file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kavro::indexer {

// The longest description FILES.DMP can hold (its length is 2 bytes).
inline constexpr std::size_t kMaxDescription = 0xFFFF;

// Descriptions by file name, the name upper-cased (a to z), so that a file is
// found whatever case either side writes it in.
struct FilesBbs {
    std::unordered_map<std::string, std::string> byName;
};

// Reads FILES.BBS text. Continuation lines join their entry with one blank;
// a comment line ends the entry before it, so text under a header never
// joins a file above the header. A name listed twice keeps its first entry.
// Control characters in a description become blanks (a reply shows it on
// one line), blanks at its ends are dropped, and it is cut at
// kMaxDescription bytes. An entry without text has an empty description.
FilesBbs ParseFilesBbs(std::string_view text);

// The description of an upper-cased name, or null when FILES.BBS has none.
const std::string* DescriptionOf(const FilesBbs& bbs, const std::string& upperName);

}  // namespace kavro::indexer
