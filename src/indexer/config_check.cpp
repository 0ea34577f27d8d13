// The configuration check: each line against the table of keywords, each
// file and folder a line names looked at (never written), then what the
// lines mean together.
#include "indexer/config_check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "base/node_rule.h"
#include "base/privilege.h"
#include "base/text.h"
#include "formats/config_keywords.h"
#include "formats/config_reader.h"
#include "indexer/configured_files.h"
#include "indexer/index_config.h"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "platform/folder_files.h"
#include "request/magic_names.h"

namespace kavro::indexer {

namespace {

using formats::ConfigKeyword;
using formats::ConfigValue;

// The level a run has when no privilege line applies to it.
constexpr Priv kDefaultPriv = 0;

bool IsDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The folder part of a path, without its last separator; "." for a bare
// name.
std::string FolderOf(std::string_view path) {
    const std::size_t sep = path.find_last_of("\\/");
    if (sep == std::string_view::npos) {
        return path.size() >= 2 && path[1] == ':' ? std::string(path.substr(0, 2)) + "." : ".";
    }
    if (sep == 0) return std::string(path.substr(0, 1));
    return std::string(path.substr(0, sep));
}

// zone:net/node, optionally .point and @domain, every part digits.
bool LooksLikeAddress(std::string_view text) {
    text = text.substr(0, text.find('@'));
    const std::size_t colon = text.find(':');
    const std::size_t slash = text.find('/');
    if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon)
        return false;
    const std::string_view rest = text.substr(slash + 1);
    const std::size_t dot = rest.find('.');
    return IsDigits(text.substr(0, colon)) && IsDigits(text.substr(colon + 1, slash - colon - 1)) &&
           IsDigits(rest.substr(0, dot)) &&
           (dot == std::string_view::npos || IsDigits(rest.substr(dot + 1)));
}

// A file or folder: every reader keeps the first line's value.
bool TakesFirstLine(ConfigValue value) {
    switch (value) {
        case ConfigValue::FileToRead:
        case ConfigValue::OptionalFile:
        case ConfigValue::FileToWrite:
        case ConfigValue::LogFile:
        case ConfigValue::Folder:
            return true;
        default:
            return false;
    }
}

std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const bool same = UpperChar(a[i - 1]) == UpperChar(b[j - 1]);
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

class Checker {
  public:
    explicit Checker(const std::string& cfgPath) : path_(cfgPath) {}

    std::vector<ConfigProblem> Run() {
        if (ReadLines()) {
            // A file without kavro-index's keywords serves a BBS's own file
            // base: kavro-index's demands do not apply to it.
            IndexConfig index;
            if (usesIndex_) ReadIndexView(index);
            for (const PieceOfText& piece : lines_) {
                if (faultedLines_.count(piece.line) == 0) Line(piece);
            }
            CheckAreas(index);
            CheckWhole();
        }
        std::stable_sort(problems_.begin(), problems_.end(),
                         [](const Located& a, const Located& b) { return a.line < b.line; });
        std::vector<ConfigProblem> out;
        for (Located& p : problems_) out.push_back(std::move(p.problem));
        return out;
    }

  private:
    struct PieceOfText {
        int line;
        std::string text;  // the line's first piece, as the readers take it
        bool cut;          // the line goes on beyond the piece
    };

    struct Located {
        int line;  // kWholeFile for the file as a whole: sorted last
        ConfigProblem problem;
    };

    void Add(int line, Severity severity, std::string text) {
        std::string where = path_;
        if (line > 0) where += ":" + std::to_string(line);
        problems_.push_back(
            Located{line > 0 ? line : kWholeFile, {where, severity, std::move(text)}});
    }

    // kavro-index's own reading: its faults are the faults of its lines.
    void ReadIndexView(IndexConfig& index) {
        std::vector<std::string> faults;
        // Every fault it finds is in faults; its result adds nothing.
        static_cast<void>(LoadIndexConfig(path_, index, faults));
        for (const std::string& fault : faults) {
            std::string_view rest = fault;
            if (rest.substr(0, path_.size() + 1) != path_ + ":") {
                Add(0, Severity::Error, fault);
                continue;
            }
            rest.remove_prefix(path_.size() + 1);
            const std::size_t colon = rest.find(':');
            if (colon != std::string_view::npos && IsDigits(rest.substr(0, colon))) {
                const int line = std::stoi(std::string(rest.substr(0, colon)));
                faultedLines_.insert(line);
                Add(line, Severity::Error, std::string(rest.substr(colon + 2)));
            } else {
                Add(0, Severity::Error, std::string(rest.substr(rest.find_first_not_of(' '))));
            }
        }
    }

