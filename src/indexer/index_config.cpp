// kavro-index's reading of KAVRO's configuration file.
#include "indexer/index_config.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string_view>

#include "base/privilege.h"
#include "base/text.h"
#include "platform/files.h"

namespace kavro::indexer {

namespace {

// KAVRO reads its configuration in pieces of at most 127 characters.
constexpr std::size_t kLineBufferSize = 128;

// Room of the areas record's text fields: a longer text cannot be stored.
constexpr std::size_t kDirRoom = 160;
constexpr std::size_t kBarricadeRoom = 80;

// Marks a privilege word that is not in the table; no name has this level.
constexpr Priv kUnknownPriv = std::numeric_limits<Priv>::min();

// KAVRO runs in the mailer's folder, kavro-index wherever the sysop starts
// it: a relative path would name different files for the two. A path from
// the root, or on a drive (whose folder the environment fixes), names the
// same file for both.
bool IsAnchored(std::string_view path) {
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
    const bool letter = path.size() >= 2 &&
                        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return letter && path[1] == ':';
}

struct Reader {
    IndexConfig& cfg;
    std::vector<std::string>& errors;
    std::map<std::uint16_t, int> lineOfArea{};
    // Keywords met, faulty lines too: a faulty line is reported as such,
    // not as a missing one.
    std::set<std::string> seen{};

    void Fault(int line, const std::string& text) {
        errors.push_back(cfg.path + ":" + std::to_string(line) + ": " + text);
    }

    void FileArea(int line, Tokens& tokens) {
        const std::optional<std::string_view> number = tokens.Next();
        const std::optional<std::string_view> dir = tokens.Next();
        const std::optional<std::string_view> level = tokens.Next();
        const std::optional<std::string_view> barricade = tokens.Next();
        if (!level) {
            Fault(line, "filearea needs NUMBER DIRECTORY LEVEL [BARRICADE-FILE]");
            return;
        }
        AreaConfig area;
        area.line = line;
        if (number->find_first_not_of("0123456789") != std::string_view::npos) {
            Fault(line, "area number \"" + std::string(*number) + "\" is not a number");
            return;
        }
        const std::string_view digits =
            number->substr(std::min(number->find_first_not_of('0'), number->size() - 1));
        if (digits.size() > 5 || std::stoul(std::string(digits)) > kMaxAreaNumber) {
            Fault(line, "area number " + std::string(*number) + " is beyond " +
                            std::to_string(kMaxAreaNumber));
            return;
        }
        area.number = static_cast<std::uint16_t>(std::stoul(std::string(digits)));

        // A level as "priv" takes it: a number, or a name of the table; a
        // word KAVRO would pass over is a mistake here.
        const bool isNumber = level->front() >= '0' && level->front() <= '9';
        area.priv = isNumber ? ReadPriv(0, *level) : PrivOfName(kUnknownPriv, *level);
        if (!isNumber && area.priv == kUnknownPriv) {
            Fault(line, "unknown privilege word \"" + std::string(*level) + "\"");
            return;
        }

        area.dir = std::string(*dir);
        if (!IsAnchored(area.dir)) {
            Fault(line, "directory " + area.dir + " is relative: give it from the root or a drive");
            return;
        }
        if (area.dir.size() + 1 > kDirRoom) {
            Fault(line,
                  "directory path longer than " + std::to_string(kDirRoom - 1) + " characters");
            return;
        }
        if (barricade) {
            area.barricade = std::string(*barricade);
            if (!IsAnchored(area.barricade)) {
                Fault(line, "barricade file " + area.barricade +
                                " is relative: give it from the root or a drive");
                return;
            }
            if (area.barricade.size() > kBarricadeRoom) {
                Fault(line, "barricade file path longer than " + std::to_string(kBarricadeRoom) +
                                " characters");
                return;
            }
        }
        const auto [it, isNew] = lineOfArea.try_emplace(area.number, line);
        if (!isNew) {
            Fault(line, "area " + std::to_string(area.number) + " is already defined on line " +
                            std::to_string(it->second));
            return;
        }
        cfg.areas.push_back(std::move(area));
    }

    // The first "index", "areas" or "catalogues" line is the one that counts.
    void Path(int line, const char* keyword, std::optional<std::string>& field,
              std::string_view value, TextCase textCase) {
        if (field) return;
        if (!IsAnchored(value)) {
            Fault(line, std::string(keyword) + " " + std::string(value) +
                            " is relative: give it from the root or a drive");
            return;
        }
        SetTextOnce(field, value, textCase);
    }

    void Line(int line, const char* text, bool cut) {
        Tokens tokens(text, kConfigDelims);
        const std::optional<std::string_view> keyword = tokens.Next();
        if (!keyword || keyword->front() == ';') return;
        const bool ours = EqualNoCase(*keyword, "filearea") || EqualNoCase(*keyword, "catalogues");
        for (const char* known : {"index", "areas", "catalogues", "filearea"}) {
            if (EqualNoCase(*keyword, known)) seen.insert(known);
        }
        if (ours && cut) {
            // KAVRO would read the rest as a line of its own, and so might
            // take a piece of a path for a keyword.
            Fault(line, "line longer than " + std::to_string(kLineBufferSize - 1) + " characters");
            return;
        }
        if (EqualNoCase(*keyword, "index")) {
            if (const auto value = tokens.Next())
                Path(line, "index", cfg.indexPath, *value, TextCase::Upper);
        } else if (EqualNoCase(*keyword, "areas")) {
            if (const auto value = tokens.Next())
                Path(line, "areas", cfg.areasPath, *value, TextCase::Upper);
        } else if (EqualNoCase(*keyword, "catalogues")) {
            if (const auto value = tokens.Next()) {
                Path(line, "catalogues", cfg.catalogues, *value, TextCase::Keep);
            } else {
                Fault(line, "catalogues needs a folder");
            }
        } else if (EqualNoCase(*keyword, "filearea")) {
            FileArea(line, tokens);
        }
    }
};

}  // namespace

bool LoadIndexConfig(const std::string& cfgPath, IndexConfig& out,
                     std::vector<std::string>& errors) {
    out = IndexConfig{};
    out.path = cfgPath;
    const std::size_t errorsBefore = errors.size();
    File file = OpenFile(cfgPath, "r", Share::DenyNone);
    if (!file) {
        errors.push_back(cfgPath + ": cannot open the configuration file: " + std::strerror(errno));
        return false;
    }
    Reader reader{out, errors};
    char piece[kLineBufferSize];
    int line = 1;
    bool lineStart = true;
    while (ReadTextLine(file.get(), piece, sizeof piece, TextMode::Dos)) {
        const bool ends = std::strchr(piece, '\n') != nullptr;
        // A piece that fills the buffer without a line end is a cut line,
        // unless the file ends right there.
        const bool cut =
            !ends && std::strlen(piece) == kLineBufferSize - 1 && !std::feof(file.get());
        reader.Line(line, piece, cut || !lineStart);
        lineStart = ends;
        if (ends) ++line;
    }

    for (const char* keyword : {"index", "areas", "catalogues", "filearea"}) {
        if (reader.seen.count(keyword) == 0) {
            errors.push_back(cfgPath + ": no \"" + std::string(keyword) + "\" line");
        }
    }
    std::sort(out.areas.begin(), out.areas.end(),
              [](const AreaConfig& a, const AreaConfig& b) { return a.number < b.number; });
    return errors.size() == errorsBefore;
}

}  // namespace kavro::indexer
