// The configuration readers as they were before the one reader, kept here
// only as a reference: the differential test runs them and the programs'
// readers over the same files.
#include "config_reader_reference.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string_view>

#include "base/config_values.h"
#include "base/log.h"
#include "base/privilege.h"
#include "base/text.h"
#include "platform/files.h"
#include "request/magic_names.h"
#include "srif/srif_file.h"

namespace kavro::reference {

namespace {

// A level as the programs read it before they refused a number beyond the
// privilege field: a number kept its low 16 bits as a signed value; anything
// else was a privilege name, and a name not in the table left the level
// unchanged.
Priv ReadPriv(Priv current, std::string_view value) {
    if (value.empty() || value[0] < '0' || value[0] > '9') return PrivOfName(current, value);
    std::uint16_t low = 0;
    for (char c : value) {
        if (c < '0' || c > '9') break;
        low = static_cast<std::uint16_t>(low * 10u + static_cast<unsigned>(c - '0'));
    }
    return static_cast<Priv>(low);
}

}  // namespace

namespace kavro_reader {
using namespace ::kavro;

namespace {

// Lines are read in pieces of at most 127 characters.
constexpr std::size_t kLineBufferSize = 128;

// A count of decimal digits only, held at 65535; anything else leaves the
// count unchanged.
std::uint16_t ReadCount(std::uint16_t current, std::string_view value) {
    std::uint32_t count = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return current;
        count = std::min<std::uint32_t>(count * 10 + static_cast<std::uint32_t>(c - '0'), 65535);
    }
    return static_cast<std::uint16_t>(count);
}

void ApplyLine(const char* line, Config* cfg) {
    Tokens tokens(line, kConfigDelims);
    const std::optional<std::string_view> keyword = tokens.Next();
    if (!keyword || keyword->front() == ';') return;
    const std::optional<std::string_view> value = tokens.Next();

    // A path keyword without a value sets nothing, so a later line of the
    // same keyword may still set it.
    if (EqualNoCase(*keyword, "index")) {
        if (value) SetTextOnce(cfg->indexPath, *value, TextCase::Upper);
    } else if (EqualNoCase(*keyword, "areas")) {
        if (value) SetTextOnce(cfg->areasPath, *value, TextCase::Upper);
    } else if (EqualNoCase(*keyword, "log")) {
        if (value) SetTextOnce(cfg->logPath, *value, TextCase::Upper);
    } else if (EqualNoCase(*keyword, "badfreq")) {
        // Empty text means "append nothing" and keeps the mailer's default out.
        SetTextOnce(cfg->badReqPath, value.value_or(std::string_view{}), TextCase::Upper);
    } else if (EqualNoCase(*keyword, "describe")) {
        cfg->describe = 1;
    } else if (EqualNoCase(*keyword, "barricade")) {
        cfg->barricade = 1;
    } else if (EqualNoCase(*keyword, "secpriv")) {
        if (cfg->secure == 1 && value) cfg->priv = ReadPriv(cfg->priv, *value);
    } else if (EqualNoCase(*keyword, "priv")) {
        if (cfg->secure == 0 && value) cfg->priv = ReadPriv(cfg->priv, *value);
    } else if (EqualNoCase(*keyword, "wildcards")) {
        if (value) cfg->wildcardLimit = ReadCount(cfg->wildcardLimit, *value);
    } else if (EqualNoCase(*keyword, "longnames")) {
        if (value) SetTextOnce(cfg->longnamesPath, *value, TextCase::Keep);
    } else if (EqualNoCase(*keyword, "magic")) {
        if (value) AddMagicName(*cfg, *value, tokens.Next());
    }
}

}  // namespace

int OldLoadConfig(Config* cfg) {
    File file;
    if (cfg->cfgPath) file = OpenFile(*cfg->cfgPath, "r", Share::DenyNone);
    if (!file) {
        LogErr("Error: Unable to open configuration file:\n");
        LogErr("       %s.\n", cfg->cfgPath ? cfg->cfgPath->c_str() : "(null)");
        return 0;
    }
    const std::string path = std::move(*cfg->cfgPath);
    cfg->cfgPath.reset();

    char line[kLineBufferSize];
    while (ReadTextLine(file.get(), line, sizeof line, TextMode::Dos)) ApplyLine(line, cfg);
    // The levels and the barricade switch come from here: a file not read
    // whole could leave a caller more than the sysop allows.
    if (ReadFailed(file.get())) {
        LogErr("Error: Unable to read configuration file:\n");
        LogErr("       %s.\n", path.c_str());
        return 0;
    }
    return 1;
}

}  // namespace kavro_reader