    // Every line's first piece, as the readers take it; false (the one
    // problem) when the file cannot be opened.
    bool ReadLines() {
        const formats::ConfigResult read =
            formats::ReadConfigPieces(path_, [this](const formats::ConfigPiece& piece) {
                if (piece.continued) return;
                lines_.push_back(PieceOfText{piece.line, piece.text, piece.cut});
                // Which programs the file is meant for, by the keywords that
                // only one of them reads.
                if (const auto word = Tokens(piece.text, kConfigDelims).Next()) {
                    if (const ConfigKeyword* keyword = formats::FindConfigKeyword(*word)) {
                        usesIndex_ = usesIndex_ || keyword->readers == formats::kReadByIndex;
                        usesSrif_ = usesSrif_ || keyword->readers == formats::kReadBySrif;
                    }
                }
            });
        if (read.status == formats::ConfigStatus::CannotOpen) {
            Add(0, Severity::Error,
                std::string("cannot open the configuration file: ") + std::strerror(read.error));
            return false;
        }
        return true;
    }

    void Line(const PieceOfText& piece) {
        const int line = piece.line;
        if (piece.cut) {
            Add(line, Severity::Error,
                "line longer than " + std::to_string(formats::kConfigPieceSize - 1) +
                    " characters: its rest is read as a line of its own");
        }
        Tokens tokens(piece.text.c_str(), kConfigDelims);
        const std::optional<std::string_view> word = tokens.Next();
        if (!word || word->front() == ';') return;
        const ConfigKeyword* keyword = formats::FindConfigKeyword(*word);
        if (keyword == nullptr) {
            Add(line, Severity::Error,
                "unknown keyword \"" + std::string(*word) + "\", passed over by every program" +
                    " (nearest known: \"" + std::string(NearestKeyword(*word)) + "\")");
            return;
        }
        const std::string name(keyword->name);
        const std::optional<std::string_view> value = tokens.Next();
        const bool needsValue =
            keyword->value != ConfigValue::None && keyword->value != ConfigValue::OptionalFile;
        if (needsValue && (!value || value->front() == ';')) {
            Add(line, Severity::Error, name + " needs a value; the line does nothing");
            return;
        }
        if (TakesFirstLine(keyword->value) && value) {
            const auto [first, isFirst] = firstLine_.try_emplace(name, line);
            if (!isFirst) {
                Add(line, Severity::Warning,
                    name + " given again; the first, on line " + std::to_string(first->second) +
                        ", counts");
                return;
            }
        }
        switch (keyword->value) {
            case ConfigValue::None:
                if (name == "barricade") barricadeSwitch_ = true;
                break;
            case ConfigValue::FileToRead:
            case ConfigValue::OptionalFile:
                if (value) FileToRead(line, name, std::string(*value));
                break;
            case ConfigValue::FileToWrite:
                PathAnchored(line, name, *value);
                FolderWritable(line, name + " " + std::string(*value) + ": the folder",
                               FolderOf(*value));
                break;
            case ConfigValue::LogFile:
                LogFile(line, std::string(*value));
                break;
            case ConfigValue::Folder:
                Folder(line, name, std::string(*value));
                break;
            case ConfigValue::Level:
                Level(line, name, *value);
                break;
            case ConfigValue::Count:
                if (!IsDigits(*value)) {
                    Add(line, Severity::Error,
                        name + " " + std::string(*value) + " is not a number of digits only");
                }
                break;
            case ConfigValue::Address:
                if (LooksLikeAddress(*value)) {
                    hasAddress_ = true;
                } else {
                    Add(line, Severity::Error,
                        "address " + std::string(*value) + " is not zone:net/node[.point]");
                }
                break;
            case ConfigValue::Magic:
                Magic(line, std::string(*value), tokens.Next());
                break;
            case ConfigValue::FileArea:
                break;  // kavro-index's reader has judged it; its files come later
            case ConfigValue::NodeRule: {
                std::vector<std::string_view> words{*value};
                while (const auto word = tokens.Next()) words.push_back(*word);
                const std::optional<NodeRule> rule = ReadNodeRule(words);
                if (rule && (rule->dayFiles || rule->dayKbytes)) quotaRuleLine_ = line;
                if (!rule) {
                    Add(line, Severity::Error,
                        "node " + std::string(*value) +
                            ": the rule does not read; kavro and kavro-srif answer no call");
                }
                break;
            }
            case ConfigValue::NewFiles:
                // kavro-index's reader has judged the days; the file is one it writes.
                if (const auto path = tokens.Next()) {
                    PathAnchored(line, name, *path);
                    FolderWritable(line, name + " " + std::string(*path) + ": the folder",
                                   FolderOf(*path));
                }
                break;
            case ConfigValue::CountsFile:
                hasQuotaFile_ = true;
                LogFile(line, std::string(*value));
                break;
        }
    }

