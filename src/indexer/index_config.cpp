// kavro-index's reading of KAVRO's configuration file.
#include "indexer/index_config.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string_view>

#include "base/config_values.h"
#include "base/text.h"
#include "formats/config_reader.h"

namespace kavro::indexer {

namespace {

// Room of the areas record's text fields: a longer text cannot be stored.
constexpr std::size_t kDirRoom = 160;
// This limit is compared with the bare length, so a path of 80 characters passes; the directory
// check adds one first and stops at 159.
constexpr std::size_t kBarricadeRoom = 80;

using formats::ConfigHandler;
using formats::ConfigLine;
using formats::ConfigWords;

struct Reader {
    IndexConfig& cfg;
    std::vector<ConfigFinding>& faults;
    std::map<std::uint16_t, int> lineOfArea{};
    // Keywords met, faulty lines too: a faulty line is reported as such,
    // not as a missing one.
    std::set<std::string> seen{};

    void Fault(int line, const std::string& text) { faults.push_back({cfg.path, line, text}); }

    // A level: a number within the privilege field, or a name of the
    // table. A number beyond the field is refused as kavro refuses it; on an
    // area, an unknown word or a number with other text behind it would open
    // the area to the wrong callers, so it is refused too.
    std::optional<Priv> Level(int line, std::string_view text, bool strict) {
        const LevelValue level = ReadLevel(text);
        switch (level.kind) {
            case LevelValue::Kind::Beyond:
                Fault(line,
                      "level " + std::string(text) + " is beyond " + std::to_string(kMaxLevel));
                return std::nullopt;
            case LevelValue::Kind::Unknown:
                if (strict) Fault(line, "unknown privilege word \"" + std::string(text) + "\"");
                return std::nullopt;
            case LevelValue::Kind::LooseNumber:
                if (!strict) return level.level;
                Fault(line, "level \"" + std::string(text) +
                                "\" is neither a number nor a privilege word");
                return std::nullopt;
            default:
                return level.level;
        }
    }

