// Reading one file area's directory and its FILES.BBS.
#include "indexer/area_scan.h"

#include <algorithm>
#include <map>

#include "base/text.h"
#include "formats/areas_file.h"
#include "indexer/files_bbs.h"
#include "platform/directory.h"

namespace kavro::indexer {

namespace {

constexpr const char* kDirBbs = "DIR.BBS";
// binkd reads a response list line of at most 4095 characters.
constexpr std::size_t kMaxResponseLine = 4095;

struct Entry {
    std::string upper;
    const DirEntry* dir;
};

// Why a name cannot stand in the index, or null when it can. A request list
// splits its lines at blanks, cannot carry control characters and reads a
// line starting with ";" as a comment; a backslash would be read as a
// separator of the full path, and KAVRO takes a name holding a colon for a
// damaged index record.
const char* NameFault(const std::string& name, std::size_t dirLength) {
    if (name.size() > kMaxIndexName) return kLongNameReason;
    if (!name.empty() && name.front() == ';') return "starts with a semicolon";
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u == ' ' || u < 0x20 || u == 0x7F) return "holds a blank or control character";
        if (c == '\\') return "holds a backslash";
        if (c == ':') return "holds a colon";
    }
    if (dirLength + name.size() > kMaxFullPath) return "full path longer than 79 characters";
    return nullptr;
}

// Why the list of long names cannot carry a name too long for the index,
// or null when it can: what the index refuses besides the length, the list
// refuses too; its bytes must be those every caller can type; the full path
// is held to the 79 characters the area search sends; and binkd's response
// list must carry its host path (no byte up to blank or DEL, the line
// within binkd's 4095).
const char* LongNameFault(const std::string& name, std::size_t dirLength,
                          const std::string& hostPrefix) {
    const auto unlistable = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    };
    if (name.front() == ';') return "longer than 12 characters and starts with a semicolon";
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) {
            return "longer than 12 characters and holds a blank or control character";
        }
        if (u > 0x7F) return "longer than 12 characters and holds a byte beyond ASCII";
        if (c == ':') return "longer than 12 characters and holds a colon";
        if (c == '\\') return "longer than 12 characters and holds a backslash";
    }
    if (dirLength + name.size() > kMaxFullPath) return "full path longer than 79 characters";
    if (std::any_of(hostPrefix.begin(), hostPrefix.end(), unlistable)) {
        return "longer than 12 characters and its folder holds a blank or control character";
    }
    if (1 + hostPrefix.size() + name.size() > kMaxResponseLine) {
        return "longer than 12 characters and its host path is too long for binkd's list";
    }
    return nullptr;
}

