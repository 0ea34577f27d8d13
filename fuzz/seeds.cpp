// Writes the seed inputs of every fuzz target with the project's own
// fixture writers: fuzz_seeds <dir> fills <dir>/<target>/ (the committed
// seeds in fuzz/corpus/ were written this way). Each seed is a small valid
// system or file, so that fuzzing starts past the first checks.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bbs_file_writers.h"
#include "config_file_writer.h"
#include "formats/areas_file.h"
#include "formats/catalogue.h"
#include "request_fd_writer.h"
#include "request_list_writer.h"
#include "setup_fd_writer.h"
#include "targets/support.h"

namespace kavro::fuzz {
namespace {

namespace fs = std::filesystem;
using formats::AliasEntry;
using formats::RequestEntry;

// Joins the files of a multi-part input.
std::string Parts(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The separator goes before each part except the first, so an empty part keeps its place:
        // "a", "" and "c" give a, two separators, c. The targets pick files by position, and a
        // part left out would shift those behind it.
        if (i > 0) out += kFileSeparator;
        out += parts[i];
    }
    return out;
}

std::string Lines(const std::vector<std::string>& lines) {
    return formats::JoinLines(lines, formats::LineEnd::Lf);
}

using Seeds = std::map<std::string, std::vector<std::string>>;

std::string RequestList() {
    // The second field is left out, set to nullopt, empty or filled, and the number after it comes
    // with either sign, so the seed holds these forms side by side.
    return formats::RequestListText({{"README.TXT"},
                                     {"*.ZIP", "Secret"},
                                     {"NEWS.TXT", std::nullopt, 755000000},
                                     {"OLD*.*", "", -755000000},
                                     {"A?C.*"}});
}

std::string AliasList() {
    return formats::AliasListText({{"README.TXT", "C:\\APPEND.TXT"},
                                   {"FILES", "C:\\KAVRO.CFG"},
                                   {"NODELIST.ZIP", "C:\\MAX\\NODELIST.ZIP"}}) +
           "; a comment\r\nLONELY\r\n";
}

std::string Index() {
    // NEWS.TXT, of area 0, stands after the entries of area 1, so the areas are not in one run
    // each. The last numbers in area 0 (0, 1, 2) line up with the three descriptions in
    // Catalogue().
    return formats::IndexFileBytes({{"README.TXT", 0, 0},
                                    {"APPEND.TXT", 0, 1},
                                    {"TOOLS.ZIP", 1, 0},
                                    {"ABC.ZIP", 1, 1},
                                    {"NEWS.TXT", 0, 2}});
}

// Two areas on C:\ with the catalogue C:\FILES.DAT / .DMP and the barricade
// file C:\BAR.LST, the second area more privileged.
std::string Areas(std::uint16_t recordSize = formats::kAreaRecordBytes) {
    return formats::AreasFileBytes(
        {{"C:\\", "C:\\BAR.LST", "C:\\FILES.BBS", 2}, {"c:\\", "C:\\BAR.LST", "", 5}}, recordSize);
}

formats::CatalogueBytes Catalogue() {
    return formats::CatalogueFiles({"Read this first", std::nullopt, "Latest news"});
}

std::string Barricade() {
    // SECRET and Remote Sysop recur as password and operator name in the lookups of the barricade
    // and areas targets, so these entries can match. The tail adds a comment, a word with no level
    // and a word followed only by a comment.
    return formats::BarricadeFileText({{"SECRET", "sysop"},
                                       {"!Remote Sysop", "Favored"},
                                       {"%comment", "x"},
                                       {"OPEN", "42"}}) +
           "; note\r\nLONE\r\nPASS ;x\r\n";
}

std::string Security() {
    return formats::RequestFdFile({{"A.ZIP", "SECRET", 1},
                                   {"ab.zip", "secret", 1},
                                   {"README.TXT", "", 1},
                                   {"PASS.DOC", "PASS_WORD", 0},
                                   {"\\MAX\\", "OTHER", 1}});
}

std::string AppendText() {
    // The long run of x ends in a bare line feed, unlike the CR LF lines before it, and text
    // follows the 0x1a, the DOS end-of-file mark. The space after \x1a is needed: a hex escape
    // takes every hex digit that follows, so the "af" of "after" would join it.
    return "Files are listed in ALLFILES.TXT.\r\nRequest it by that name.\r\n" +
           std::string(600, 'x') + "\n\x1a after the end";
}

formats::SetupFd Setup() {
    // Built afresh on each call, so callers can change their copy without touching other seeds.
    formats::SetupFd s;
    s.aliasPath = "C:\\ALIASES.LST";
    s.securedAliasPath = "C:\\ALIASES.LST";
    s.badReqPath = "C:\\APPEND.TXT";
    s.matchFlags = 0;
    s.systemDir = "C:\\";
    s.addresses = {{2, 250, 10, 0}, {1, 100, 5, 2}, {2, 250, 10, 7}};
    s.matching = {{2, 0, 1}, {1, 0, 1}, {2, 250, 2}};
    return s;
}

void OptionSeeds(Seeds& seeds) {
    // One argument a line. The first seed gives options and values as separate arguments, the
    // second joins them and uses slashes and lower case, and the third holds odd forms such as a
    // bare "-" and "/".
    seeds["options"] = {
        Lines({"-R", "C:\\FD\\WORK\\KAVRO.REQ", "-T", "C:\\FD\\WORK\\KAVRO.RSP", "-A", "2:250/1.0",
               "-B", "9600", "-X", "U", "-O", "Remote Sysop", "-C", "C:\\KAVRO\\KAVRO.CFG", "-L",
               "C:\\KAVRO\\KAVRO.LOG"}),
        Lines({"/a2:250/1.5", "/b38400", "/xS", "/oJoe_Sysop", "/lC:\\LOG", "--", "-r"}),
        Lines({"ab:", "-a", "-bc", "-Xi", "-", "/", "-a"}),
    };
}

void FileSeeds(Seeds& seeds) {
    formats::ConfigFileFields full;
    full.index = "C:\\MAX\\MAXFILES.IDX";
    full.areas = "C:\\MAX\\AREA.DAT";
    full.log = "C:\\KAVRO\\KAVRO.LOG";
    full.badfreq = "C:\\KAVRO\\BADREQ.TXT";
    full.describe = true;
    full.barricade = true;
    full.secpriv = "Sysop";
    full.priv = "7";
    full.extraLines = {"index ; x",  "describe;note", "\tPRIV\tTWIT\f",
                       "priv 70000", "badfreq",       std::string(200, 'a') + " log"};
    formats::ConfigFileFields bare;
    bare.badfreq = "";
    bare.priv = "-2";
    seeds["config"] = {formats::ConfigFileText(full), formats::ConfigFileText(bare)};

    // The variant without addresses and matching entries; WholeRunSeeds makes the same three
    // changes for its small setup.
    formats::SetupFd shortSetup = Setup();
    shortSetup.addresses.clear();
    shortSetup.matching.clear();
    shortSetup.length = 1279;
    formats::SetupFd limits = Setup();
    limits.matchFlags = 0xFF;
    limits.fileLimit = 2;
    limits.timeLimit = 10;
    limits.kbyteLimit = 100;
    limits.systemDir = std::string(70, 'D');
    seeds["setup"] = {formats::SetupFdBytes(Setup()), formats::SetupFdBytes(shortSetup),
                      formats::SetupFdBytes(limits)};

    // The second list is written by hand for forms at the edge: a 300-character name, a "!" with
    // nothing after it, and a number too large for 32 bits.
    seeds["requests"] = {RequestList(),
                         Lines({"FILE.ZIP !pw +123", "; comment", "  X -", std::string(300, 'N'),
                                "Y !", "Z +99999999999 !late"})};
    // With two parts the target takes the first as its requests; without a separator it falls back
    // to fixed patterns. One seed of each kind reaches both branches.
    seeds["aliases"] = {Parts({RequestList(), AliasList()}), AliasList()};
    seeds["index"] = {Parts({RequestList(), Index()}), Index()};

    const formats::CatalogueBytes cat = Catalogue();
    // The order is that of the target's PartAt calls: index, areas, FILES.DAT, FILES.DMP,
    // barricade. Parts missing at the end are missing files, so the second seed has neither
    // FILES.DMP nor a barricade file, and the third has only an areas file cut to at most 1000
    // bytes.
    seeds["areas"] = {Parts({Index(), Areas(), cat.dat, cat.dmp, Barricade()}),
                      Parts({Index(), Areas(900), cat.dat}),
                      Parts({Index(), Areas().substr(0, 1000)})};
    // The target splits the first part at the line feed into operator name and password, and
    // Barricade() has an entry for each.
    seeds["barricade"] = {Parts({"Remote Sysop\nSECRET", Barricade()}), Barricade()};
    seeds["security"] = {Security(), Security().substr(0, 100)};
    seeds["append"] = {Parts({"Remote_Sysop", AppendText()}), AppendText(), ""};
    // The lengths are given because a plain literal would end at its first NUL. They count that
    // NUL: "*.ZIP" is 5, the NUL 1 and "FILE.ZIP" 8, which makes 14. A changed pattern needs a new
    // count.
    seeds["patmat"] = {std::string("*.ZIP\0FILE.ZIP", 14), std::string("A*B?\0AXXBBC", 11),
                       std::string("**\0AB*", 6), std::string("?*\0", 3), "*?*?X"};

    // A log of kavro-srif's as the system's gzip -9n leaves it, and one
    // stored block made by hand.
    const std::string log =
        "\n----------  Tue 05 Jan 27, KAVRO-SRIF V1.00.0;\n"
        "  10:00:00  Requester: 2:5020/1.0\n"
        "  10:00:01  C:\\A.ZIP - Okay.\n"
        "  10:00:01  C:\\A.ZIP - Okay.\n";
    // Both seeds are fixed bytes, so editing the log text above does not change them. The lengths
    // keep the zero bytes, and "abc" is a literal of its own because \xff would otherwise take its
    // letters as further hex digits.
    seeds["gzip"] = {
        std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xe3\xd2\x85\x03\x05\x85\x90\xd2\x54"
                    "\x05\x03\x53\x05\xaf\xc4\x3c\x05\x23\x73\x1d\x05\x6f\xc7\xb0\x20\x7f\xdd\xe0"
                    "\x20\x4f\x37\x85\x30\x43\x3d\x03\x03\x3d\x03\x6b\x2e\x05\x05\x43\x03\x2b\x03"
                    "\x10\x52\x50\x08\x4a\x2d\x2c\x4d\x2d\x2e\x49\x2d\xb2\x52\x30\xb2\x32\x35\x30"
                    "\x32\xd0\x07\xaa\x42\xa8\x30\x54\x50\x70\xb6\x8a\x71\xd4\x8b\xf2\x0c\x50\xd0"
                    "\x55\xf0\xcf\x4e\xac\xd4\xc3\x2f\x09\x00\xe8\x4a\x39\xda\x8c\x00\x00\x00",
                    113),
        std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03\x01\x03\0\xfc\xff"
                    "abc"
                    "\xc2\x41\x24\x35"
                    "\x03\0\0\0",
                    26)};
    // The second log has CR LF line ends, passes midnight between two lines, and has a file name
    // that contains " - ", the same text that comes before the result.
    seeds["stats_log"] = {
        log + "  10:00:01  Summary: 2:5020/1.0 protected, 1 files, 2 KB, 1 refused, Ann <b>\n",
        "\r\n----------  Wed 15 Dec 93, KAVRO V1.00.0;\r\n  23:59:59  Requester: 2:250/1.0\r\n"
        "  00:00:01  NOPE.TXT - No file(s).\r\n  00:00:01  C:\\X - Y.ZIP - Okay.\r\n"};
}