    void PathAnchored(int line, const std::string& name, std::string_view value) {
        if (IsAnchored(value)) return;
        Add(line, Severity::Warning,
            name + " " + std::string(value) +
                " is relative: each program would look for it in the folder it runs in");
    }

    void FileToRead(int line, const std::string& name, const std::string& value) {
        PathAnchored(line, name, value);
        errno = 0;
        if (OpenFile(value, "r", Share::DenyNone)) return;
        const int why = errno != 0 ? errno : ENOENT;
        Add(line, Severity::Error, name + " " + value + " cannot be read: " + std::strerror(why));
    }

    // A folder that files go into; what is named must be one this process
    // can make files in.
    void FolderWritable(int line, const std::string& what, const std::string& folder) {
        // The current folder maps to no path of its own.
        const std::optional<std::string> host =
            folder == "." ? std::optional<std::string>(".") : MapDosPath(folder);
        const std::optional<std::string> why =
            host ? WhyFolderUnwritable(*host) : std::optional<std::string>(std::strerror(ENOENT));
        if (why) Add(line, Severity::Error, what + " " + folder + " cannot take files: " + *why);
    }

    void LogFile(int line, const std::string& value) {
        PathAnchored(line, "log", value);
        if (const std::optional<std::string> host = MapDosPath(value)) {
            if (const std::optional<std::string> why = WhyFileUnwritable(*host)) {
                Add(line, Severity::Error, "log " + value + " cannot be written: " + *why);
            }
            return;
        }
        FolderWritable(line, "log " + value + ": the folder", FolderOf(value));
    }

    void Folder(int line, const std::string& name, const std::string& value) {
        PathAnchored(line, name, value);
        // kavro-index makes a missing catalogues folder in a parent that is
        // there.
        if (name == "catalogues" && !MapDosPath(value)) {
            FolderWritable(line, "catalogues " + value + ": the folder above it", FolderOf(value));
            return;
        }
        FolderWritable(line, name, value);
    }

    void Level(int line, const std::string& name, std::string_view value) {
        constexpr Priv kUnknown = -32768;
        const bool number = value.front() >= '0' && value.front() <= '9';
        const Priv level = number ? ReadPriv(kDefaultPriv, value) : PrivOfName(kUnknown, value);
        if (!number && level == kUnknown) {
            Add(line, Severity::Error,
                name + " " + std::string(value) + " is no privilege name; the line does nothing");
            return;
        }
        // Every line applies in turn: the last one counts.
        (name == "priv" ? priv_ : secpriv_) = LevelLine{line, level, std::string(value)};
    }

    void Magic(int line, const std::string& name, std::optional<std::string_view> path) {
        if (!path || path->front() == ';') {
            Add(line, Severity::Error, "magic " + name + " needs a path; the line does nothing");
            return;
        }
        const std::string target(*path);
        PathAnchored(line, "magic " + name, target);
        const std::string folder = FolderOf(target);
        if (folder.find_first_of("*?") != std::string::npos) {
            Add(line, Severity::Error,
                "magic " + name + " " + target +
                    ": wildcards stand only in the last component; no file is ever sent");
            return;
        }
        const std::optional<std::string> now = ResolveMagicPath(target);
        if (!now) {
            Add(line, Severity::Warning,
                "magic " + name + " " + target + " matches no regular file now");
        } else if (!StatFile(*now)) {
            Add(line, Severity::Warning,
                "magic " + name + " " + target + " names no regular file now");
        }
    }

