// The configuration check: each line read as each program reads it (the
// one reader, each program's comment rule, the shared value parsers), each
// file and folder a line names looked at by the programs' own tests (never
// written), then what the lines mean together.
#include "indexer/config_check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "base/config_values.h"
#include "base/node_rule.h"
#include "base/text.h"
#include "formats/config_keywords.h"
#include "formats/config_reader.h"
#include "indexer/area_scan.h"
#include "indexer/configured_files.h"
#include "indexer/file_base.h"
#include "indexer/index_config.h"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "platform/folder_files.h"
#include "request/magic_names.h"

namespace kavro::indexer {

namespace {

using formats::ConfigKeyword;
using formats::ConfigUse;
using formats::ConfigValue;

// The level a run has when no privilege line applies to it.
constexpr Priv kDefaultPriv = 0;

// The programs a finding concerns, as the report names them.
constexpr const char* kKavro = "kavro, kavro-srif";  // kavro-srif reads kavro's keywords
constexpr const char* kSrif = "kavro-srif";
constexpr const char* kIndex = "kavro-index";
constexpr const char* kEvery = "every program";

// kavro is tested first because its label already covers kavro-srif, which reads kavro's keywords
// too. The srif flag therefore decides the label only for a keyword kavro leaves unread.
std::string ProgramsOf(const ConfigKeyword& keyword) {
    const bool kavro = keyword.uses.kavro != ConfigUse::Unread;
    const bool srif = keyword.uses.srif != ConfigUse::Unread;
    const bool index = keyword.uses.index != ConfigUse::Unread;
    if (kavro && index) return "kavro, kavro-srif, kavro-index";
    if (kavro) return kKavro;
    return srif ? kSrif : kIndex;
}

// The folder part of a DOS path, without its last separator (a root keeps
// it); "." for a bare name.
std::string FolderOf(std::string_view path) {
    // Both separators count, and the last of either kind ends the folder: C:\BBS/LISTS\A.TXT gives
    // C:\BBS/LISTS.
    const std::size_t sep = path.find_last_of("\\/");
    if (sep == std::string_view::npos) {
        // A drive with a bare name means the current folder of that drive, so C:A.TXT gives "C:."
        // and not ".", which would be looked up on another drive.
        return path.size() >= 2 && path[1] == ':' ? std::string(path.substr(0, 2)) + "." : ".";
    }
    const bool root = sep == 0 || (sep == 2 && path[1] == ':');
    return std::string(path.substr(0, root ? sep + 1 : sep));
}

// The Levenshtein distance without regard to case: the fewest insertions, deletions and
// replacements of one character that turn a into b. A single row of the table is kept and
// overwritten for each character of a. "prv" and "PRIV" are 1 apart; an empty word is as far away
// as the other one is long.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Overwriting the row loses the value up and to the left of the current cell, which a
        // replacement needs, so diagonal carries it along. For "ab" against "b" the row goes from
        // 0 1 to 1 1 and then 2 1, and the result is 1.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const bool same = UpperChar(a[i - 1]) == UpperChar(b[j - 1]);
            // In order: drop a character of a, insert one of b, or pair the two, which costs
            // nothing when they are equal. row[j] still belongs to the previous character of a,
            // row[j - 1] already to this one.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Gathers the findings of one run over one configuration file. The passes hand their results on
// through the members, so each relies on those before it: ReadLines fills lines_ and the flags
// telling which programs the file is for, ReadIndexView fills faultedLines_, Line consults both
// and records what the file as a whole contains, and CheckAreas and CheckWhole judge by that. An
// object is good for one Run, since nothing is reset.
class Checker {
  public:
    Checker(const std::string& cfgPath, CheckRole role) : path_(cfgPath), role_(role) {}