// Whole systems: every file on C:\ under the names the target gives them.
void WholeRunSeeds(Seeds& seeds) {
    formats::ConfigFileFields cfg;
    cfg.index = "C:\\MAXFILES.IDX";
    cfg.areas = "C:\\AREA.DAT";
    cfg.describe = true;
    cfg.barricade = true;
    cfg.priv = "Normal";
    cfg.secpriv = "Sysop";
    const std::string options = "-A\n2:250/1.3\n-B\n2400\n-X\nS\n-O\nRemote_Sysop";
    const formats::CatalogueBytes cat = Catalogue();

    formats::SetupFd setup = Setup();
    setup.fileLimit = 3;
    setup.kbyteLimit = 50;
    setup.timeLimit = 20;

    // A seed carries no file names, so the position alone says which file a part is. The extra
    // request FILES is a name in AliasList().
    const std::vector<std::string> files = {
        formats::ConfigFileText(cfg),
        formats::SetupFdBytes(setup),
        RequestList() + "APPEND.TXT\r\nKAVRO.CFG !x\r\nFILES\r\n*\r\n",
        AliasList(),
        Index(),
        Areas(),
        cat.dat,
        cat.dmp,
        Barricade(),
        Security(),
        AppendText(),
    };
    // The options come first, so each file sits one place further on than in the list above:
    // configuration 1, setup 2, requests 3, up to the append file at 11.
    std::vector<std::string> all = {options};
    all.insert(all.end(), files.begin(), files.end());

    formats::SetupFd small = Setup();
    small.addresses.clear();
    small.matching.clear();
    small.length = 1279;
    std::vector<std::string> plain = all;
    plain[0] = "-A\n1:100/5\n-B\n300\n-X\nU";
    plain[2] = formats::SetupFdBytes(small);
    // Keeps places 0 to 6, options to areas file, and drops the last five of twelve. A file added
    // before the areas file changes this count.
    plain.resize(7);  // no catalogue, barricade, security or append file

    seeds["whole_run"] = {Parts(all), Parts(plain)};
}

}  // namespace
}  // namespace kavro::fuzz

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds <corpus folder>\n";
        return 2;
    }
    namespace fs = std::filesystem;
    // The keys become folder names and must equal the target names, since the replay test looks in
    // corpus/<target>/ and fails for a target without seeds.
    kavro::fuzz::Seeds seeds;
    kavro::fuzz::OptionSeeds(seeds);
    kavro::fuzz::FileSeeds(seeds);
    kavro::fuzz::WholeRunSeeds(seeds);
    for (const auto& [target, inputs] : seeds) {
        const fs::path dir = fs::path(argv[1]) / target;
        fs::create_directories(dir);
        // Files are numbered from 1 by place in the list, so a seed put in the middle renames
        // those after it. Files left from a longer list are not removed.
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            // Binary mode keeps line ends and control bytes as built on systems that translate
            // text files.
            std::ofstream out(dir / ("seed-" + std::to_string(i + 1)), std::ios::binary);
            out.write(inputs[i].data(), static_cast<std::streamsize>(inputs[i].size()));
            // Also catches a failed open, as writing to a stream that did not open leaves it in
            // its failed state.
            if (!out) {
                std::cerr << "fuzz_seeds: cannot write " << (dir / target).string() << "\n";
                return 1;
            }
        }
    }
    return 0;
}