    void FileArea(int line, ConfigWords& tokens) {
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

        const std::optional<Priv> priv = Level(line, *level, true);
        if (!priv) return;
        area.priv = *priv;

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

    // The first line of each path keyword is the one that counts.
    void Path(int line, const char* keyword, std::optional<std::string>& field,
              std::string_view value, TextCase textCase) {
        // Comes before the check, so a relative path on a later, ignored line is no fault. A
        // relative path on the first line leaves the field unset and a later line may fill it, but
        // the recorded fault still fails the load.
        if (field) return;
        if (!IsAnchored(value)) {
            Fault(line, std::string(keyword) + " " + std::string(value) +
                            " is relative: give it from the root or a drive");
            return;
        }
        SetTextOnce(field, value, textCase);
    }

    // KAVRO would read the rest of a cut line as a line of its own, and so
    // might take a piece of a path for a keyword.
    bool RefusedAsCut(const ConfigLine& line) {
        // True means that the fault is already reported and the caller must leave the line alone.
        // Called before any word is taken, since the last word of a cut line may be only a piece
        // of a path.
        if (!line.RefusedAsCut()) return false;
        Fault(line.piece.line,
              "line longer than " + std::to_string(formats::kConfigPieceSize - 1) + " characters");
        return true;
    }

    // "newfiles DAYS PATH": the days a number of its range, the path as
    // for the file list.
    void NewFiles(int line, formats::ConfigWords& words) {
        const std::optional<std::string_view> days = words.Next();
        const std::optional<std::string_view> path = words.Next();
        if (!days || !path) {
            Fault(line, "newfiles needs a number of days and a file");
            return;
        }
        const std::optional<std::uint32_t> count = ReadNumberWithin(*days, kMaxNewFilesDays);
        if (!count || *count == 0) {
            Fault(line, "newfiles " + std::string(*days) + " is not a number of days from 1 to " +
                            std::to_string(kMaxNewFilesDays));
            return;
        }
        if (cfg.newFiles) return;
        std::optional<std::string> field;
        Path(line, "newfiles", field, *path, TextCase::Keep);
        if (field) cfg.newFiles = NewFilesList{*count, *field};
    }

    // "catalogues DIR", "filelist PATH", "longnames PATH": case kept.
    void OwnPath(ConfigLine& line, std::optional<std::string>& field, const char* needs) {
        if (RefusedAsCut(line)) return;
        // Copied into a string because Path takes the keyword as a C string, and c_str() is sure
        // to end in a zero.
        const std::string keyword(line.keyword.name);
        // A keyword without its path is a fault here, even for the optional outputs: whoever
        // writes "filelist" wants a list, and leaving it out silently would hide the mistake.
        if (const auto value = line.words.Next()) {
            Path(line.piece.line, keyword.c_str(), field, *value, TextCase::Keep);
        } else {
            Fault(line.piece.line, keyword + " needs " + needs);
        }
    }
};

constexpr std::array kIndexKeywords = {
    ConfigHandler<Reader>{"index",
                          [](Reader& r, ConfigLine& line) {
                              if (const auto value = line.words.Next())
                                  r.Path(line.piece.line, "index", r.cfg.indexPath, *value,
                                         TextCase::Keep);
                          }},
    ConfigHandler<Reader>{"areas",
                          [](Reader& r, ConfigLine& line) {
                              if (const auto value = line.words.Next())
                                  r.Path(line.piece.line, "areas", r.cfg.areasPath, *value,
                                         TextCase::Keep);
                          }},
    // As KAVRO reads it for a session without a password: the last line
    // wins, an unknown word changes nothing.
    ConfigHandler<Reader>{"priv",
                          [](Reader& r, ConfigLine& line) {
                              if (const auto value = line.words.Next()) {
                                  const auto level = r.Level(line.piece.line, *value, false);
                                  if (level) r.cfg.priv = *level;
                              }
                          }},
    ConfigHandler<Reader>{"barricade", [](Reader& r, ConfigLine&) { r.cfg.barricade = true; }},
    ConfigHandler<Reader>{"filearea",
                          [](Reader& r, ConfigLine& line) {
                              if (!r.RefusedAsCut(line)) r.FileArea(line.piece.line, line.words);
                          }},
    ConfigHandler<Reader>{
        "catalogues",
        [](Reader& r, ConfigLine& line) { r.OwnPath(line, r.cfg.catalogues, "a folder"); }},
    ConfigHandler<Reader>{
        "filelist", [](Reader& r, ConfigLine& line) { r.OwnPath(line, r.cfg.fileList, "a file"); }},
    ConfigHandler<Reader>{"newfiles",
                          [](Reader& r, ConfigLine& line) {
                              if (!r.RefusedAsCut(line)) r.NewFiles(line.piece.line, line.words);
                          }},
    ConfigHandler<Reader>{
        "longnames",
        [](Reader& r, ConfigLine& line) { r.OwnPath(line, r.cfg.longNames, "a file"); }},
};
// Checked while compiling: a keyword added on one side only, here or in the table, stops the build
// instead of being ignored at run time.
static_assert(formats::HandlesItsKeywords(kIndexKeywords, formats::kReadByIndex,
                                          formats::kReadByIndex),
              "kavro-index's handlers and the keyword table disagree");

}  // namespace

std::string ConfigFinding::Text() const {
    std::string text = file;
    if (line > 0) text += ":" + std::to_string(line);
    text += ": " + what;
    if (!why.empty()) text += ": " + why;
    return text;
}

bool LoadIndexConfig(const std::string& cfgPath, IndexConfig& out,
                     std::vector<ConfigFinding>& faults) {
    out = IndexConfig{};
    out.path = cfgPath;
    const std::size_t faultsBefore = faults.size();
    Reader reader{out, faults};
    const formats::ConfigResult read =
        formats::ReadConfigPieces(cfgPath, [&reader](const formats::ConfigPiece& piece) {
            const formats::ConfigKeyword* keyword = formats::DispatchConfigPiece(
                piece, formats::ConfigComments::AnyWord, kIndexKeywords, reader);
            if (keyword != nullptr) reader.seen.emplace(keyword->name);
        });
    if (read.status == formats::ConfigStatus::CannotOpen) {
        faults.push_back(
            {cfgPath, 0, "cannot open the configuration file", std::strerror(read.error)});
        return false;
    }
    // The barricade switch and the areas' levels come from here: a file base
    // built from part of the file could open an area to the wrong callers.
    if (read.status == formats::ConfigStatus::CannotRead) {
        faults.push_back(
            {cfgPath, 0, "cannot read the configuration file whole", std::strerror(read.error)});
        return false;
    }
    for (const char* keyword : {"index", "areas", "catalogues", "filearea"}) {
        if (reader.seen.count(keyword) == 0) {
            faults.push_back({cfgPath, 0, "no \"" + std::string(keyword) + "\" line"});
        }
    }
    std::sort(out.areas.begin(), out.areas.end(),
              [](const AreaConfig& a, const AreaConfig& b) { return a.number < b.number; });
    return faults.size() == faultsBefore;
}

}  // namespace kavro::indexer
