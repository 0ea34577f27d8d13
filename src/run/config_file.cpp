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

#include "base/log.h"
#include "base/node_rule.h"
#include "base/privilege.h"
#include "base/text.h"
#include "formats/config_reader.h"
#include "request/magic_names.h"
#include "run/config_file.h"

namespace kavro {

namespace {

using formats::ConfigHandler;
using formats::ConfigLine;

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

// A path keyword without a value sets nothing, so a later line of the same
// keyword may still set it.
constexpr std::array kKavroKeywords = {
    ConfigHandler<Config>{"index",
                          [](Config& cfg, ConfigLine& line) {
                              if (const auto value = line.words.Next())
                                  SetTextOnce(cfg.indexPath, *value, TextCase::Upper);
                          }},
    ConfigHandler<Config>{"areas",
                          [](Config& cfg, ConfigLine& line) {
                              if (const auto value = line.words.Next())
                                  SetTextOnce(cfg.areasPath, *value, TextCase::Upper);
                          }},
    ConfigHandler<Config>{"log",
                          [](Config& cfg, ConfigLine& line) {
                              if (const auto value = line.words.Next())
                                  SetTextOnce(cfg.logPath, *value, TextCase::Upper);
                          }},
    // Empty text means "append nothing" and keeps the mailer's default out.
    ConfigHandler<Config>{"badfreq",
                          [](Config& cfg, ConfigLine& line) {
                              SetTextOnce(cfg.badReqPath,
                                          line.words.Next().value_or(std::string_view{}),
                                          TextCase::Upper);
                          }},
    ConfigHandler<Config>{"describe", [](Config& cfg, ConfigLine&) { cfg.describe = 1; }},
    ConfigHandler<Config>{"barricade", [](Config& cfg, ConfigLine&) { cfg.barricade = 1; }},
    ConfigHandler<Config>{"secpriv",
                          [](Config& cfg, ConfigLine& line) {
                              const auto value = line.words.Next();
                              if (cfg.secure == 1 && value) cfg.priv = ReadPriv(cfg.priv, *value);
                          }},
    ConfigHandler<Config>{"priv",
                          [](Config& cfg, ConfigLine& line) {
                              const auto value = line.words.Next();
                              if (cfg.secure == 0 && value) cfg.priv = ReadPriv(cfg.priv, *value);
                          }},
    ConfigHandler<Config>{"wildcards",
                          [](Config& cfg, ConfigLine& line) {
                              if (const auto value = line.words.Next())
                                  cfg.wildcardLimit = ReadCount(cfg.wildcardLimit, *value);
                          }},
    ConfigHandler<Config>{"resultlines",
                          [](Config& cfg, ConfigLine& line) {
                              if (const auto value = line.words.Next())
                                  cfg.resultLines = ReadCount(cfg.resultLines, *value);
                          }},
    ConfigHandler<Config>{"longnames",
                          [](Config& cfg, ConfigLine& line) {
                              if (const auto value = line.words.Next())
                                  SetTextOnce(cfg.longnamesPath, *value, TextCase::Keep);
                          }},
    // A rule guards files: a line that does not read, or is cut, ends every
    // call with an error rather than leave the rule out.
    ConfigHandler<Config>{"node",
                          [](Config& cfg, ConfigLine& line) {
                              std::vector<std::string_view> words;
                              while (const auto word = line.words.Next()) words.push_back(*word);
                              const std::string_view text = line.piece.text;
                              std::string whole(text.substr(0, text.find('\n')));
                              std::optional<NodeRule> rule =
                                  line.RefusedAsCut() ? std::nullopt : ReadNodeRule(words);
                              if (!rule) {
                                  cfg.badNodeRules.push_back(std::move(whole));
                                  return;
                              }
                              rule->line = std::move(whole);
                              cfg.nodeRules.push_back(std::move(*rule));
                          }},
    ConfigHandler<Config>{"quota",
                          [](Config& cfg, ConfigLine& line) {
                              if (const auto value = line.words.Next())
                                  SetTextOnce(cfg.quotaPath, *value, TextCase::Keep);
                          }},
    ConfigHandler<Config>{"magic",
                          [](Config& cfg, ConfigLine& line) {
                              if (const auto name = line.words.Next())
                                  AddMagicName(cfg, *name, line.words.Next());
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
    const formats::ConfigResult read =
        formats::ReadConfigPieces(path, [cfg, &alsoApply](const formats::ConfigPiece& piece) {
            formats::DispatchConfigPiece(piece, formats::ConfigComments::FirstWord, kKavroKeywords,
                                         *cfg);
            if (alsoApply) alsoApply(piece);
        });
    // The path is kept only for a file that could not be opened.
    if (read.status != formats::ConfigStatus::CannotOpen) cfg->cfgPath.reset();
    switch (read.status) {
        case formats::ConfigStatus::Read:
            return 1;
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