    // When the file cannot be opened, the result is that one problem. Otherwise every pass runs,
    // whatever the earlier ones found, so a single run reports all it can.
    std::vector<ConfigProblem> Run() {
        if (ReadLines()) {
            // A file without kavro-index's keywords serves a BBS's own file
            // base: kavro-index's demands do not apply to it.
            IndexConfig index;
            // This has to come before the loop over the lines: Line leaves out what kavro-index's
            // own reader has already faulted, and would report it a second time if faultedLines_
            // were still empty.
            if (usesIndex_) ReadIndexView(index);
            for (const PieceOfText& piece : lines_) Line(piece);
            CheckAreas(index);
            CheckWhole();
        }
        // The passes add findings out of line order. The stable sort puts them in the order of the
        // file while findings on the same line keep the order in which they were made.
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

    // A role that is neither Indexer nor Mailer satisfies both tests and so gets the checks of
    // both sides.
    bool ForMailer() const { return role_ != CheckRole::Indexer; }
    bool ForIndexer() const { return role_ != CheckRole::Mailer; }

    void Add(int line, Severity severity, std::string programs, std::string text) {
        std::string where = path_;
        if (line > 0) where += ":" + std::to_string(line);
        problems_.push_back(Located{line > 0 ? line : kWholeFile,
                                    {where, severity, std::move(programs), std::move(text)}});
    }

    // kavro-index's own reading: its faults are the faults of its lines.
    void ReadIndexView(IndexConfig& index) {
        // LoadIndexConfig puts its findings here, and each becomes an error for kavro-index unless
        // another pass tells the same thing.
        std::vector<ConfigFinding> faults;
        // Every fault it finds is in faults; its result adds nothing.
        static_cast<void>(LoadIndexConfig(path_, index, faults));
        for (const ConfigFinding& fault : faults) {
            // A file not read whole is told once, for every program.
            if (fault.line == 0 && readFailed_) continue;
            // Levels are judged below for every program by the one parser.
            const auto keyword = keywordOfLine_.find(fault.line);
            // Level reports a bad priv value for all the programs that read the keyword, so
            // keeping the reader's finding as well would show one fault twice.
            if (keyword != keywordOfLine_.end() && keyword->second == "priv") continue;
            // Marks the line so that kavro-index's side of it is left alone later: Line passes
            // over it when no other program reads the keyword, and Path and the NewFiles case
            // leave out the file tests for kavro-index.
            if (fault.line > 0) faultedLines_.insert(fault.line);
            Add(fault.line, Severity::Error, kIndex,
                fault.what + (fault.why.empty() ? "" : ": " + fault.why));
        }
    }

    // Every line's first piece, as the readers take it; false (the one
    // problem) when the file cannot be opened.
    bool ReadLines() {
        const formats::ConfigResult read =
            formats::ReadConfigPieces(path_, [this](const formats::ConfigPiece& piece) {
                // The later pieces of an overlong line are not judged. Its first piece carries
                // cut, from which Line makes a single finding for the whole line.
                if (piece.continued) return;
                lines_.push_back(PieceOfText{piece.line, piece.text, piece.cut});
                formats::ConfigWords words(piece.text, formats::ConfigComments::FirstWord);
                const auto word = words.Next();
                const ConfigKeyword* keyword = word ? formats::FindConfigKeyword(*word) : nullptr;
                // Comments, blank lines and unknown words leave no trace in the maps or flags.
                // Line reports the unknown words later, from lines_.
                if (keyword == nullptr) return;
                keywordOfLine_.emplace(piece.line, keyword->name);
                // Which programs the file is meant for, by the keywords that
                // only one of them reads.
                usesIndex_ = usesIndex_ || keyword->readers() == formats::kReadByIndex;
                usesSrif_ = usesSrif_ || keyword->readers() == formats::kReadBySrif;
                // try_emplace keeps the value of the first line with this keyword and ignores
                // later ones, in step with the rule for paths that the first line counts.
                // BuiltByIndex depends on it.
                if (const auto value = words.Next()) firstValue_.try_emplace(keyword->name, *value);
            });
        if (read.status == formats::ConfigStatus::CannotOpen) {
            Add(0, Severity::Error, kEvery,
                std::string("cannot open the configuration file: ") + std::strerror(read.error));
            return false;
        }
        // Unlike a file that cannot be opened, one that breaks off is still checked as far as it
        // was read, hence the true at the end. readFailed_ keeps ReadIndexView from telling the
        // same failure again.
        if (read.status == formats::ConfigStatus::CannotRead) {
            readFailed_ = true;
            Add(0, Severity::Error, kEvery,
                std::string("cannot read the configuration file whole: ") +
                    std::strerror(read.error) + "; every program refuses it");
        }
        return true;
    }

    void Line(const PieceOfText& piece) {
        const int line = piece.line;
        // The finding does not end the work on the line: its first piece is still judged like any
        // other line.
        if (piece.cut) {
            Add(line, Severity::Error, kEvery,
                "line longer than " + std::to_string(formats::kConfigPieceSize - 1) +
                    " characters: its rest is read as a line of its own");
        }
        // kavro's reading: only a first word starting with ";" is a comment.
        formats::ConfigWords words(piece.text.c_str(), formats::ConfigComments::FirstWord);
        const std::optional<std::string_view> word = words.Next();
        if (!word) return;
        const ConfigKeyword* keyword = formats::FindConfigKeyword(*word);
        if (keyword == nullptr) {
            Add(line, Severity::Error, kEvery,
                "unknown keyword \"" + std::string(*word) + "\", passed over by every program" +
                    " (nearest known: \"" + std::string(NearestKeyword(*word)) + "\")");
            return;
        }
        // True when the mailer's side reads the keyword, even if kavro-index reads it too. It
        // settles which comment rule the value is taken by and whether a line faulted by
        // kavro-index's reader still needs judging here.
        const bool kavroReads =
            keyword->uses.kavro != ConfigUse::Unread || keyword->uses.srif != ConfigUse::Unread;
        // kavro-index's own keywords its reader has judged, its comment rule
        // included.
        if (!kavroReads && faultedLines_.count(line) != 0) return;
        std::optional<std::string_view> value = words.Next();
        // A keyword that kavro-index alone reads has its value taken again under that program's
        // comment rule. The first word is the keyword itself and is dropped.
        if (!kavroReads) {
            formats::ConfigWords indexWords(piece.text.c_str(), formats::ConfigComments::AnyWord);
            static_cast<void>(indexWords.Next());
            value = indexWords.Next();
        }
        const std::string name(keyword->name);
        const std::string programs = ProgramsOf(*keyword);
        if (kavroReads && value && value->front() == ';') {
            Add(line, Severity::Warning, kKavro,
                name + " " + std::string(*value) +
                    ": a word starting with \";\" after the keyword is read as the value, not as "
                    "a comment");
        }
        // Behind this test value is set for every kind but None and OptionalPath. The cases of the
        // switch below that dereference it without asking rely on that, so a new kind that may
        // stand without a value must be excepted here.
        const bool needsValue =
            keyword->value != ConfigValue::None && keyword->value != ConfigValue::OptionalPath;
        if (needsValue && !value) {
            Add(line, Severity::Error, programs, name + " needs a value; the line does nothing");
            return;
        }
        if ((keyword->value == ConfigValue::Path || keyword->value == ConfigValue::OptionalPath) &&
            value) {
            const auto [first, isFirst] = firstLine_.try_emplace(name, line);
            if (!isFirst) {
                Add(line, Severity::Warning, programs,
                    name + " given again; the first, on line " + std::to_string(first->second) +
                        ", counts");
                return;
            }
        }
        switch (keyword->value) {
            case ConfigValue::None:
                if (name == "barricade") barricadeSwitch_ = true;
                break;
            case ConfigValue::Path:
            case ConfigValue::OptionalPath:
                // Notes that the line is there, whether or not its file passes the tests in Path.
                // CheckWhole needs no more to judge a node rule with a daily quota.
                if (name == "quota") hasQuotaFile_ = true;
                if (value) Path(line, *keyword, std::string(*value));
                break;
            case ConfigValue::Level:
                Level(line, *keyword, *value);
                break;
            case ConfigValue::Count:
                Count(line, *keyword, *value);
                break;
            case ConfigValue::Address:
                // One address that parses is enough for CheckWhole. A faulty one costs its own
                // line and leaves the others standing.
                if (ParseFtnAddress(*value)) {
                    hasAddress_ = true;
                } else {
                    Add(line, Severity::Error, kSrif,
                        "address " + std::string(*value) +
                            " is not zone:net/node[.point][@domain] with parts up to 65535 and "
                            "a zone other than 0; the line is passed over");
                }
                break;
            case ConfigValue::Magic:
                Magic(line, std::string(*value), words.Next());
                break;
            case ConfigValue::FileArea:
                break;  // kavro-index's reader has judged it; its folders come later
            case ConfigValue::NodeRule: {
                // A rule may run over any number of words, so all that is left of the line goes to
                // the parser, beginning with the value already taken.
                std::vector<std::string_view> ruleWords{*value};
                while (const auto word = words.Next()) ruleWords.push_back(*word);
                const std::optional<NodeRule> rule = ReadNodeRule(ruleWords);
                // A rule that does not read sets nothing here and gets its own error below. With
                // several quota rules the last line is kept, and a missing quota file is reported
                // there once.
                if (rule && (rule->dayFiles || rule->dayKbytes)) quotaRuleLine_ = line;
                if (!rule) {
                    Add(line, Severity::Error, programs,
                        "node " + std::string(*value) +
                            ": the rule does not read; kavro and kavro-srif answer no call");
                }
                break;
            }
            case ConfigValue::NewFiles: {
                // kavro-index's reader has judged the days; the file is one it writes.
                formats::ConfigWords indexWords(piece.text.c_str(),
                                                formats::ConfigComments::AnyWord);
                // Drops the keyword and then the days, which leaves the path as the next word. A
                // line without a path, or one kavro-index's reader has faulted, is not tested
                // further.
                static_cast<void>(indexWords.Next());
                static_cast<void>(indexWords.Next());
                const std::optional<std::string_view> path = indexWords.Next();
                if (path && ForIndexer() && usesIndex_ && faultedLines_.count(line) == 0) {
                    Use(line, *keyword, keyword->uses.index, kIndex, std::string(*path));
                }
                break;
            }
        }
    }

    // What each program that reads the keyword does with the path.
    void Path(int line, const ConfigKeyword& keyword, const std::string& value) {
        const std::string name(keyword.name);
        const bool kavroReads =
            keyword.uses.kavro != ConfigUse::Unread || keyword.uses.srif != ConfigUse::Unread;
        // A relative path draws a warning and is still tested below, from the folder this check
        // runs in.
        if (kavroReads && !IsAnchored(value)) {
            Add(line, Severity::Warning, ProgramsOf(keyword),
                name + " " + value +
                    " is relative: each program would look for it in the folder it runs in");
        }
        // Programs may use the same path in different ways, one reading a file that another
        // writes, so each use is tested separately and one line can bring several findings.
        if (ForMailer()) {
            if (keyword.uses.kavro != ConfigUse::Unread)
                Use(line, keyword, keyword.uses.kavro, kKavro, value);
            if (keyword.uses.srif != ConfigUse::Unread)
                Use(line, keyword, keyword.uses.srif, kSrif, value);
        }
        // kavro-index's reader refused a relative or faulty path itself.
        if (ForIndexer() && usesIndex_ && keyword.uses.index != ConfigUse::Unread &&
            faultedLines_.count(line) == 0) {
            Use(line, keyword, keyword.uses.index, kIndex, value);
        }
    }

    // Turns the way a program uses a path into the matching test. programs is the label its
    // findings carry. A use without a case here passes with no test.
    void Use(int line, const ConfigKeyword& keyword, ConfigUse use, const char* programs,
             const std::string& value) {
        const std::string what = std::string(keyword.name) + " " + value;
        switch (use) {
            case ConfigUse::ReadsFile:
                ReadsFile(line, keyword, programs, what, value);
                break;
            case ConfigUse::AppendsFile:
                AppendsFile(line, programs, what, value);
                break;
            case ConfigUse::ReplacesFile:
                // Read if there, then written beside itself and renamed (with
                // its lock file beside it): the folder must take files.
                FolderTakesFiles(line, programs, what + ": the folder", FolderOf(value));
                break;
            case ConfigUse::WritesFile:
                WritesFile(line, what, value);
                break;
            case ConfigUse::WritesIntoFolder:
                if (keyword.name == "catalogues") {
                    // Catalogues has its own test because this folder may be missing, while the
                    // other folders files are written into must exist already.
                    Catalogues(line, what, value);
                } else if (value.size() >= 2 && value[1] == ':') {
                    // kavro-srif names the packets to binkd by their host
                    // path: it maps no drive there.
                    Add(line, Severity::Error, programs,
                        what +
                            ": kavro-srif takes a host path here, not a drive's; it would look "
                            "for a folder of that name in the folder it runs in");
                } else {
                    // Just the keyword is passed on, since FolderTakesFiles puts the folder behind
                    // it; passing what would show the path twice.
                    FolderTakesFiles(line, programs, std::string(keyword.name), value);
                }
                break;
            default:
                break;
        }
    }

    // Opened and read whole, as the program reads it. A file of the base
    // that kavro-index builds may be still to come: until it is there, the
    // calls fail all the same.
    void ReadsFile(int line, const ConfigKeyword& keyword, const char* programs,
                   const std::string& what, const std::string& value) {
        // True for a file that kavro-index makes from this same configuration. Its absence is then
        // a warning, while a file that nothing here builds gets an error when it is missing. Once
        // the built file exists, it must be readable like any other.
        const bool built = usesIndex_ && keyword.uses.index == ConfigUse::WritesFile;
        if (built && !MapDosPath(value)) {
            // Without the long names the calls are answered, short of them.
            if (keyword.name == "longnames") {
                Add(line, Severity::Warning, programs,
                    what +
                        " is not there yet: no long name is served until kavro-index has "
                        "built it");
            } else {
                Add(line, Severity::Warning, programs,
                    what + " is not there yet: every call fails until kavro-index has built it");
            }
            return;
        }
        if (const std::optional<std::string> why = WhyUnreadable(value)) {
            Add(line, Severity::Error, programs, what + " cannot be read: " + *why);
        }
    }

    void AppendsFile(int line, const char* programs, const std::string& what,
                     const std::string& value) {
        // A file that exists is judged by itself, whatever its folder allows, because appending
        // makes no new name. Only when the path maps to nothing does the folder matter, as the
        // file would have to be created there.
        if (const std::optional<std::string> host = MapDosPath(value)) {
            if (const std::optional<std::string> why = WhyFileUnwritable(*host)) {
                Add(line, Severity::Error, programs, what + " cannot be written: " + *why);
            }
            return;
        }
        FolderTakesFiles(line, programs, what + ": the folder", FolderOf(value));
    }

    // kavro-index writes the file beside its old self and renames it: the
    // folder its own mapping finds must take files.
    void WritesFile(int line, const std::string& what, const std::string& value,
                    const char* folderIs = "the folder") {
        // With PathUse::Create a name that does not exist yet still gets a host path, provided its
        // folder is found. No result therefore points to the folder, and the reason is asked for
        // that.
        const std::optional<std::string> host = MapDosPath(value, PathUse::Create);
        std::optional<std::string> why;
        if (!host) {
            why = WhyNotFound(FolderOf(value));
        } else {
            const std::string folder = std::filesystem::path(*host).parent_path().string();
            // parent_path() of a bare file name is empty, which stands for the current folder.
            why = WhyFolderUnwritable(folder.empty() ? "." : folder);
        }
        if (why) {
            Add(line, Severity::Error, kIndex,
                what + ": " + folderIs + " " + FolderOf(value) + " cannot take files: " + *why);
        }
    }

    // A missing catalogues folder is made in a parent that is there.
    void Catalogues(int line, const std::string& what, const std::string& value) {
        // A folder that exists must take files itself. For a missing one the path is handled like
        // a new file, so that the test falls on the folder above: for C:\BBS\CAT that is C:\BBS.
        if (const std::optional<std::string> host = MapDosPath(value)) {
            if (const std::optional<std::string> why = WhyFolderUnwritable(*host)) {
                Add(line, Severity::Error, kIndex, what + " cannot take files: " + *why);
            }
            return;
        }
        WritesFile(line, what, value, "the folder above it");
    }

    // A folder that files go into; what is named must be one this process
    // can make files in.
    void FolderTakesFiles(int line, const char* programs, const std::string& what,
                          const std::string& folder) {
        // The current folder maps to no path of its own.
        const std::optional<std::string> host =
            folder == "." ? std::optional<std::string>(".") : MapDosPath(folder);
        // Empty when the folder is there and takes files. Otherwise it says either why it cannot
        // be written or why it was not found.
        const std::optional<std::string> why =
            host ? WhyFolderUnwritable(*host) : std::optional<std::string>(WhyNotFound(folder));
        if (why)
            Add(line, Severity::Error, programs,
                what + " " + folder + " cannot take files: " + *why);
    }

    void Level(int line, const ConfigKeyword& keyword, std::string_view value) {
        const std::string name(keyword.name);
        const std::string what = name + " " + std::string(value);
        const LevelValue level = ReadLevel(value);
        // Noted before the value is judged, so that a secpriv line with a bad value gets its own
        // finding and not also the one in CheckWhole that the line is missing.
        levelLines_.insert(name);
        switch (level.kind) {
            // Beyond and Unknown return before the level is stored, so an earlier good line of the
            // same keyword stays in force for the comparison in CheckWhole. A loose number gets a
            // warning and still counts.
            case LevelValue::Kind::Beyond:
                Add(line, Severity::Error, ProgramsOf(keyword),
                    what + " is beyond " + std::to_string(kMaxLevel) +
                        ", the highest level: the file is refused");
                return;
            case LevelValue::Kind::Unknown:
                Add(line, Severity::Error, kKavro,
                    what + " is no privilege name; the line does nothing");
                return;
            case LevelValue::Kind::LooseNumber:
                Add(line, Severity::Warning, ProgramsOf(keyword),
                    what + " is read as " + std::to_string(level.level));
                break;
            default:
                break;
        }
        // Every line applies in turn: the last one counts.
        (name == "priv" ? priv_ : secpriv_) = LevelLine{line, level.level, std::string(value)};
    }

    void Count(int line, const ConfigKeyword& keyword, std::string_view value) {
        const std::string what = std::string(keyword.name) + " " + std::string(value);
        // A figure above keyword.max comes back as the maximum, so the result alone cannot tell a
        // figure held down from one that is exactly the maximum. The second reading below, with
        // the limit raised by one, can: with a maximum of 65535, the value 65535 gives 65535 both
        // times and passes, while 70000 gives 65535 and then 65536 and is warned about.
        const std::optional<std::uint32_t> count = ReadCount(value, keyword.max);
        if (!count) {
            Add(line, Severity::Error, ProgramsOf(keyword),
                what + " is not a number of digits only; the line does nothing");
        } else if (*count == keyword.max && ReadCount(value, keyword.max + 1) > keyword.max) {
            Add(line, Severity::Warning, ProgramsOf(keyword),
                what + " is held at " + std::to_string(keyword.max) + ", the field's largest");
        }
    }

    // A file kavro-index writes: it is there after the first build.
    bool BuiltByIndex(const std::string& target) const {
        if (!usesIndex_) return false;
        // The paths are compared as text without regard to case. A match spares a magic name for
        // the file list or the list of long names a warning before the first build has made the
        // file.
        for (const char* name : {"filelist", "longnames"}) {
            const auto it = firstValue_.find(name);
            if (it != firstValue_.end() && EqualNoCase(it->second, target)) return true;
        }
        return false;
    }

    void Magic(int line, const std::string& name, std::optional<std::string_view> path) {
        if (!path) {
            Add(line, Severity::Error, kKavro,
                "magic " + name + " needs a path; the line does nothing");
            return;
        }
        const std::string target(*path);
        if (target.front() == ';') {
            Add(line, Severity::Warning, kKavro,
                "magic " + name + " " + target +
                    ": a word starting with \";\" after the name is read as the path, not as a "
                    "comment");
        }
        if (!IsAnchored(target)) {
            Add(line, Severity::Warning, kKavro,
                "magic " + name + " " + target +
                    " is relative: each program would look for it in the folder it runs in");
        }
        // Wildcards are refused in the folder part alone. C:\PUB\NEW*.ZIP has the folder C:\PUB
        // and goes on to the look-up, while C:\PUB\*\NEW.ZIP has C:\PUB\* and ends here with an
        // error.
        const std::string folder = FolderOf(target);
        if (folder.find_first_of("*?") != std::string::npos) {
            Add(line, Severity::Error, kKavro,
                "magic " + name + " " + target +
                    ": wildcards stand only in the last component; no file is ever sent");
            return;
        }
        // The tests above need nothing but the text and apply to every role. Those below look at
        // the disk as the mailer's side would, which says nothing useful about a file kavro-index
        // has yet to build.
        if (!ForMailer() || BuiltByIndex(target)) return;
        // What is found from here on is a warning, because the target is looked up as it stands at
        // this moment and a matching file may still arrive. The three tests go from no match,
        // through a match that is no regular file, to a file that cannot be read.
        const std::optional<std::string> now = ResolveMagicPath(target);
        if (!now) {
            Add(line, Severity::Warning, kKavro,
                "magic " + name + " " + target + " matches no regular file now");
        } else if (!StatFile(*now)) {
            Add(line, Severity::Warning, kKavro,
                "magic " + name + " " + target + " names no regular file now");
        } else if (const std::optional<std::string> why = WhyUnreadable(*now)) {
            Add(line, Severity::Warning, kKavro,
                "magic " + name + " " + target + " cannot be read now: " + *why);
        }
    }

    // Has to run after all lines have been through Line: the barricade switch may stand below the
    // areas it affects, and barricadeSwitch_ is final only then.
    void CheckAreas(const IndexConfig& index) {
        for (const AreaHoldsConfiguredFile& held : ConfiguredFilesInAreas(index)) {
            Add(held.line, Severity::Error, kIndex, held.text);
        }
        for (const AreaConfig& area : index.areas) {
            const std::string what = "barricade file " + area.barricade;
            if (!area.barricade.empty() && !barricadeSwitch_) {
                Add(area.line, Severity::Warning, kKavro,
                    what + " of area " + std::to_string(area.number) +
                        " is never read: the barricade keyword is missing");
            }
            if (ForIndexer()) {
                // The build's own tests, then its own reading of the folder.
                AreaFolder folder;
                // ProbeArea also fills folder with the host directory that ScanArea needs, so an
                // area it faults is not scanned and gets this one error.
                if (const std::optional<ConfigFinding> fault = ProbeArea(path_, area, folder)) {
                    Add(area.line, Severity::Error, kIndex,
                        fault->what + (fault->why.empty() ? "" : ": " + fault->why));
                    continue;
                }
                AreaFiles files;
                std::string err;
                std::string dirText = area.dir;
                // ScanArea adds the length of this text to that of each name to get the full path,
                // so the closing separator must be in it: C:\FILES becomes C:\FILES\, nine
                // characters. Either kind of separator counts as closing, so none is doubled.
                if (dirText.back() != '\\' && dirText.back() != '/') dirText += '\\';
                // Run for its failure and for dirBbsFault. The names it lists or skips are
                // dropped, which is why the configured files need not be passed.
                if (!ScanArea(dirText, folder.hostDir, files, err)) {
                    Add(area.line, Severity::Error, kIndex, "cannot read " + err);
                } else if (files.dirBbsFault && index.fileList) {
                    // DIR.BBS supplies nothing but a heading in the file list, so its fault
                    // matters only when the configuration asks for that list.
                    Add(area.line, Severity::Warning, kIndex,
                        "DIR.BBS " + *files.dirBbsFault +
                            ": the folder's name heads the area in the file list");
                }
            } else {
                // The mailer's user looks the area's files up in the folder.
                if (!MapDosPath(area.dir)) {
                    // Reached for CheckRole::Mailer alone, as ForIndexer holds for every other
                    // role. The folder is looked up but not read through.
                    Add(area.line, Severity::Error, kKavro,
                        "directory " + area.dir + " cannot be reached: " + WhyNotFound(area.dir) +
                            "; its files are sent as missing");
                }
                // The barricade file is tested only with the switch on; without it the warning
                // above has already said that the file is not read.
                if (barricadeSwitch_ && !area.barricade.empty()) {
                    if (const std::optional<std::string> why = WhyUnreadable(area.barricade)) {
                        Add(area.line, Severity::Error, kKavro, what + " cannot be read: " + *why);
                    }
                }
            }
        }
    }

    void CheckWhole() {
        // kavro ends every call without them.
        for (const char* name : {"index", "areas"}) {
            // firstLine_ holds only lines that had a value, so a bare index line brings both its
            // own error and this one.
            if (firstLine_.count(name) == 0) {
                Add(0, Severity::Error, kKavro,
                    std::string("no ") + name + " line: every call fails (\"Unable to open " +
                        (std::string(name) == "index" ? "index" : "areas") + " file\")");
            }
        }
        // Without a usable priv line the comparison runs against the default level, 0.
        const Priv priv = priv_ ? priv_->level : kDefaultPriv;
        if (!secpriv_ && levelLines_.count("secpriv") == 0) {
            Add(0, Severity::Warning, kKavro,
                "no secpriv line: a caller with a password gets level " +
                    std::to_string(kDefaultPriv) + ", less than priv gives a caller without one");
        } else if (secpriv_ && secpriv_->level < priv) {
            // Equal levels pass. With priv at level 5, a secpriv of 3 is reported and one of 5 is
            // not. The finding goes to the secpriv line, even when the priv line comes later in
            // the file.
            Add(secpriv_->line, Severity::Warning, kKavro,
                "secpriv " + secpriv_->text + " is below priv " +
                    (priv_ ? priv_->text : std::to_string(kDefaultPriv)) +
                    ": a caller with a password gets less than one without");
        }
        // Without kavro-srif's own keywords the file may serve kavro alone.
        if (ForMailer() && quotaRuleLine_ != 0 && !hasQuotaFile_) {
            Add(quotaRuleLine_, Severity::Error, kKavro,
                "a daily quota needs the quota line naming its file: kavro and kavro-srif answer "
                "no call of the nodes it covers");
        }
        // Also true when address lines were given but none of them parsed.
        if (!hasAddress_) {
            Add(0, usesSrif_ ? Severity::Error : Severity::Warning, kSrif,
                "no address line: kavro-srif answers no call");
        }
    }

    struct LevelLine {
        int line;
        Priv level;
        std::string text;
    };

    // Larger than any line number a configuration file reaches, which sorts these findings behind
    // the rest. It is a sort key and does not appear in the report.
    static constexpr int kWholeFile = 1 << 30;

    std::string path_;
    CheckRole role_;
    std::vector<Located> problems_;
    std::vector<PieceOfText> lines_;
    // Filled by ReadIndexView alone, so it stays empty for a file without kavro-index's own
    // keywords.
    std::set<int> faultedLines_;
    std::map<std::string, int> firstLine_;  // keyword of a file or folder, its first line
    // The keys are views of the names in the keyword table, not of the line read, so they stay
    // valid after the piece is gone. The values are copies for the same reason.
    std::map<std::string_view, std::string> firstValue_;
    std::map<int, std::string_view> keywordOfLine_;  // each line's keyword, where it has one
    std::set<std::string>
        levelLines_;  // the level keywords given  // keyword, its first line's value
    bool readFailed_ = false;
    bool usesIndex_ = false;
    bool usesSrif_ = false;
    bool barricadeSwitch_ = false;
    bool hasAddress_ = false;
    int quotaRuleLine_ = 0;  // a node line with a daily quota
    bool hasQuotaFile_ = false;
    // The last priv line whose value could be read; secpriv_ is the same for secpriv. Empty when
    // there was none.
    std::optional<LevelLine> priv_;
    std::optional<LevelLine> secpriv_;
};

}  // namespace

// Gives the keyword with the smallest edit distance, however far off it is, so the result is a
// suggestion and not a match. Only a strictly smaller distance replaces the best so far, so on a
// tie the keyword earlier in the table wins. The table must not be empty.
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

// Each call makes its own Checker, so no findings or flags carry over from one file or role to the
// next.
std::vector<ConfigProblem> CheckConfiguration(const std::string& cfgPath, CheckRole role) {
    return Checker(cfgPath, role).Run();
}

// Prints one line for each finding and then a summary. Warnings do not affect the result: five
// findings with two errors are summed up as 2 errors and 3 warnings and return 1, while three
// warnings alone return 0.
int RunConfigCheck(const std::string& cfgPath, std::FILE* out, CheckRole role) {
    const std::vector<ConfigProblem> problems = CheckConfiguration(cfgPath, role);
    int errors = 0;
    for (const ConfigProblem& p : problems) {
        const bool error = p.severity == Severity::Error;
        errors += error ? 1 : 0;
        std::fprintf(out, "%s: %s: %s: %s\n", p.where.c_str(), error ? "error" : "warning",
                     p.programs.c_str(), p.text.c_str());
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
