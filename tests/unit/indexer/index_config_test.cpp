// kavro-index's reading of KAVRO's configuration file: the file areas and
// the table of configurations it refuses, each named by file and line.
#include "indexer/index_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_injection.h"
#include "harness.h"

namespace kavro::indexer {
namespace {

using testing::TempDir;

// What one load gave: the result LoadIndexConfig returned, the settings it filled in and its
// findings as text, kept together so that a test can print the errors when the result is not the
// one it wants.
struct Loaded {
    bool ok;
    IndexConfig cfg;
    std::vector<std::string> errors;
};

// The findings as kavro-index prints them.
std::vector<std::string> Texts(const std::vector<ConfigFinding>& faults) {
    // The findings keep their order, so errors[0] is the first one the loader reported.
    std::vector<std::string> texts;
    for (const ConfigFinding& f : faults) texts.push_back(f.Text());
    return texts;
}

// Writes the text as KAVRO.CFG in the test's folder and loads it. Settings and findings start
// empty on each call, so a second Load in the same folder carries nothing over from the first.
Loaded Load(const TempDir& dir, const std::string& text) {
    dir.Write("KAVRO.CFG", text);
    Loaded out{};
    std::vector<ConfigFinding> faults;
    out.ok = LoadIndexConfig(dir.Path("KAVRO.CFG"), out.cfg, faults);
    out.errors = Texts(faults);
    return out;
}

const char* const kHead =
    "index /bbs/maxfiles.idx\r\n"
    "areas /bbs/area.dat\r\n"
    "catalogues /bbs/Catalogues\r\n";

TEST(IndexConfig, ReadsAreasAndPathsBesideKavrosOwnKeywords) {
    TempDir dir;
    const Loaded l =
        Load(dir, std::string("; a sysop's configuration\r\n") + kHead +
                      "log /bbs/kavro.log\r\ndescribe\r\npriv NORMAL\r\n"
                      "FileArea 7 /srv/Files/Games normal\r\n"
                      "filearea 0 /srv/Files/Misc 0 /bbs/misc.bar\r\n"
                      "filearea 00012 C:\\FILES\\SYSOP\\ sysop C:\\BAR\\S.BAR extra words\r\n"
                      "index /other.idx\r\n");
    ASSERT_TRUE(l.ok) << (l.errors.empty() ? "" : l.errors[0]);
    // The later "index /other.idx" does not replace this: the first index line counts.
    EXPECT_EQ(l.cfg.indexPath, "/bbs/maxfiles.idx");  // case kept; KAVRO upper-cases it
    EXPECT_EQ(l.cfg.areasPath, "/bbs/area.dat");
    EXPECT_EQ(l.cfg.catalogues, "/bbs/Catalogues");  // case kept
    // The file gives the areas as 7, 0 and 12; they come out as 0, 7 and 12.
    ASSERT_EQ(l.cfg.areas.size(), 3u);               // by number
    EXPECT_EQ(l.cfg.areas[0].number, 0);
    EXPECT_EQ(l.cfg.areas[0].dir, "/srv/Files/Misc");
    EXPECT_EQ(l.cfg.areas[0].priv, 0);
    EXPECT_EQ(l.cfg.areas[0].barricade, "/bbs/misc.bar");
    // Counted over the whole file, other keywords included: one comment, three head lines, log,
    // describe, priv and area 7 make eight lines before this one.
    EXPECT_EQ(l.cfg.areas[0].line, 9);
    EXPECT_EQ(l.cfg.areas[1].number, 7);
    // The word "normal" in small letters gives level 2, so privilege words match in any case.
    EXPECT_EQ(l.cfg.areas[1].priv, 2);
    // "00012" is read as decimal; leading zeros do not make it octal, which would give 10.
    EXPECT_EQ(l.cfg.areas[2].number, 12);
    EXPECT_EQ(l.cfg.areas[2].dir, "C:\\FILES\\SYSOP\\");
    EXPECT_EQ(l.cfg.areas[2].priv, 10);
    // The barricade file is the fourth word after the keyword's line begins to be split at blanks;
    // "extra words" behind it are ignored.
    EXPECT_EQ(l.cfg.areas[2].barricade, "C:\\BAR\\S.BAR");
}

// One refused configuration. The message starts with ":LINE: " when a line is at fault and with ":
// " when the fault is something the whole file lacks.
struct Bad {
    const char* what;
    std::string text;
    std::string message;  // the whole message, after the configuration path
};

TEST(IndexConfig, BadConfigurationsNameFileAndLine) {
    // A good area line for the cases whose fault lies elsewhere; without it they would also be
    // told that there is no "filearea" line.
    const std::string area0 = "filearea 0 /srv/a NORMAL\r\n";
    // Each text holds a single fault. The barricade path is 81 characters, one too many, while its
    // line has only 101 and so stays under the limit of 127; the line that is too long has 149.
    const Bad cases[] = {
        {"unknown privilege word", std::string(kHead) + "filearea 1 /srv/a NORMALL\r\n",
         ":4: unknown privilege word \"NORMALL\""},
        {"a signed level is a word, as for priv", std::string(kHead) + "filearea 1 /srv/a -2\r\n",
         ":4: unknown privilege word \"-2\""},
        {"duplicate area number", std::string(kHead) + area0 + "; x\r\nfilearea 000 /srv/b 2\r\n",
         ":6: area 0 is already defined on line 4"},
        {"area number beyond 65534", std::string(kHead) + "filearea 65535 /srv/a 2\r\n",
         ":4: area number 65535 is beyond 65534"},
        {"huge area number", std::string(kHead) + "filearea 99999999999999999999 /srv/a 2\r\n",
         ":4: area number 99999999999999999999 is beyond 65534"},
        {"area number not a number", std::string(kHead) + "filearea A1 /srv/a 2\r\n",
         ":4: area number \"A1\" is not a number"},
        {"too few words", std::string(kHead) + "filearea 1 /srv/a\r\n",
         ":4: filearea needs NUMBER DIRECTORY LEVEL [BARRICADE-FILE]"},
        {"catalogues without a folder", std::string(kHead) + "catalogues\r\n" + area0,
         ":4: catalogues needs a folder"},
        {"filearea line KAVRO would cut",
         std::string(kHead) + "filearea 1 /" + std::string(130, 'x') + " NORMAL\r\n",
         ":4: line longer than 127 characters"},
        {"barricade path beyond its room",
         std::string(kHead) + "filearea 1 /srv/a 2 /" + std::string(80, 'b') + "\r\n",
         ":4: barricade file path longer than 80 characters"},
        {"relative directory", std::string(kHead) + "filearea 1 files/a NORMAL\r\n",
         ":4: directory files/a is relative: give it from the root or a drive"},
        {"relative barricade file", std::string(kHead) + "filearea 1 C:FILES 2 a.bar\r\n",
         ":4: barricade file a.bar is relative: give it from the root or a drive"},
        {"relative index", "index maxfiles.idx\r\nareas /a\r\ncatalogues /c\r\n" + area0,
         ":1: index maxfiles.idx is relative: give it from the root or a drive"},
        {"no index line", "areas /a\r\ncatalogues /c\r\n" + area0, ": no \"index\" line"},
        {"no areas line", "index /i\r\ncatalogues /c\r\n" + area0, ": no \"areas\" line"},
        {"no catalogues line", "index /i\r\nareas /a\r\n" + area0, ": no \"catalogues\" line"},
        {"no file area", std::string(kHead), ": no \"filearea\" line"},
        // A level must fit the privilege field: "priv" would keep the low
        // 16 bits and open a SYSOP area to every caller.
        {"level 65535 wraps to -1", std::string(kHead) + "filearea 1 /srv/a 65535\r\n",
         ":4: level 65535 is beyond 32767"},
        {"level 32768 wraps to -32768", std::string(kHead) + "filearea 1 /srv/a 32768\r\n",
         ":4: level 32768 is beyond 32767"},
        {"level 40000", std::string(kHead) + "filearea 1 /srv/a 40000\r\n",
         ":4: level 40000 is beyond 32767"},
        {"level 99999999999", std::string(kHead) + "filearea 1 /srv/a 99999999999\r\n",
         ":4: level 99999999999 is beyond 32767"},
        {"level with a tail", std::string(kHead) + "filearea 1 /srv/a 10x\r\n",
         ":4: level \"10x\" is neither a number nor a privilege word"},
        {"a comment where the level goes", std::string(kHead) + "filearea 1 /srv/a ;10\r\n",
         ":4: filearea needs NUMBER DIRECTORY LEVEL [BARRICADE-FILE]"},
        {"filelist without a file", std::string(kHead) + area0 + "filelist ; none\r\n",
         ":5: filelist needs a file"},
        {"relative long names list", std::string(kHead) + area0 + "longnames long.lst\r\n",
         ":5: longnames long.lst is relative: give it from the root or a drive"},
    };
    for (const Bad& c : cases) {
        TempDir dir;
        const Loaded l = Load(dir, c.text);
        EXPECT_FALSE(l.ok) << c.what;
        // Exactly one error: a refused filearea line must not also be reported as a missing one.
        ASSERT_EQ(l.errors.size(), 1u) << c.what << ": " << l.errors.back();
        // The whole message is compared, so a changed wording or line number fails here.
        EXPECT_EQ(l.errors[0], dir.Path("KAVRO.CFG") + c.message) << c.what;
    }
}

// The highest level a number may give, with leading zeros; a word starting
// with ";" ends a line's words, so a trailing comment is no barricade file.
TEST(IndexConfig, LevelsAndTrailingComments) {
    TempDir dir;
    // Comments follow a level, a barricade file and a path, after a blank or a tab. The repeated
    // lines show two rules: the first filelist wins, but the last valid priv does.
    const Loaded l = Load(dir, std::string(kHead) +
                                   "filearea 1 /srv/a 0032767 ; the sysop's own\r\n"
                                   "filearea 2 /srv/b TWIT\t;no barricade\r\n"
                                   "filearea 3 /srv/c 0 /bbs/c.bar ; barricaded\r\n"
                                   "filelist /bbs/Files.txt ; for callers\r\n"
                                   "longnames /bbs/LongNames.lst\r\n"
                                   "filelist /bbs/other.txt\r\n"
                                   "priv WORTHY ; the last one counts\r\n"
                                   "priv 5\r\npriv NOSUCHWORD\r\nbarricade\r\n");
    ASSERT_TRUE(l.ok) << (l.errors.empty() ? "" : l.errors[0]);
    ASSERT_EQ(l.cfg.areas.size(), 3u);
    EXPECT_EQ(l.cfg.areas[0].priv, 32767);
    EXPECT_EQ(l.cfg.areas[0].barricade, "");
    // A negative level can be given only as a word: TWIT is -2, while "-2" itself is refused.
    EXPECT_EQ(l.cfg.areas[1].priv, -2);
    EXPECT_EQ(l.cfg.areas[1].barricade, "");
    EXPECT_EQ(l.cfg.areas[2].barricade, "/bbs/c.bar");
    EXPECT_EQ(l.cfg.fileList, "/bbs/Files.txt");  // the first line counts, case kept
    EXPECT_EQ(l.cfg.longNames, "/bbs/LongNames.lst");
    // WORTHY is replaced by 5, and NOSUCHWORD then leaves the 5 in place.
    EXPECT_EQ(l.cfg.priv, 5);  // as KAVRO reads it: an unknown word changes nothing
    EXPECT_TRUE(l.cfg.barricade);

    // The optional lines left out: the two list files test as not given, the level is 0 and the
    // switch is off.
    const Loaded bare = Load(dir, std::string(kHead) + "filearea 1 /srv/a 0\r\n");
    ASSERT_TRUE(bare.ok);
    EXPECT_FALSE(bare.cfg.fileList);
    EXPECT_FALSE(bare.cfg.longNames);
    EXPECT_EQ(bare.cfg.priv, 0);
    EXPECT_FALSE(bare.cfg.barricade);
}

TEST(IndexConfig, MissingFileIsAnError) {
    TempDir dir;
    IndexConfig cfg;
    std::vector<ConfigFinding> faults;
    EXPECT_FALSE(LoadIndexConfig(dir.Path("NONE.CFG"), cfg, faults));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].file, dir.Path("NONE.CFG"));
    // Lines count from 1, so 0 says that the finding belongs to no line.
    EXPECT_EQ(faults[0].line, 0);
    EXPECT_EQ(faults[0].what, "cannot open the configuration file");
    EXPECT_EQ(faults[0].why, "No such file or directory");
}

