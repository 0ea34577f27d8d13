// Reader of the sample system's description. Each statement fills the record
// of one of the project's file writers; whether a text fits its field is left
// to those writers, so the description and the fixtures cannot disagree.
#include "sample_description.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "base/privilege.h"

namespace kavro::sample {

namespace {

using formats::AliasEntry;
using formats::BarricadeEntry;
using testing::BbsArea;
using testing::BbsFile;

// A mistake in the description; the line loop adds the line number.
class DescriptionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Being [[noreturn]], it lets a function that returns a value, such as SecureList, end in a call
// to it. ParseSampleDescription catches the exception, so the first mistake ends the parse.
[[noreturn]] void Fail(const std::string& what) {
    throw DescriptionError(what);
}

std::string Quoted(std::string_view word) {
    return "\"" + std::string(word) + "\"";
}

// CR counts as a blank because lines are split at LF alone; otherwise the last word of a CR LF
// line would carry the CR along.
constexpr std::string_view kBlanks = " \t\r";

// A line taken word by word; Rest gives what is left, inner blanks kept.
class Words {
  public:
    explicit Words(std::string_view line) : rest_(line) {}

    // Gives a word of at least one character, or nothing at the end of the line; callers rely on
    // that when they look at the first or last character. The word is a view into the description
    // text, so whatever is to be kept must be copied. From "  alias plain" it returns "alias" and
    // leaves " plain".
    std::optional<std::string_view> Next() {
        const std::size_t start = rest_.find_first_not_of(kBlanks);
        if (start == std::string_view::npos) {
            rest_ = {};
            return std::nullopt;
        }
        rest_.remove_prefix(start);
        // find_first_of gives npos, the largest size_t, when no blank follows; min turns that into
        // the end of the line.
        const std::size_t end = std::min(rest_.find_first_of(kBlanks), rest_.size());
        const std::string_view word = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return word;
    }

    // The next word, which the statement needs.
    std::string_view Need(const char* what) {
        const auto word = Next();
        if (!word) Fail(std::string("missing ") + what);
        return *word;
    }

    // The statement has no more words.
    void End() {
        // Handlers call this after their last word, so a surplus word is an error instead of being
        // silently ignored.
        if (const auto extra = Next()) Fail("unexpected " + Quoted(*extra));
    }

    // Trims both ends but takes nothing off the line, so a later Next would return the same text
    // again.
    std::string_view Rest() const {
        const std::size_t start = rest_.find_first_not_of(kBlanks);
        if (start == std::string_view::npos) return {};
        const std::size_t end = rest_.find_last_not_of(kBlanks);
        return rest_.substr(start, end - start + 1);
    }

  private:
    std::string_view rest_;
};

// A whole decimal number within [low, high].
template <typename T>
T Number(std::string_view word, long long low, long long high, const char* what) {
    long long value = 0;
    // from_chars stops at the first character that is no digit, so the end must be compared too:
    // "12x" would otherwise pass as 12. The value is read as long long and checked before the
    // cast, so 70000 for a 16-bit field is refused rather than wrapped to 4464.
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || value < low || value > high) {
        Fail(std::string(what) + " must be a number from " + std::to_string(low) + " to " +
             std::to_string(high) + ", not " + Quoted(word));
    }
    return static_cast<T>(value);
}

// A privilege: a name of the BBS's table, or (where numbers are allowed) a
// level number.
Priv Level(std::string_view word, bool numbers) {
    // Only a leading digit selects the number form; "-5" goes to the name lookup.
    if (numbers && !word.empty() && word[0] >= '0' && word[0] <= '9') {
        return Number<Priv>(word, 0, std::numeric_limits<Priv>::max(), "a privilege level");
    }
    constexpr Priv kNotAName = std::numeric_limits<Priv>::min();  // no name has this level
    // StrToPriv is given kNotAName as its fallback, so getting that value back means the word is
    // not in the table.
    const Priv level = StrToPriv(kNotAName, std::string(word).c_str());
    if (level == kNotAName) Fail("unknown privilege " + Quoted(word));
    return level;
}

// A DOS path on drive C:, the one drive the sample lives on.
std::string Path(std::string_view word) {
    try {
        // Called only for the exception it throws on a bad path; the result is dropped and the DOS
        // spelling is kept.
        testing::DriveCRel(word);
    } catch (const std::invalid_argument&) {
        Fail(Quoted(word) + " is not a path on drive C:");
    }
    return std::string(word);
}

std::string Directory(std::string_view word) {
    std::string dir = Path(word);
    if (dir.back() != '\\') Fail("directory " + Quoted(word) + " must end with a backslash");
    return dir;
}

Address ParseAddress(std::string_view word) {
    // zone:net/node, then .point when there is one
    const std::size_t colon = word.find(':');
    const std::size_t slash = word.find('/');
    if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon) {
        Fail("address " + Quoted(word) + " is not zone:net/node[.point]");
    }
    // The search starts at the slash, and a missing dot becomes the end of the word, so the node
    // then runs to the end. In "2:5020/1.7" the colon is at 1, the slash at 6 and the dot at 8,
    // which gives zone 2, net 5020, node 1 and point 7. A dot with nothing behind it is refused,
    // because Number does not take an empty word.
    const std::size_t dot = std::min(word.find('.', slash), word.size());
    constexpr std::uint16_t kMost = 65535;
    Address a{};
    a.zone = Number<std::uint16_t>(word.substr(0, colon), 0, kMost, "a zone");
    a.net = Number<std::uint16_t>(word.substr(colon + 1, slash - colon - 1), 0, kMost, "a net");
    a.node = Number<std::uint16_t>(word.substr(slash + 1, dot - slash - 1), 0, kMost, "a node");
    if (dot < word.size())
        a.point = Number<std::uint16_t>(word.substr(dot + 1), 0, kMost, "a point");
    return a;
}