    void CheckAreas(const IndexConfig& index) {
        for (const AreaHoldsConfiguredFile& held : ConfiguredFilesInAreas(index)) {
            Add(held.line, Severity::Error, held.text);
        }
        for (const AreaConfig& area : index.areas) {
            if (area.barricade.empty()) continue;
            const std::string what = "barricade file " + area.barricade;
            if (!barricadeSwitch_) {
                Add(area.line, Severity::Warning,
                    what + " of area " + std::to_string(area.number) +
                        " is never read: the barricade keyword is missing");
            }
            errno = 0;
            if (!OpenFile(area.barricade, "r", Share::DenyNone)) {
                const int why = errno != 0 ? errno : ENOENT;
                Add(area.line, Severity::Error, what + " cannot be read: " + std::strerror(why));
            }
        }
    }

    void CheckWhole() {
        const Priv priv = priv_ ? priv_->level : kDefaultPriv;
        if (!secpriv_) {
            Add(0, Severity::Warning,
                "no secpriv line: a caller with a password gets level " +
                    std::to_string(kDefaultPriv) + ", less than priv gives a caller without one");
        } else if (secpriv_->level < priv) {
            Add(secpriv_->line, Severity::Warning,
                "secpriv " + secpriv_->text + " is below priv " +
                    (priv_ ? priv_->text : std::to_string(kDefaultPriv)) +
                    ": a caller with a password gets less than one without");
        }
        // Without kavro-srif's own keywords the file may serve kavro alone.
        if (quotaRuleLine_ != 0 && !hasQuotaFile_) {
            Add(quotaRuleLine_, Severity::Error,
                "a daily quota needs the quota line naming its file: kavro and kavro-srif answer "
                "no call of the nodes it covers");
        }
        if (!hasAddress_) {
            Add(0, usesSrif_ ? Severity::Error : Severity::Warning,
                "no address line: kavro-srif answers no call");
        }
    }

    struct LevelLine {
        int line;
        Priv level;
        std::string text;
    };

    static constexpr int kWholeFile = 1 << 30;

    std::string path_;
    std::vector<Located> problems_;
    std::vector<PieceOfText> lines_;
    std::set<int> faultedLines_;
    std::map<std::string, int> firstLine_;  // keyword of a file or folder, its first line
    bool usesIndex_ = false;
    bool usesSrif_ = false;
    bool barricadeSwitch_ = false;
    bool hasAddress_ = false;
    int quotaRuleLine_ = 0;  // a node line with a daily quota
    bool hasQuotaFile_ = false;
    std::optional<LevelLine> priv_;
    std::optional<LevelLine> secpriv_;
};

}  // namespace

std::string_view NearestKeyword(std::string_view word) {
    std::string_view best = formats::kConfigKeywords.front().name;
    std::size_t bestDistance = EditDistance(word, best);
    for (const ConfigKeyword& keyword : formats::kConfigKeywords) {
        const std::size_t distance = EditDistance(word, keyword.name);
        if (distance < bestDistance) {
            best = keyword.name;
            bestDistance = distance;
        }
    }
    return best;
}

std::vector<ConfigProblem> CheckConfiguration(const std::string& cfgPath) {
    return Checker(cfgPath).Run();
}

int RunConfigCheck(const std::string& cfgPath, std::FILE* out) {
    const std::vector<ConfigProblem> problems = CheckConfiguration(cfgPath);
    int errors = 0;
    for (const ConfigProblem& p : problems) {
        const bool error = p.severity == Severity::Error;
        errors += error ? 1 : 0;
        std::fprintf(out, "%s: %s: %s\n", p.where.c_str(), error ? "error" : "warning",
                     p.text.c_str());
    }
    const auto warnings = problems.size() - static_cast<std::size_t>(errors);
    if (problems.empty()) {
        std::fprintf(out, "kavro-index: %s: no problems found\n", cfgPath.c_str());
    } else {
        std::fprintf(out, "kavro-index: %s: %d error(s), %zu warning(s)\n", cfgPath.c_str(), errors,
                     warnings);
    }
    return errors > 0 ? 1 : 0;
}

}  // namespace kavro::indexer
