// The rule for a name that a source of area candidates (the master index,
// the list of long names) gives as a file of an area: the area search puts
// the area's folder in front of it, so a name that could leave that folder is
// no file of the area but a damaged (or hostile) entry.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace kavro {

// A name with a path separator, a drive colon, or that is the parent folder
// itself. Every name offered is looked at, so in one pass over its bytes: a
// search for any of a set of bytes asks memchr about the set for each byte
// of the name.
inline bool LeavesArea(const char* name, std::size_t len) {
    const std::string_view text(name, len);
    return text == ".." || std::any_of(text.begin(), text.end(),
                                       [](char c) { return c == '\\' || c == '/' || c == ':'; });
}

}  // namespace kavro
