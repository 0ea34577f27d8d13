// The file list's text.
#include "indexer/file_list.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string_view>

#include "platform/clock.h"

namespace kavro::indexer {

namespace {

// "NAME.EXT     1234567 2026-12-17 Description": the name in 12 columns,
// the size right-aligned in 10, the date in 10.
constexpr std::size_t kNameColumn = 12;
// The widths add up to 35, which leaves a description 79 - 35 = 44 characters on a line.
constexpr std::size_t kDescriptionColumn = kNameColumn + 1 + 10 + 1 + 10 + 1;

std::string Printable(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // A plain char may be signed: a byte from 0x80 up would then compare below 0x20, and an
        // accented letter would turn into a blank.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = ' ';
    }
    return out;
}

void AddLine(std::string& out, std::string_view line) {
    out.append(line.substr(0, kMaxListLine));
    out += "\r\n";
}

std::string DateOf(std::int64_t mtime) {
    const LocalTime t = ToLocalTime(mtime);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year + 1900, t.month + 1, t.day);
    return text;
}

// The lines of a description in a column of width characters: broken at
// the last blank that fits, a longer word cut.
std::vector<std::string> Wrap(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        if (text.empty()) break;
        std::size_t take = text.size();
        if (take > width) {
            // Looks at one character more than fits, so a word ending exactly at the edge stays
            // whole: with width 5, "abcde fgh" has its blank at 5 and gives "abcde", then "fgh".
            const std::size_t blank = text.substr(0, width + 1).rfind(' ');
            take = blank == std::string_view::npos || blank == 0 ? width : blank;
        }
        std::string_view line = text.substr(0, take);
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        lines.emplace_back(line);
        // Drops take characters, not the shorter length of the trimmed line, so the blanks at the
        // break go too; take is at least 1 here, which ends the loop.
        text.remove_prefix(take);
    }
    return lines;
}

void AddFile(std::string& out, const ListedFile& file) {
    const std::string name = Printable(file.name);
    std::string head;
    if (name.size() > kNameColumn) {
        AddLine(out, name);
        head.assign(kNameColumn, ' ');
    } else {
        head = name + std::string(kNameColumn - name.size(), ' ');
    }
    char size[24];
    std::snprintf(size, sizeof size, " %10" PRId64 " ", file.size);
    head += size;
    head += DateOf(file.mtime);
    // A size beyond the column (10 GB and more) pushes the description on.
    const std::size_t column = std::max(kDescriptionColumn, head.size() + 1);
    // An 11-digit size makes head 35 long, so the column moves to 36 and 43 characters remain.
    // Even a 19-digit size leaves 35, so the subtraction cannot wrap below zero.
    const std::vector<std::string> desc = Wrap(Printable(file.description), kMaxListLine - column);
    // Also taken for a description of nothing but blanks or control characters, as Wrap then
    // returns no lines; the line ends at the date.
    if (desc.empty()) {
        AddLine(out, head);
        return;
    }
    head.resize(column, ' ');
    AddLine(out, head + desc[0]);
    for (std::size_t i = 1; i < desc.size(); ++i) {
        AddLine(out, std::string(column, ' ') + desc[i]);
    }
}

}  // namespace

std::string FileListText(const std::vector<ListedArea>& areas) {
    std::string out;
    std::uint64_t files = 0;
    std::int64_t bytes = 0;
    for (const ListedArea& area : areas) {
        const std::string heading = Printable(area.heading);
        AddLine(out, heading);
        AddLine(out, std::string(std::min(heading.size(), kMaxListLine), '-'));
        for (const ListedFile& file : area.files) {
            AddFile(out, file);
            ++files;
            bytes += file.size;
        }
        AddLine(out, "");
    }
    char totals[96];
    std::snprintf(totals, sizeof totals, "%" PRIu64 " files, %" PRId64 " bytes, in %zu areas",
                  files, bytes, areas.size());
    AddLine(out, totals);
    return out;
}

// The bound is inclusive and the order is kept. Files are copied, so the full list stays as it
// was, and FileListText given the result totals only the kept files and areas.
std::vector<ListedArea> ChangedSince(const std::vector<ListedArea>& areas, std::int64_t since) {
    std::vector<ListedArea> changed;
    for (const ListedArea& area : areas) {
        ListedArea kept{area.heading, {}};
        for (const ListedFile& file : area.files) {
            if (file.mtime >= since) kept.files.push_back(file);
        }
        if (!kept.files.empty()) changed.push_back(std::move(kept));
    }
    return changed;
}

}  // namespace kavro::indexer
