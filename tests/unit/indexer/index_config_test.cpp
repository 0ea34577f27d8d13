// kavro-index's reading of KAVRO's configuration file: the file areas and
// the table of configurations it refuses, each named by file and line.
#include "indexer/index_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace kavro::indexer {
namespace {

using testing::TempDir;

struct Loaded {
    bool ok;
    IndexConfig cfg;
    std::vector<std::string> errors;
};

Loaded Load(const TempDir& dir, const std::string& text) {
    dir.Write("KAVRO.CFG", text);
    Loaded out{};
    out.ok = LoadIndexConfig(dir.Path("KAVRO.CFG"), out.cfg, out.errors);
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
    EXPECT_EQ(l.cfg.indexPath, "/BBS/MAXFILES.IDX");  // upper-cased as KAVRO stores it
    EXPECT_EQ(l.cfg.areasPath, "/BBS/AREA.DAT");
    EXPECT_EQ(l.cfg.catalogues, "/bbs/Catalogues");  // case kept
    ASSERT_EQ(l.cfg.areas.size(), 3u);               // by number
    EXPECT_EQ(l.cfg.areas[0].number, 0);
    EXPECT_EQ(l.cfg.areas[0].dir, "/srv/Files/Misc");
    EXPECT_EQ(l.cfg.areas[0].priv, 0);
    EXPECT_EQ(l.cfg.areas[0].barricade, "/bbs/misc.bar");
    EXPECT_EQ(l.cfg.areas[0].line, 9);
    EXPECT_EQ(l.cfg.areas[1].number, 7);
    EXPECT_EQ(l.cfg.areas[1].priv, 2);
    EXPECT_EQ(l.cfg.areas[2].number, 12);
    EXPECT_EQ(l.cfg.areas[2].dir, "C:\\FILES\\SYSOP\\");
    EXPECT_EQ(l.cfg.areas[2].priv, 10);
    EXPECT_EQ(l.cfg.areas[2].barricade, "C:\\BAR\\S.BAR");
}

struct Bad {
    const char* what;
    std::string text;
    std::string message;  // the whole message, after the configuration path
};

TEST(IndexConfig, BadConfigurationsNameFileAndLine) {
    const std::string area0 = "filearea 0 /srv/a NORMAL\r\n";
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
    };
    for (const Bad& c : cases) {
        TempDir dir;
        const Loaded l = Load(dir, c.text);
        EXPECT_FALSE(l.ok) << c.what;
        ASSERT_EQ(l.errors.size(), 1u) << c.what << ": " << l.errors.back();
        EXPECT_EQ(l.errors[0], dir.Path("KAVRO.CFG") + c.message) << c.what;
    }
}

TEST(IndexConfig, MissingFileIsAnError) {
    TempDir dir;
    IndexConfig cfg;
    std::vector<std::string> errors;
    EXPECT_FALSE(LoadIndexConfig(dir.Path("NONE.CFG"), cfg, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot open the configuration file"), std::string::npos);
}

}  // namespace
}  // namespace kavro::indexer