// A file size in bytes, or in kilobytes with a "K" behind the number.
constexpr std::size_t kMostFileKbytes = 16384;

// "10K" gives 10240. Both forms have the same upper limit, 16384 * 1024 = 16777216 bytes, and a
// "K" without a number is refused by Number.
std::size_t FileSize(std::string_view word) {
    if (!word.empty() && (word.back() == 'K' || word.back() == 'k')) {
        word.remove_suffix(1);
        return Number<std::size_t>(word, 0, kMostFileKbytes, "a size in kilobytes") * 1024;
    }
    return Number<std::size_t>(word, 0, kMostFileKbytes * 1024, "a size in bytes");
}

// YYYY-MM-DD, noon UTC, so the day is the same in every time zone near it.
// The years are those of DOS file dates that also fit KAVRO's 32-bit times.
std::int64_t FileDate(std::string_view word) {
    using namespace std::chrono;
    // Length and dashes are checked first, because the cuts below take year, month and day from
    // fixed positions.
    if (word.size() != 10 || word[4] != '-' || word[7] != '-') {
        Fail("date " + Quoted(word) + " is not YYYY-MM-DD");
    }
    const year_month_day date{year{Number<int>(word.substr(0, 4), 1980, 2037, "a year")},
                              month{Number<unsigned>(word.substr(5, 2), 1, 12, "a month")},
                              day{Number<unsigned>(word.substr(8, 2), 1, 31, "a day")}};
    // The ranges above let day 31 through for every month; ok() is what refuses 2023-02-30.
    if (!date.ok()) Fail("there is no day " + Quoted(word));
    // sys_days counts from 1970-01-01, so the result is in Unix seconds: 1980-01-01 gives
    // 315532800 for midnight plus 43200 for noon, 315576000.
    return duration_cast<seconds>(sys_days{date}.time_since_epoch() + hours{12}).count();
}

// Calls a writer of the fixtures on a record, so a text that does not fit
// its field is found on its own line.
template <typename F>
void MustFit(F write) {
    // The writer runs only for its length check and its bytes are dropped. Only std::length_error
    // becomes a mistake in the description; other exceptions pass through.
    try {
        write();
    } catch (const std::length_error& e) {
        Fail(e.what());
    }
}

// Turns the lines into the SampleSystem it refers to: Statement once for each line in file order,
// then Finish once. Order matters, since "barricade", "bar" and "file" lines go to the latest area
// and an "alias" line needs its "aliases" line before it. The SampleSystem must outlive the
// parser.
class Parser {
  public:
    explicit Parser(SampleSystem& out) : out_(out) {}

