/*
 * Turns a list of left-out names into lines of text, either grouped by folder and reason or one
 * per name. Grouping runs in two passes: the first counts entries and keeps the leading names of
 * each group, the second formats the groups. Both public functions pass paths and reasons through
 * the same escaping step. Until formatting, the groups hold only views into the caller's entries,
 * so those must stay unchanged during the call.
 */
#include "indexer/skipped_summary.h"

#include <cstdio>
#include <map>
#include <string_view>
#include <utility>

namespace kavro::indexer {

namespace {

std::string Shown(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative and pass the test below
        // 0x20; the cast keeps such bytes unescaped.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            // Backslash, x, two hex digits and the closing null: a line feed becomes \x0A.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

struct Group {
    std::string_view folder;  // with its closing "/"
    std::string_view reason;
    std::size_t count = 0;
    std::vector<std::string_view> names;
};

}  // namespace

std::vector<std::string> SummariseSkipped(const std::vector<SkippedName>& skipped,
                                          std::size_t shown) {
    // An archive of many folders can leave names out in thousands of them:
    // the group of a name is found by its key, not by a walk.
    std::vector<Group> groups;
    std::map<std::pair<std::string_view, std::string_view>, std::size_t> groupOf;
    for (const SkippedName& s : skipped) {
        const std::string_view path = s.path;
        const std::size_t slash = path.find_last_of('/');
        // For "/srv/big/a.zip" the slash is at 8 and the name starts at 9; a path without a slash
        // gets an empty folder and is all name.
        const std::size_t nameAt = slash == std::string_view::npos ? 0 : slash + 1;
        const std::string_view folder = path.substr(0, nameAt);
        // The size before the push is the index the new group will take, so map and vector must
        // grow together.
        const auto [at, added] = groupOf.try_emplace({folder, s.reason}, groups.size());
        if (added) groups.push_back(Group{folder, s.reason, 0, {}});
        Group& group = groups[at->second];
        ++group.count;
        if (group.names.size() < shown) group.names.push_back(path.substr(nameAt));
    }
    std::vector<std::string> lines;
    lines.reserve(groups.size());
    for (const Group& g : groups) {
        std::string line = std::to_string(g.count) + (g.count == 1 ? " name in " : " names in ") +
                           Shown(g.folder) + ": " + Shown(g.reason) + ": ";
        for (std::size_t i = 0; i < g.names.size(); ++i) {
            if (i > 0) line += ", ";
            line += Shown(g.names[i]);
        }
        if (g.count > g.names.size()) {
            // A 20-digit count needs 31 bytes with its null, so 40 hold it.
            char more[40];
            std::snprintf(more, sizeof more, " and %zu more", g.count - g.names.size());
            line += more;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> ListSkipped(const std::vector<SkippedName>& skipped) {
    std::vector<std::string> lines;
    lines.reserve(skipped.size());
    for (const SkippedName& s : skipped) lines.push_back(Shown(s.path) + ": " + Shown(s.reason));
    return lines;
}

}  // namespace kavro::indexer