// The barricade switch and the areas' levels come from the file: a file
// base must not be built from part of it.
TEST(IndexConfig, AFileNotReadWholeIsAnError) {
    TempDir dir;
    // The head takes 74 bytes and the comment line runs to byte 377, so the switch and the area
    // come only after it. A loader that accepted just the beginning would lose both.
    dir.Write("KAVRO.CFG", std::string(kHead) + "; " + std::string(300, '-') +
                               "\nbarricade\nfilearea 1 /bbs/one 0\n");
    IndexConfig cfg;
    std::vector<ConfigFinding> faults;
    InjectFault({"KAVRO.CFG", 200});
    const bool read = LoadIndexConfig(dir.Path("KAVRO.CFG"), cfg, faults);
    // Cleared before any check, so that a failing assertion cannot leave the fault set for later
    // reads.
    ClearFault();
    std::vector<std::string> errors = Texts(faults);
    EXPECT_FALSE(read);
    // Only the failed read is reported, with no complaint about lines that were not reached.
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    // rfind with position 0 looks only at the start, so this checks the prefix and leaves the
    // system's reason after it open.
    EXPECT_EQ(
        errors[0].rfind(dir.Path("KAVRO.CFG") + ": cannot read the configuration file whole: ", 0),
        0u)
        << errors[0];

    faults.clear();
    // The same untouched file now loads, which shows that the injected fault alone caused the
    // refusal.
    EXPECT_TRUE(LoadIndexConfig(dir.Path("KAVRO.CFG"), cfg, faults))
        << ::testing::PrintToString(Texts(faults));
    EXPECT_TRUE(cfg.barricade);
}

}  // namespace
}  // namespace kavro::indexer
