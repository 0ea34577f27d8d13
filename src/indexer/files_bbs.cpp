// The descriptions of an area's FILES.BBS.
#include "indexer/files_bbs.h"

#include <algorithm>

#include "base/text.h"

namespace kavro::indexer {

namespace {

constexpr char kCtrlZ = 0x1A;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Appends text to a description, control characters as blanks, never beyond
// the longest one FILES.DMP holds.
void AppendText(std::string& desc, std::string_view text) {
    // The usual piece fits whole and has no control characters, so it is appended in one go.
    // Anything else goes through the loop below, which replaces and counts byte by byte.
    if (desc.size() + text.size() <= kMaxDescription &&
        std::none_of(text.begin(), text.end(), IsControl)) {
        desc += text;
        return;
    }
    for (char c : text) {
        if (desc.size() >= kMaxDescription) return;
        desc += IsControl(c) ? ' ' : c;
    }
}

}  // namespace

FilesBbs ParseFilesBbs(std::string_view text) {
    FilesBbs bbs;
    if (const std::size_t end = text.find(kCtrlZ); end != std::string_view::npos) {
        text = text.substr(0, end);
    }
    // Points at a value inside bbs.byName. Inserting into an unordered_map may rehash it but does
    // not move its elements, so the pointer stays good while entries are added.
    std::string* current = nullptr;  // the entry that continuation lines extend
    while (!text.empty()) {
        std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // A last line without LF gives npos: substr then takes all that is left, and the whole
        // text must be removed for the loop to end.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        // Skipped before current is touched, so a description can go on after an empty line. It
        // also guarantees that the line has a first character to look at.
        if (TrimBlanks(line).empty()) continue;
        const char first = line.front();
        if (first == '-' || first == ';') {
            current = nullptr;
            continue;
        }
        if (IsBlank(first) || first == '+' || first == '|') {
            std::string_view more = TrimBlanks(line);
            // One marker is taken off, with the blanks on both sides of it: "   + more text" adds
            // "more text".
            if (!more.empty() && (more.front() == '+' || more.front() == '|')) {
                more = TrimBlanks(more.substr(1));
            }
            if (current != nullptr && !more.empty()) {
                // The joining blank is left out while the description is still empty, as after a
                // name that stands alone on its line, and when there is no room for it.
                if (!current->empty() && current->size() < kMaxDescription) *current += ' ';
                AppendText(*current, more);
            }
            continue;
        }

        std::size_t nameEnd = 0;
        while (nameEnd < line.size() && !IsBlank(line[nameEnd])) ++nameEnd;
        const auto [it, isNew] =
            bbs.byName.try_emplace(UpperCase(line.substr(0, nameEnd)), std::string{});
        // For a name listed before, current becomes null, so the continuation lines of the second
        // entry are dropped with it instead of being added to the first.
        current = isNew ? &it->second : nullptr;
        if (current != nullptr) AppendText(*current, TrimBlanks(line.substr(nameEnd)));
    }
    // Done at the end because blanks can appear late: a control character turned into one, or a
    // cut at the limit just after one.
    for (auto& entry : bbs.byName) {
        while (!entry.second.empty() && entry.second.back() == ' ') entry.second.pop_back();
    }
    return bbs;
}

// The lookup is exact, so the caller must upper-case the name as ParseFilesBbs does. The result
// points into bbs and is good only as long as that entry exists.
const std::string* DescriptionOf(const FilesBbs& bbs, const std::string& upperName) {
    const auto it = bbs.byName.find(upperName);
    return it == bbs.byName.end() ? nullptr : &it->second;
}

}  // namespace kavro::indexer
