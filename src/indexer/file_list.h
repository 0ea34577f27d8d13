// The file list a caller requests first: per area a heading, then each file
// with its size, date and description, and the totals at the end. Plain
// text of lines of at most 79 characters ending in CR LF, readable by a DOS
// and a Unix caller alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kavro::indexer {

inline constexpr std::size_t kMaxListLine = 79;

struct ListedFile {
    std::string name{};         // as the caller requests it
    std::int64_t size = 0;      // bytes
    std::int64_t mtime = 0;     // seconds since 1970, shown as the local date
    std::string description{};  // empty: none
};

struct ListedArea {
    std::string heading{};
    std::vector<ListedFile> files{};
};

// The whole list. A name longer than the name column stands on a line of
// its own with the rest below it; a description is wrapped at blanks (a
// word wider than its column is cut) onto continuation lines indented to
// its column. Control characters are shown as blanks.
std::string FileListText(const std::vector<ListedArea>& areas);

// The areas with only their files changed at or after a time; an area left
// without files goes.
std::vector<ListedArea> ChangedSince(const std::vector<ListedArea>& areas, std::int64_t since);

}  // namespace kavro::indexer
