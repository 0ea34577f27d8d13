// The list of the file base's long names, which kavro-index writes and KAVRO
// reads (keyword "longnames"): a name too long for the master index, the
// number of the file area it lies in and its record in that area's
// catalogue, "NAME AREA RECORD" a line, after ";" comment lines. Each entry
// is a file of its area like an indexed one: the area's privilege level and
// barricade file decide on every call who may have it, and its description
// stands in the catalogue. The line names no path, so an alias list reader
// that is handed the list by mistake cannot send a file through it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavro::formats {

struct LongNameEntry {
    std::string name{};  // upper-cased, as requests are
    std::uint16_t area = 0;
    std::uint16_t fileNum = 0;  // record in the area's FILES.DAT
};

// The whole list: the comment lines that say what it is, then stampLine
// (a comment line of the build's stamp, CR LF, or nothing), then one line
// per entry, CR LF.
std::string LongNameListText(const std::vector<LongNameEntry>& entries,
                             std::string_view stampLine = {});

// What one line of the list holds.
enum class LongNameLineKind {
    Entry,
    Comment,  // blank, or a first word starting with ";"
    Faulty,   // anything else: not three words, an area or record that is no number in range
};

struct LongNameLine {
    LongNameLineKind kind = LongNameLineKind::Comment;
    LongNameEntry entry{};  // for an Entry
};

// A line as read (its line end may be there). The area is at most 65534:
// 65535 marks the aliases, which are no file area.
LongNameLine ReadLongNameLine(const char* line);

}  // namespace kavro::formats