    void Statement(std::string_view line) {
        // The bar must be the very first character; an indented one is read as a keyword and
        // refused as unknown.
        const bool textLine = !line.empty() && line[0] == '|';
        // Any other line closes the append text, even an empty line or a comment, so the "|" lines
        // must follow their "append" line without a gap. The reset comes before the handler runs,
        // which lets Append set the flag again.
        if (!textLine) inAppendText_ = false;
        if (textLine) return AppendTextLine(line.substr(1));

        Words words(line);
        const auto keyword = words.Next();
        // "#" makes a comment only as the start of the first word; further along the line it is
        // ordinary text.
        if (!keyword || (*keyword)[0] == '#') return;
        using Handler = void (Parser::*)(Words&);
        static constexpr std::pair<std::string_view, Handler> kStatements[] = {
            {"mailer", &Parser::Mailer},
            {"address", &Parser::AddressLine},
            {"match", &Parser::Match},
            {"limit", &Parser::Limit},
            {"onefile", &Parser::OneFile},
            {"aliases", &Parser::Aliases},
            {"alias", &Parser::Alias},
            {"password", &Parser::Password},
            {"append", &Parser::Append},
            {"config", &Parser::Config},
            {"set", &Parser::Set},
            {"area", &Parser::Area},
            {"barricade", &Parser::Barricade},
            {"bar", &Parser::Bar},
            {"file", &Parser::File},
        };
        // Keywords are compared exactly, so capitals do not match. A new statement needs a row in
        // the table and a handler that takes Words.
        for (const auto& [name, handler] : kStatements) {
            if (*keyword == name) return (this->*handler)(words);
        }
        Fail("unknown statement " + Quoted(*keyword));
    }

    // What the whole system needs, once every line is read.
    void Finish() {
        // These conditions cannot be judged line by line, because the statements they ask for may
        // come anywhere in the description.
        if (out_.mailerDir.empty()) Fail("no \"mailer\" line");
        if (out_.setup.addresses.empty()) Fail("no \"address\" line");
        if (out_.configPath.empty()) Fail("no \"config\" line");
        // barricades_[n] belongs to areas[n]. The text is made only now, when all "bar" lines of
        // an area have been collected; an area without a barricade path gets none.
        for (std::size_t n = 0; n < out_.areas.size(); ++n) {
            if (!out_.areas[n].barricadePath.empty()) {
                out_.areas[n].barricadeText = formats::BarricadeFileText(barricades_[n]);
            }
        }
    }

  private:
    void Mailer(Words& w) {
        // A path that was read is never empty, so an empty field means the line has not been seen
        // yet.
        if (!out_.mailerDir.empty()) Fail("a second \"mailer\" line");
        out_.mailerDir = Directory(w.Need("the mailer's directory"));
        w.End();
        out_.setup.systemDir = out_.mailerDir;
    }

    void AddressLine(Words& w) {
        out_.setup.addresses.push_back(ParseAddress(w.Need("an address")));
        w.End();
        // Builds the setup file from everything read so far, so the address that overfills the
        // table is refused on its own line.
        MustFit([this] { formats::SetupFdBytes(out_.setup); });
    }

    void Match(Words& w) {
        formats::SetupMatch m;
        m.zone = Number<std::uint16_t>(w.Need("a zone"), 0, 65535, "a zone");
        m.net = Number<std::uint16_t>(w.Need("a net"), 0, 65535, "a net");
        // The number is not compared with the addresses read so far, so "match" lines may stand
        // before the "address" lines.
        m.addressIndex =
            Number<std::uint16_t>(w.Need("an address number"), 0, 65535, "an address number");
        w.End();
        out_.setup.matching.push_back(m);
        MustFit([this] { formats::SetupFdBytes(out_.setup); });
    }

    void Limit(Words& w) {
        const std::string_view what = w.Need("files, kbytes or minutes");
        const std::string_view value = w.Need("a number");
        w.End();
        if (what == "files") {
            // The bounds are those of the field's type, one byte for files and two for the others.
            // A repeated limit replaces the earlier one.
            out_.setup.fileLimit = Number<std::uint8_t>(value, 0, 255, "a file limit");
        } else if (what == "kbytes") {
            out_.setup.kbyteLimit = Number<std::uint16_t>(value, 0, 65535, "a kilobyte limit");
        } else if (what == "minutes") {
            out_.setup.timeLimit = Number<std::uint16_t>(value, 0, 65535, "a time limit");
        } else {
            Fail("limit " + Quoted(what) + " is not files, kbytes or minutes");
        }
    }

