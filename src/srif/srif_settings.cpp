// The configuration file's keywords for kavro-srif, read by the one
// configuration reader in the same reading as kavro's own keywords.
#include "srif/srif_settings.h"

#include <cstddef>
#include <string_view>

#include "base/config_values.h"
#include "base/log.h"
#include "base/text.h"
#include "srif/srif_file.h"

namespace kavro::srif {

namespace {

using formats::ConfigHandler;
using formats::ConfigLine;

// The line as the sysop wrote it, for the log.
std::string_view Whole(const ConfigLine& line) {
    const std::string_view text = line.piece.text;
    // Without a line break, find gives npos and the whole text comes back. The view points into
    // the piece, so badLines keeps a copy.
    return text.substr(0, text.find('\n'));
}

// The first line with a value wins. A keyword without a value leaves the field unset for a later
// line to fill, and is not listed in badLines.
void SetPathOnce(std::optional<std::string>& field, std::optional<std::string_view> value) {
    if (!field && value) field = std::string(*value);
}

// The first limit that reads wins. One that ReadCount refuses leaves the field unset and lists the
// line, so a later line of the same keyword can still set it.
template <typename T>
void SetLimitOnce(std::optional<T>& field, ConfigLine& line, SrifSettings& settings) {
    // A repeat of a limit already set ends here unread, so even a faulty one adds nothing to
    // badLines.
    if (field) return;
    const std::optional<std::string_view> value = line.words.Next();
    const std::optional<std::uint32_t> limit =
        value ? ReadCount(*value, line.keyword.max) : std::nullopt;
    if (limit) {
        // The cast loses nothing as long as the keyword's max fits T, which is 255 for the
        // one-byte fileLimit.
        field = static_cast<T>(*limit);
    } else {
        settings.badLines.emplace_back(Whole(line));
    }
}

// Paths keep their case: a Unix file system tells case apart.
constexpr std::array kSrifKeywords = {
    ConfigHandler<SrifSettings>{"address",
                                [](SrifSettings& s, ConfigLine& line) {
                                    // Unlike a path, each address that reads is added. Their order
                                    // counts: LoadSrifSetup takes the first in the requester's
                                    // zone, else the front one.
                                    const auto value = line.words.Next();
                                    const std::optional<Address> addr =
                                        value ? ParseFtnAddress(*value) : std::nullopt;
                                    if (addr) {
                                        s.ourAddrs.push_back(*addr);
                                    } else {
                                        s.badLines.emplace_back(Whole(line));
                                    }
                                }},
    ConfigHandler<SrifSettings>{
        "alias",
        [](SrifSettings& s, ConfigLine& line) { SetPathOnce(s.aliasPath, line.words.Next()); }},
    ConfigHandler<SrifSettings>{
        "secalias",
        [](SrifSettings& s, ConfigLine& line) { SetPathOnce(s.secAliasPath, line.words.Next()); }},
    ConfigHandler<SrifSettings>{
        "passwords",
        [](SrifSettings& s, ConfigLine& line) { SetPathOnce(s.passwordsPath, line.words.Next()); }},
    ConfigHandler<SrifSettings>{
        "packets",
        [](SrifSettings& s, ConfigLine& line) { SetPathOnce(s.packetsDir, line.words.Next()); }},
    // kavro upper-cases it; a log that is still to be made should be made
    // with the name the sysop wrote.
    ConfigHandler<SrifSettings>{
        "log",
        [](SrifSettings& s, ConfigLine& line) { SetPathOnce(s.logPath, line.words.Next()); }},
    ConfigHandler<SrifSettings>{
        "filelimit", [](SrifSettings& s, ConfigLine& line) { SetLimitOnce(s.fileLimit, line, s); }},
    ConfigHandler<SrifSettings>{
        "kbytelimit",
        [](SrifSettings& s, ConfigLine& line) { SetLimitOnce(s.kbyteLimit, line, s); }},
    ConfigHandler<SrifSettings>{
        "timelimit", [](SrifSettings& s, ConfigLine& line) { SetLimitOnce(s.timeLimit, line, s); }},
    ConfigHandler<SrifSettings>{"onefile", [](SrifSettings& s, ConfigLine&) { s.oneFile = true; }},
};
// Checked while compiling, so a change that sets the handlers at odds with the keyword table stops
// the build.
static_assert(formats::HandlesItsKeywords(kSrifKeywords, formats::kReadBySrif,
                                          formats::kReadBySrif | formats::kReadByKavro),
              "kavro-srif's handlers and the keyword table disagree");

}  // namespace

// What earlier pieces set lives in settings alone, so the first-wins rule holds across pieces only
// if they all come with the same object, in file order.
void ApplySrifPiece(const formats::ConfigPiece& piece, SrifSettings& settings) {
    formats::DispatchConfigPiece(piece, formats::ConfigComments::FirstWord, kSrifKeywords,
                                 settings);
}

}  // namespace kavro::srif