namespace srif_reader {
using namespace ::kavro;
using namespace ::kavro::srif;

namespace {

constexpr std::size_t kLineBufferSize = 128;

// A decimal number of digits only, held to max; nothing for any other text.
std::optional<std::uint32_t> ReadLimit(std::string_view text, std::uint32_t max) {
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > max) value = max;
    }
    return value;
}

void SetPathOnce(std::optional<std::string>& field, std::optional<std::string_view> value) {
    if (!field && value) field = std::string(*value);
}

template <typename T>
void SetLimitOnce(std::optional<T>& field, std::optional<std::string_view> value, std::uint32_t max,
                  std::string_view line, SrifSettings& settings) {
    if (field) return;
    const std::optional<std::uint32_t> limit = value ? ReadLimit(*value, max) : std::nullopt;
    if (limit) {
        field = static_cast<T>(*limit);
    } else {
        settings.badLines.emplace_back(line);
    }
}

}  // namespace

void OldApplySrifLine(const char* line, SrifSettings& settings) {
    Tokens tokens(line, kConfigDelims);
    const std::optional<std::string_view> keyword = tokens.Next();
    if (!keyword || keyword->front() == ';') return;
    const std::optional<std::string_view> value = tokens.Next();
    const std::string_view whole =
        std::string_view(line).substr(0, std::string_view(line).find('\n'));

    // Paths keep their case: a Unix file system tells case apart.
    if (EqualNoCase(*keyword, "address")) {
        const std::optional<Address> addr = value ? ParseFtnAddress(*value) : std::nullopt;
        if (addr) {
            settings.ourAddrs.push_back(*addr);
        } else {
            settings.badLines.emplace_back(whole);
        }
    } else if (EqualNoCase(*keyword, "alias")) {
        SetPathOnce(settings.aliasPath, value);
    } else if (EqualNoCase(*keyword, "secalias")) {
        SetPathOnce(settings.secAliasPath, value);
    } else if (EqualNoCase(*keyword, "passwords")) {
        SetPathOnce(settings.passwordsPath, value);
    } else if (EqualNoCase(*keyword, "packets")) {
        SetPathOnce(settings.packetsDir, value);
    } else if (EqualNoCase(*keyword, "log")) {
        // kavro upper-cases it; a log that is still to be made should be made
        // with the name the sysop wrote.
        SetPathOnce(settings.logPath, value);
    } else if (EqualNoCase(*keyword, "filelimit")) {
        SetLimitOnce(settings.fileLimit, value, 0xFF, whole, settings);
    } else if (EqualNoCase(*keyword, "kbytelimit")) {
        SetLimitOnce(settings.kbyteLimit, value, 0xFFFF, whole, settings);
    } else if (EqualNoCase(*keyword, "timelimit")) {
        SetLimitOnce(settings.timeLimit, value, 0xFFFF, whole, settings);
    } else if (EqualNoCase(*keyword, "onefile")) {
        settings.oneFile = true;
    }
}

