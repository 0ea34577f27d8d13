// KAVRO's own settings file: the BBS's index and areas file, the log, the
// text appended after a failed request, the description and barricade
// switches, the requester's privilege level, the list of long names and the
// magic names. The file is read by the one configuration reader; these are
// kavro's keywords.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "base/config_values.h"
#include "base/log.h"
#include "base/node_rule.h"
#include "base/text.h"
#include "formats/config_reader.h"
#include "request/magic_names.h"
#include "run/config_file.h"

namespace kavro {

namespace {

using formats::ConfigHandler;
using formats::ConfigLine;

// The run's record as the file fills it, and the first line the reading
// refuses.
struct KavroReading {
    Config& cfg;
    std::optional<int> refusedLine{};
};

// A level line: a number within the privilege field or a name of the table
// sets the level (a number's digits up to the first other character count);
// an unknown name sets nothing. A number beyond the field is refused, on
// every session: kept to 16 bits, "priv 65546" would read as SYSOP.
void ApplyLevel(KavroReading& r, ConfigLine& line, bool applies) {
    const std::optional<std::string_view> value = line.words.Next();
    if (!value) return;
    const LevelValue level = ReadLevel(*value);
    switch (level.kind) {
        case LevelValue::Kind::Beyond:
            if (!r.refusedLine) r.refusedLine = line.piece.line;
            return;
        case LevelValue::Kind::Unknown:
            return;
        default:
            if (applies) r.cfg.priv = level.level;
    }
}

// A path keyword without a value sets nothing, so a later line of the same
// keyword may still set it.
constexpr std::array kKavroKeywords = {
    ConfigHandler<KavroReading>{"index",
                                [](KavroReading& r, ConfigLine& line) {
                                    if (const auto value = line.words.Next())
                                        SetTextOnce(r.cfg.indexPath, *value, TextCase::Upper);
                                }},
    ConfigHandler<KavroReading>{"areas",
                                [](KavroReading& r, ConfigLine& line) {
                                    if (const auto value = line.words.Next())
                                        SetTextOnce(r.cfg.areasPath, *value, TextCase::Upper);
                                }},
    ConfigHandler<KavroReading>{"log",
                                [](KavroReading& r, ConfigLine& line) {
                                    if (const auto value = line.words.Next())
                                        SetTextOnce(r.cfg.logPath, *value, TextCase::Upper);
                                }},
    // Empty text means "append nothing" and keeps the mailer's default out.
    ConfigHandler<KavroReading>{"badfreq",
                                [](KavroReading& r, ConfigLine& line) {
                                    SetTextOnce(r.cfg.badReqPath,
                                                line.words.Next().value_or(std::string_view{}),
                                                TextCase::Upper);
                                }},
    ConfigHandler<KavroReading>{"describe",
                                [](KavroReading& r, ConfigLine&) { r.cfg.describe = 1; }},
    ConfigHandler<KavroReading>{"barricade",
                                [](KavroReading& r, ConfigLine&) { r.cfg.barricade = 1; }},
    ConfigHandler<KavroReading>{
        "secpriv",
        [](KavroReading& r, ConfigLine& line) { ApplyLevel(r, line, r.cfg.secure == 1); }},
    ConfigHandler<KavroReading>{
        "priv", [](KavroReading& r, ConfigLine& line) { ApplyLevel(r, line, r.cfg.secure == 0); }},
    ConfigHandler<KavroReading>{
        "wildcards",
        [](KavroReading& r, ConfigLine& line) {
            if (const auto value = line.words.Next())
                if (const auto count = ReadCount(*value, formats::CountMax("wildcards")))
                    r.cfg.wildcardLimit = static_cast<std::uint16_t>(*count);
        }},
    ConfigHandler<KavroReading>{"resultlines",
                                [](KavroReading& r, ConfigLine& line) {
                                    if (const auto value = line.words.Next())
                                        if (const auto count =
                                                ReadCount(*value, formats::CountMax("resultlines")))
                                            r.cfg.resultLines = static_cast<std::uint16_t>(*count);
                                }},
    ConfigHandler<KavroReading>{"longnames",
                                [](KavroReading& r, ConfigLine& line) {
                                    if (const auto value = line.words.Next())
                                        SetTextOnce(r.cfg.longnamesPath, *value, TextCase::Keep);
                                }},
    // A rule guards files: a line that does not read, or is cut, ends every
    // call with an error rather than leave the rule out.
    ConfigHandler<KavroReading>{"node",
                                [](KavroReading& r, ConfigLine& line) {
                                    std::vector<std::string_view> words;
                                    while (const auto word = line.words.Next())
                                        words.push_back(*word);
                                    const std::string_view text = line.piece.text;
                                    std::string whole(text.substr(0, text.find('\n')));
                                    std::optional<NodeRule> rule =
                                        line.RefusedAsCut() ? std::nullopt : ReadNodeRule(words);
                                    if (!rule) {
                                        r.cfg.badNodeRules.push_back(std::move(whole));
                                        return;
                                    }
                                    rule->line = std::move(whole);
                                    r.cfg.nodeRules.push_back(std::move(*rule));
                                }},
    ConfigHandler<KavroReading>{"quota",
                                [](KavroReading& r, ConfigLine& line) {
                                    if (const auto value = line.words.Next())
                                        SetTextOnce(r.cfg.quotaPath, *value, TextCase::Keep);
                                }},
    ConfigHandler<KavroReading>{"magic",
                                [](KavroReading& r, ConfigLine& line) {
                                    if (const auto name = line.words.Next())
                                        AddMagicName(r.cfg, *name, line.words.Next());
                                }},
};
static_assert(formats::HandlesItsKeywords(kKavroKeywords, formats::kReadByKavro,
                                          formats::kReadByKavro),
              "kavro's handlers and the keyword table disagree");

}  // namespace

int LoadConfig(Config* cfg, const std::function<void(const formats::ConfigPiece&)>& alsoApply) {
    if (!cfg->cfgPath) {
        LogErr("Error: Unable to open configuration file:\n");
        LogErr("       %s.\n", "(null)");
        return 0;
    }
    const std::string path = *cfg->cfgPath;
    KavroReading reading{*cfg};
    const formats::ConfigResult read =
        formats::ReadConfigPieces(path, [&reading, &alsoApply](const formats::ConfigPiece& piece) {
            formats::DispatchConfigPiece(piece, formats::ConfigComments::FirstWord, kKavroKeywords,
                                         reading);
            if (alsoApply) alsoApply(piece);
        });
    // The path is kept only for a file that could not be opened.
    if (read.status != formats::ConfigStatus::CannotOpen) cfg->cfgPath.reset();
    switch (read.status) {
        case formats::ConfigStatus::Read:
            if (!reading.refusedLine) return 1;
            LogErr("Error: Privilege level beyond %d on line %d of configuration file:\n",
                   int{kMaxLevel}, *reading.refusedLine);
            break;
        case formats::ConfigStatus::CannotOpen:
            LogErr("Error: Unable to open configuration file:\n");
            break;
        case formats::ConfigStatus::CannotRead:
            // The levels and the barricade switch come from here: a file not
            // read whole could leave a caller more than the sysop allows.
            LogErr("Error: Unable to read configuration file:\n");
            break;
    }
    LogErr("       %s.\n", path.c_str());
    return 0;
}

}  // namespace kavro