    void OneFile(Words& w) {
        w.End();
        // Sets its own bit and keeps the others, so repeating the line changes nothing.
        out_.setup.matchFlags |= formats::kSetupOneFilePerName;
    }

    // "plain" names the list of calls without a session password, "secure"
    // the one of password-protected sessions.
    bool SecureList(std::string_view word) {
        if (word == "plain") return false;
        if (word == "secure") return true;
        Fail("alias list " + Quoted(word) + " is not plain or secure");
    }

    void Aliases(Words& w) {
        const bool secure = SecureList(w.Need("plain or secure"));
        const std::string path = Path(w.Need("the alias list's path"));
        w.End();
        (secure ? out_.setup.securedAliasPath : out_.setup.aliasPath) = path;
        // A second line for the same list replaces its path, while the aliases already collected
        // stay in the list.
        MustFit([this] { formats::SetupFdBytes(out_.setup); });
    }

    void Alias(Words& w) {
        const bool secure = SecureList(w.Need("plain or secure"));
        AliasEntry entry;
        entry.name = std::string(w.Need("the alias name"));
        entry.path = Path(w.Need("the file's path"));
        w.End();
        // An alias needs a list file to go into, so the "aliases" line must come first. Each list
        // is checked by itself: a "secure" path does not allow a "plain" alias.
        if ((secure ? out_.setup.securedAliasPath : out_.setup.aliasPath).empty()) {
            Fail(std::string("no \"aliases ") + (secure ? "secure" : "plain") +
                 "\" line names the list");
        }
        (secure ? out_.secureAliases : out_.plainAliases).push_back(entry);
    }

    void Password(Words& w) {
        formats::SecurityRecord record;
        record.name = std::string(w.Need("a file name"));
        record.password = std::string(w.Need("a password"));
        // The third word is optional; without it the record keeps its default and is in force.
        if (const auto flag = w.Next()) {
            if (*flag != "off") Fail("expected \"off\", not " + Quoted(*flag));
            record.inForce = 0;
        }
        w.End();
        MustFit([&record] { formats::RequestFdRecord(record); });
        out_.passwords.push_back(record);
    }

    void Append(Words& w) {
        if (!out_.setup.badReqPath.empty()) Fail("a second \"append\" line");
        out_.setup.badReqPath = Path(w.Need("the append file's path"));
        w.End();
        MustFit([this] { formats::SetupFdBytes(out_.setup); });
        // Opens the append text for the lines that follow; Statement closes it at the first line
        // without a bar.
        inAppendText_ = true;
    }

    // "| text": a line of the append file; one blank behind the bar belongs
    // to the bar, so "|" alone is an empty line.
    void AppendTextLine(std::string_view text) {
        if (!inAppendText_) Fail("a \"|\" line belongs right behind an \"append\" line");
        // Only one blank is dropped, so "|  x" gives " x" and deeper indentation survives.
        if (!text.empty() && text[0] == ' ') text.remove_prefix(1);
        while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        // Lines end in CR LF whatever the description uses; the CR of a CR LF description was
        // removed above, so it is not doubled.
        out_.appendText += std::string(text) + "\r\n";
    }

    void Config(Words& w) {
        if (!out_.configPath.empty()) Fail("a second \"config\" line");
        out_.configPath = Path(w.Need("the configuration file's path"));
        w.End();
    }

    void Set(Words& w) {
        const std::string_view keyword = w.Need("a configuration keyword");
        formats::ConfigFileFields& c = out_.config;
        if (keyword == "log") {
            c.log = Path(w.Need("the log's path"));
        } else if (keyword == "badfreq") {
            const auto path = w.Next();
            // Without a path the field is set to an empty string, not left untouched.
            c.badfreq = path ? Path(*path) : std::string();
        } else if (keyword == "describe") {
            c.describe = true;
        } else if (keyword == "barricade") {
            c.barricade = true;
        } else if (keyword == "priv" || keyword == "secpriv") {
            const std::string_view level = w.Need("a privilege level");
            // Checks the word only; the configuration gets it as typed, name or number.
            Level(level, true);
            (keyword == "priv" ? c.priv : c.secpriv) = std::string(level);
        } else {
            Fail("configuration keyword " + Quoted(keyword) +
                 " is not log, badfreq, describe, barricade, priv or secpriv");
        }
        w.End();
    }