bool OldLoadSrifSettings(const std::string& path, SrifSettings& settings) {
    File file = OpenFile(path, "r", Share::DenyNone);
    if (!file) {
        LogErr("Error: Unable to open configuration file:\n");
        LogErr("       %s.\n", path.c_str());
        return false;
    }
    char line[kLineBufferSize];
    while (ReadTextLine(file.get(), line, sizeof line, TextMode::Dos))
        OldApplySrifLine(line, settings);
    // The passwords file and the limits come from here.
    if (ReadFailed(file.get())) {
        LogErr("Error: Unable to read configuration file:\n");
        LogErr("       %s.\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace srif_reader

namespace index_reader {
using namespace ::kavro;
using namespace ::kavro::indexer;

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

// The words of a line up to a word that starts with ";": the rest of the
// line is a comment, as a whole line is that starts so.
class Words {
  public:
    explicit Words(const char* line) : tokens_(line, kConfigDelims) {}
    std::optional<std::string_view> Next() {
        if (ended_) return std::nullopt;
        const std::optional<std::string_view> word = tokens_.Next();
        if (!word || word->front() == ';') {
            ended_ = true;
            return std::nullopt;
        }
        return word;
    }

  private:
    Tokens tokens_;
    bool ended_ = false;
};

// The keywords kavro-index reads beside KAVRO's own "index" and "areas".
constexpr const char* kOwnKeywords[] = {"catalogues", "filearea", "filelist", "longnames"};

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

    // An area's level: a number within the privilege field, or a name of
    // the table. "priv" keeps a number's low 16 bits and passes over an
    // unknown word; here either would open the area to the wrong callers.
    std::optional<Priv> AreaLevel(int line, std::string_view level) {
        const bool isNumber = level.front() >= '0' && level.front() <= '9';
        if (!isNumber) {
            const Priv priv = PrivOfName(kUnknownPriv, level);
            if (priv == kUnknownPriv) {
                Fault(line, "unknown privilege word \"" + std::string(level) + "\"");
                return std::nullopt;
            }
            return priv;
        }
        if (level.find_first_not_of("0123456789") != std::string_view::npos) {
            Fault(line,
                  "level \"" + std::string(level) + "\" is neither a number nor a privilege word");
            return std::nullopt;
        }
        const std::string_view digits =
            level.substr(std::min(level.find_first_not_of('0'), level.size() - 1));
        constexpr auto kMaxLevel = std::numeric_limits<Priv>::max();
        if (digits.size() > 5 ||
            std::stoul(std::string(digits)) > static_cast<unsigned long>(kMaxLevel)) {
            Fault(line, "level " + std::string(level) + " is beyond " + std::to_string(kMaxLevel));
            return std::nullopt;
        }
        return static_cast<Priv>(std::stoul(std::string(digits)));
    }

    void FileArea(int line, Words& tokens) {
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

        const std::optional<Priv> priv = AreaLevel(line, *level);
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
        if (field) return;
        if (!IsAnchored(value)) {
            Fault(line, std::string(keyword) + " " + std::string(value) +
                            " is relative: give it from the root or a drive");
            return;
        }
        SetTextOnce(field, value, textCase);
    }

    void Line(int line, const char* text, bool cut) {
        Words tokens(text);
        const std::optional<std::string_view> keyword = tokens.Next();
        if (!keyword) return;
        bool ours = false;
        for (const char* own : kOwnKeywords) ours = ours || EqualNoCase(*keyword, own);
        for (const char* known : {"index", "areas", "catalogues", "filearea"}) {
            if (EqualNoCase(*keyword, known)) seen.insert(known);
        }
        if (ours && cut) {
            // KAVRO would read the rest as a line of its own, and so might
            // take a piece of a path for a keyword.
            Fault(line, "line longer than " + std::to_string(kLineBufferSize - 1) + " characters");
            return;
        }
        // Both paths keep their case now, so that the files are made as the
        // sysop spells them (KAVRO still finds them upper-cased).
        if (EqualNoCase(*keyword, "index")) {
            if (const auto value = tokens.Next())
                Path(line, "index", cfg.indexPath, *value, TextCase::Keep);
        } else if (EqualNoCase(*keyword, "areas")) {
            if (const auto value = tokens.Next())
                Path(line, "areas", cfg.areasPath, *value, TextCase::Keep);
        } else if (EqualNoCase(*keyword, "priv")) {
            // As KAVRO reads it for a session without a password: the last
            // line wins, an unknown word changes nothing.
            if (const auto value = tokens.Next()) cfg.priv = ReadPriv(cfg.priv, *value);
        } else if (EqualNoCase(*keyword, "barricade")) {
            cfg.barricade = true;
        } else if (EqualNoCase(*keyword, "filearea")) {
            FileArea(line, tokens);
        } else {
            OwnPath(line, *keyword, tokens);
        }
    }

    // "catalogues DIR", "filelist PATH", "longnames PATH": case kept.
    void OwnPath(int line, std::string_view keyword, Words& tokens) {
        const struct {
            const char* keyword;
            std::optional<std::string>& field;
            const char* needs;
        } paths[] = {{"catalogues", cfg.catalogues, "a folder"},
                     {"filelist", cfg.fileList, "a file"},
                     {"longnames", cfg.longNames, "a file"}};
        for (const auto& p : paths) {
            if (!EqualNoCase(keyword, p.keyword)) continue;
            if (const auto value = tokens.Next()) {
                Path(line, p.keyword, p.field, *value, TextCase::Keep);
            } else {
                Fault(line, std::string(p.keyword) + " needs " + p.needs);
            }
        }
    }
};

}  // namespace

bool OldLoadIndexConfig(const std::string& cfgPath, IndexConfig& out,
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

}  // namespace index_reader

int OldLoadConfig(Config* cfg) {
    return kavro_reader::OldLoadConfig(cfg);
}

bool OldLoadSrifSettings(const std::string& path, srif::SrifSettings& settings) {
    return srif_reader::OldLoadSrifSettings(path, settings);
}

bool OldLoadIndexConfig(const std::string& cfgPath, indexer::IndexConfig& out,
                        std::vector<std::string>& errors) {
    return index_reader::OldLoadIndexConfig(cfgPath, out, errors);
}

}  // namespace kavro::reference