// The first line of a DIR.BBS, its control characters as blanks and blanks
// at its ends dropped; nothing when it has no text.
std::optional<std::string> FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find_first_of("\r\n\x1A"));
    for (char& c : line) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = ' ';
    }
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool ScanArea(const std::string& dirText, const std::string& hostDir, AreaFiles& out,
              std::string& err, const ConfiguredFiles& configured) {
    out = AreaFiles{};
    std::vector<DirEntry> listing;
    if (!ListDirectory(hostDir, listing, err)) return false;
    // The files the configuration names are never files of the area.
    std::map<std::string, std::string> secrets;  // host name, why it is left out
    for (const ConfiguredEntry& c : ConfiguredFilesIn(configured, hostDir, listing)) {
        secrets.emplace(c.name, c.file->what + (c.file->servedThroughMagic
                                                    ? " (served through magic, not as a file "
                                                      "of the area)"
                                                    : ""));
    }

    std::vector<Entry> entries;
    entries.reserve(listing.size());
    for (const DirEntry& e : listing) entries.push_back({UpperCase(e.name), &e});
    // Within one upper-case name, byte order of the names; char_traits
    // compares as unsigned char, like the path mapping.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (const int order = a.upper.compare(b.upper); order != 0) return order < 0;
        return a.dir->name < b.dir->name;
    });

    const std::string hostPrefix =
        hostDir.empty() || hostDir.back() == '/' ? hostDir : hostDir + "/";
    out.hostPrefix = hostPrefix;
    FilesBbs bbs;
    std::vector<const Entry*> offered;
    std::vector<const Entry*> longNames;
    for (std::size_t i = 0; i < entries.size();) {
        std::size_t end = i + 1;
        while (end < entries.size() && entries[end].upper == entries[i].upper) ++end;
        // The entry KAVRO's mapping takes for this name.
        std::size_t chosen = i;
        for (std::size_t j = i; j < end; ++j) {
            if (entries[j].dir->name == entries[j].upper) chosen = j;
        }
        const Entry& taken = entries[chosen];
        for (std::size_t j = i; j < end; ++j) {
            if (j == chosen || entries[j].dir->kind != EntryKind::Regular) continue;
            const auto secret = secrets.find(entries[j].dir->name);
            out.skipped.push_back({hostPrefix + entries[j].dir->name,
                                   secret != secrets.end()
                                       ? secret->second
                                       : "its name differs only in case from " + taken.dir->name});
        }
        i = end;
        if (taken.upper == formats::kAreaDefaultListName) {
            // The sysop meant this to describe the area: one that cannot be
            // read is a fault, not an area without descriptions.
            std::string text;
            const std::string path = hostPrefix + taken.dir->name;
            if (taken.dir->kind != EntryKind::Regular) {
                err = path + ": not a readable file";
                return false;
            }
            if (ReadWholeFile(path, text, err) != ReadResult::Ok) return false;
            bbs = ParseFilesBbs(text);
            out.skipped.push_back({path, "the area's descriptions (FILES.BBS)"});
            continue;
        }
        if (taken.upper == kDirBbs && taken.dir->kind != EntryKind::Regular) {
            out.dirBbsFault = hostPrefix + taken.dir->name + ": not a regular file";
        }
        if (taken.dir->kind != EntryKind::Regular) continue;
        if (const auto secret = secrets.find(taken.dir->name); secret != secrets.end()) {
            out.skipped.push_back({hostPrefix + taken.dir->name, secret->second});
            continue;
        }
        if (taken.upper == kDirBbs) {
            // Only a heading for the file list: one that cannot be read
            // leaves the folder's name in its place.
            std::string text, readErr;
            if (ReadWholeFile(hostPrefix + taken.dir->name, text, readErr) == ReadResult::Ok) {
                out.dirBbs = FirstLine(text);
            } else {
                out.dirBbsFault = readErr;
            }
            out.skipped.push_back(
                {hostPrefix + taken.dir->name, "the area's heading for the file list (DIR.BBS)"});
            continue;
        }
        if (const char* fault = NameFault(taken.upper, dirText.size())) {
            // A long name is left out only for what keeps the list from it.
            if (fault == kLongNameReason) {
                fault = LongNameFault(taken.dir->name, dirText.size(), hostPrefix);
            }
            if (fault == nullptr) {
                longNames.push_back(&taken);
            } else {
                out.skipped.push_back({hostPrefix + taken.dir->name, fault});
            }
            continue;
        }
        offered.push_back(&taken);
    }

    out.files.reserve(std::min(offered.size(), kMaxAreaFiles));
    for (const Entry* e : offered) {
        if (out.files.size() == kMaxAreaFiles) {
            out.skipped.push_back(
                {hostPrefix + e->dir->name, "the area holds 65536 files before it"});
            continue;
        }
        IndexedFile file{e->upper, std::nullopt, e->dir->name};
        if (const std::string* desc = DescriptionOf(bbs, e->upper)) file.description = *desc;
        out.files.push_back(std::move(file));
    }
    for (const Entry* e : longNames) {
        if (out.files.size() + out.longNames.size() == kMaxAreaFiles) {
            out.skipped.push_back(
                {hostPrefix + e->dir->name, "the area holds 65536 files before it"});
            continue;
        }
        LongName name{e->dir->name, e->upper, std::nullopt};
        if (const std::string* desc = DescriptionOf(bbs, e->upper)) name.description = *desc;
        out.longNames.push_back(std::move(name));
    }
    return true;
}

}  // namespace kavro::indexer