    void Area(Words& w) {
        BbsArea area;
        area.dir = Directory(w.Need("the area's directory"));
        area.priv = Level(w.Need("the area's privilege"), true);
        w.End();
        // Only the directory is known here, so the other texts are empty; a barricade path is
        // checked on its own line.
        MustFit([&area] { formats::AreaRecordBytes({area.dir, "", "", area.priv}); });
        out_.areas.push_back(area);
        // Must go with the push_back above: Finish and Bar pair the two lists by position.
        barricades_.emplace_back();
    }

    // The reference points into out_.areas and holds only until the next area is added, so
    // handlers use it within one statement.
    BbsArea& CurrentArea(const char* statement) {
        if (out_.areas.empty()) Fail(std::string("\"") + statement + "\" before any \"area\" line");
        return out_.areas.back();
    }

    void Barricade(Words& w) {
        BbsArea& area = CurrentArea("barricade");
        if (!area.barricadePath.empty()) Fail("a second \"barricade\" line for this area");
        area.barricadePath = Path(w.Need("the barricade file's path"));
        w.End();
        // The privilege is 0 here because this record serves only to check the lengths of the
        // texts.
        MustFit([&area] { formats::AreaRecordBytes({area.dir, area.barricadePath, "", 0}); });
    }

    // The barricade file reads no numbers (they would give SYSOP), so only
    // the table's names are taken.
    void Bar(Words& w) {
        if (CurrentArea("bar").barricadePath.empty())
            Fail("\"bar\" before this area's \"barricade\"");
        BarricadeEntry entry;
        entry.name = std::string(w.Need("a password or !operator name"));
        entry.priv = std::string(w.Need("a privilege name"));
        w.End();
        // With numbers switched off, "10" is looked up as a name like any other word. The level is
        // dropped, since the file takes the name itself.
        Level(entry.priv, false);
        barricades_.back().push_back(entry);
    }

    void File(Words& w) {
        BbsArea& area = CurrentArea("file");
        BbsFile file;
        file.name = std::string(w.Need("a file name"));
        const std::string_view size = w.Need("a size, or - for a file not on disk");
        // With "-" the size keeps its default and the file is marked as not on disk; its date is
        // still required.
        if (size == "-") {
            file.onDisk = false;
        } else {
            file.size = FileSize(size);
        }
        file.mtime = FileDate(w.Need("a date"));
        // The description is everything behind the date with its inner blanks, which is why this
        // handler has no End. Without any text the field keeps its default.
        if (const std::string_view text = w.Rest(); !text.empty()) file.description = text;
        // Only the name is tested against its field, so the numbers are 0.
        MustFit([&file] { formats::IndexRecordBytes({file.name, 0, 0}); });
        area.files.push_back(file);
    }

    SampleSystem& out_;
    bool inAppendText_ = false;
    std::vector<std::vector<BarricadeEntry>> barricades_;  // one list per area
};

}  // namespace

bool ParseSampleDescription(std::string_view text, SampleSystem& out, std::string& error) {
    // Whatever out held before is discarded. After a failure it keeps what was read up to the
    // mistake, so callers should use it only when the result is true.
    out = SampleSystem{};
    Parser parser(out);
    std::size_t number = 0;
    try {
        while (!text.empty()) {
            const std::size_t end = std::min(text.find('\n'), text.size());
            ++number;
            parser.Statement(text.substr(0, end));
            // Drops the line and its LF. The last line may have no LF, where end + 1 would go past
            // the text: for "a\nb" the steps drop 2 characters, then 1.
            text.remove_prefix(std::min(end + 1, text.size()));
        }
        // 0 marks mistakes that belong to no single line, so those from Finish are reported
        // without a line number.
        number = 0;
        parser.Finish();
        return true;
    } catch (const DescriptionError& e) {
        error = number == 0 ? e.what() : "line " + std::to_string(number) + ": " + e.what();
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    return false;
}

}  // namespace kavro::sample
