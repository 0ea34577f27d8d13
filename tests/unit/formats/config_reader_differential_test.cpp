// The programs read the configuration file through the one reader; before,
// each had a reader of its own. The old readers (kept in testsupport as a
// reference) and the programs' readers must take every file alike: the
// same settings, the same faults, the same messages.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "config_reader_reference.h"
#include "fault_injection.h"
#include "formats/config_reader.h"
#include "harness.h"
#include "indexer/index_config.h"
#include "log_lines.h"
#include "run/config_file.h"
#include "srif/srif_settings.h"
#include "srif_settings_reading.h"

namespace kavro {
namespace {

// Runs pairs of configuration readers over the same file and compares what they leave behind. Each
// case's text is written to a temporary file, then read once by a reference reader and once by the
// present one, and the outcome of either is flattened into one string that also holds the captured
// log lines or the collected errors. Equal strings mean equal readings, and a mismatch names the
// setting that differs. Separate tests after the parameterised ones take up the level range, where
// the two sides differ on purpose, and files that cannot be opened or read.
struct Case {
    // Becomes part of the test's name, so it must stay distinct from the other names once
    // everything but a-z and 0-9 has turned into an underscore.
    const char* name;
    // A std::string and not a C string because a case may hold a NUL; that case passes its length,
    // 20, since the literal would otherwise end at the NUL.
    std::string text;
};

// googletest finds this by argument-dependent lookup and prints the short name where it would
// otherwise dump the object's bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Long enough that a value alone passes the 127 characters around which the line-length cases
// below are built, whatever keyword stands before it.
const std::string kLong(140, 'x');
// With "; " in front it makes exactly 127 characters, so the text that follows starts at the
// 128th, where a reader cutting lines at 127 would meet it as the start of a new piece.
const std::string kPad125(125, '-');

// Lines that touch every keyword, every line rule and every fault the
// readers know.
const std::vector<Case>& Cases() {
    // A new case must be one the reference kavro-srif reader accepts, since SrifReadsAsBefore
    // asserts that. Levels of priv or secpriv beyond 32767 do not belong here, because old and new
    // differ on them. Text after a hex escape goes in a literal of its own: in "\x1a" followed
    // directly by "areas", the a would be taken as a further hex digit.
    static const std::vector<Case> cases = {
        {"empty file", ""},
        {"blank and delimiter-only lines", "\n\r\n \t \f\v\n\n"},
        {"every keyword once",
         "index /bbs/maxfiles.idx\r\nareas /bbs/area.dat\r\nlog /fd/Kavro.log\r\n"
         "badfreq /fd/bad.txt\r\ndescribe\r\nbarricade\r\nsecpriv SYSOP\r\npriv 3\r\n"
         "wildcards 12\r\nlongnames /bbs/Long.Lst\r\nmagic FILES /bbs/files.txt\r\n"
         "address 2:250/1.3\r\nalias /fd/alias.lst\r\nsecalias /fd/sec.lst\r\n"
         "passwords /fd/pw\r\npackets /fd/out\r\nfilelimit 7\r\nkbytelimit 900\r\n"
         "timelimit 30\r\nonefile\r\ncatalogues /bbs/cat\r\nfilelist /bbs/All.Txt\r\n"
         "filearea 1 /bbs/one 5\r\nfilearea 2 c:\\bbs\\two NORMAL /bbs/two.bar\r\n"},
        {"first path wins, last level wins",
         "index /a\nindex /b\nareas /c\nareas /d\nlog /l1\nlog /l2\npriv 2\npriv 9\n"
         "secpriv 1\nsecpriv 4\nalias /x\nalias /y\nfilelimit 3\nfilelimit 4\n"
         "catalogues /c1\ncatalogues /c2\nlongnames /n1\nlongnames /n2\nfilelist /f1\n"
         "filelist /f2\nbadfreq /b1\nbadfreq /b2\naddress 1:2/3\naddress 4:5/6\n"
         "filearea 3 /d 0\n"},
        {"keywords in any case, any delimiters",
         "INDEX\t/a\n  Areas   /b\nLoG\f/c\nPRIV\v7\nFileArea 4 /d TWIT\nCATALOGUES /e\n"},
        {"comments",
         "; index /x\n;index /y\nindex /a ; comment\npriv ;5\nareas ;/b\n"
         "filearea 1 /f 5 ;/barricade\ncatalogues /c ;more\nlongnames ;n\n"
         "magic ;NAME /p\naddress ;1:2/3\nfilelimit ;4\n"},
        {"keywords without values",
         "index\nareas\nlog\nbadfreq\ndescribe\nmagic NAME\nmagic\npriv\nsecpriv\nwildcards\n"
         "address\nalias\nfilelimit\nkbytelimit\ntimelimit\nfilearea 1\nfilearea 1 /d\n"
         "catalogues\nfilelist\nlongnames\n"},
        {"a value after a switch", "describe yes\nbarricade no\nonefile 2\n"},
        {"values that do not read",
         "priv abc\nsecpriv 9x\nwildcards 12x\nwildcards 99999999\nfilelimit -1\n"
         "kbytelimit 70000\ntimelimit many\naddress 2:250\naddress x\n"
         "filearea x /d 5\nfilearea 65535 /d 5\nfilearea 1 /d 40000\nfilearea 1 /d 5x\n"
         "filearea 1 /d WIZARD\nfilearea 000001 /d 00005\n"},
        {"relative paths",
         "index maxfiles.idx\nareas a\\b\ncatalogues cat\nfilelist l\n"
         "longnames n\nfilearea 1 dir 0\nfilearea 2 /dir 0 bar\n"},
        {"areas defined twice",
         "index /i\nareas /a\ncatalogues /c\nfilearea 1 /x 0\nfilearea 1 /y 0\n"},
        {"long paths", "filearea 1 /" + std::string(120, 'd') + " 0\nfilearea 2 /d 0 /" +
                           std::string(90, 'b') + "\n"},
        {"a line of 126 characters and its end",
         "filearea 1 /" + std::string(112, 'd') + " 0\nlongnames /" + std::string(114, 'n') + "\n"},
        {"a line of 127 characters", "index /" + std::string(120, 'i') + "\n"},
        {"a line of 127 characters at the end of the file", "index /" + std::string(120, 'i')},
        {"a cut comment whose rest reads as a keyword",
         "; " + kPad125 + "index /evil\nindex /good\nareas /a\n"},
        {"cut lines of every keyword",
         "index /" + kLong + " priv 9\nlongnames /" + kLong + "\ncatalogues /" + kLong +
             "\nfilearea 1 /" + kLong + " 0\nfilelist /" + kLong + "\nmagic N /" + kLong +
             "\naddress 1:2/3 " + kLong + "\nfilelimit 3 " + kLong + "\n"},
        {"a line of many pieces", "; " + std::string(400, 'c') + "\nbarricade\n"},
        {"DOS text ends at Ctrl-Z",
         "index /a\r\n\x1a"
         "areas /b\r\n"},
        {"NUL in a line", std::string("index /a\0b\nareas /c\n", 20)},
        {"no line end at the end", "index /a\nareas /b"},
        {"magic names",
         "magic FILES /bbs/files.txt\nmagic files /other\nmagic ABOUT /bbs/about.*\n"
         "magic /nopath\n"},
    };
    return cases;
}

// One string for status and settings lets a single EXPECT_EQ cover them all, and googletest shows
// the differing lines. A setting left out here is not compared, so a new Config field needs a line
// of its own.
std::string KavroView(int status, const Config& c) {
    std::ostringstream out;
    // The quotes keep a path set to the empty string apart from one never set: the first prints ""
    // and the second prints absent.
    const auto text = [&out](const char* name, const std::optional<std::string>& value) {
        out << name << "=" << (value ? "\"" + *value + "\"" : "absent") << "\n";
    };
    out << "status=" << status << "\n";
    text("index", c.indexPath);
    text("areas", c.areasPath);
    text("log", c.logPath);
    text("badfreq", c.badReqPath);
    text("longnames", c.longnamesPath);
    text("cfgPath", c.cfgPath);
    // int{} makes the flags print as digits even where the field is a byte, which a stream would
    // write as a character.
    out << "describe=" << int{c.describe} << " barricade=" << int{c.barricade} << " priv=" << c.priv
        << " wildcards=" << c.wildcardLimit << "\n";
    // Printed in stored order, so a reader that keeps the same names in another order fails.
    for (const MagicName& m : c.magicNames) out << "magic " << m.name << " " << m.path << "\n";
    return out.str();
}

// The result of the read is a parameter because settings filled during kavro's own reading have
// none; that caller passes true on both sides.
std::string SrifView(bool read, const srif::SrifSettings& s) {
    std::ostringstream out;
    const auto text = [&out](const char* name, const std::optional<std::string>& value) {
        out << name << "=" << (value ? "\"" + *value + "\"" : "absent") << "\n";
    };
    out << "read=" << read << "\n";
    for (const Address& a : s.ourAddrs)
        out << "address " << a.zone << ":" << a.net << "/" << a.node << "." << a.point << "\n";
    text("alias", s.aliasPath);
    text("secalias", s.secAliasPath);
    text("passwords", s.passwordsPath);
    text("packets", s.packetsDir);
    text("log", s.logPath);
    // A limit of 0 prints as 0 and one not given as absent, so the two cannot be mixed up.
    out << "filelimit=" << (s.fileLimit ? std::to_string(*s.fileLimit) : "absent")
        << " kbytelimit=" << (s.kbyteLimit ? std::to_string(*s.kbyteLimit) : "absent")
        << " timelimit=" << (s.timeLimit ? std::to_string(*s.timeLimit) : "absent")
        << " onefile=" << s.oneFile << "\n";
    for (const std::string& line : s.badLines) out << "bad: " << line << "\n";
    return out.str();
}

// Errors arrive as finished text, since the two readers report them in different types; Index()
// brings them to this form first.
std::string IndexView(bool ok, const indexer::IndexConfig& c,
                      const std::vector<std::string>& errors) {
    std::ostringstream out;
    const auto text = [&out](const char* name, const std::optional<std::string>& value) {
        out << name << "=" << (value ? "\"" + *value + "\"" : "absent") << "\n";
    };
    out << "ok=" << ok << "\n";
    text("index", c.indexPath);
    text("areas", c.areasPath);
    text("catalogues", c.catalogues);
    text("filelist", c.fileList);
    text("longnames", c.longNames);
    out << "priv=" << c.priv << " barricade=" << c.barricade << "\n";
    // The line number is part of the view, so an area with the right values but credited to the
    // wrong line still counts as a difference.
    for (const indexer::AreaConfig& a : c.areas) {
        out << "area " << a.number << " " << a.dir << " " << a.priv << " " << a.barricade
            << " line " << a.line << "\n";
    }
    for (const std::string& e : errors) out << "error: " << e << "\n";
    return out.str();
}

class ConfigReaderDifferential : public ::testing::TestWithParam<Case> {
  protected:
    // googletest builds a new fixture for each test, so each one starts from a freshly written
    // file in its own directory.
    void SetUp() override { dir_.Write("kavro.cfg", GetParam().text); }
    std::string Path() const { return dir_.Path("kavro.cfg"); }

    // kavro's reading, alone or with kavro-srif's keywords in the same
    // reading; the log lines are part of the view.
    std::string Kavro(std::uint8_t secure, bool old, srif::SrifSettings* srif = nullptr) {
        Config cfg{};
        cfg.secure = secure;
        cfg.cfgPath = Path();
        // Must exist before the reader runs, so that the lines it logs are caught.
        testing::LogCapture log;
        int status = 0;
        // Tested before srif, so a call with old set leaves any settings passed in untouched.
        if (old) {
            status = reference::OldLoadConfig(&cfg);
        } else if (srif != nullptr) {
            // The callback hands pieces of the same reading to kavro-srif's code, which fills
            // *srif while LoadConfig fills cfg.
            status = LoadConfig(&cfg, [srif](const formats::ConfigPiece& piece) {
                srif::ApplySrifPiece(piece, *srif);
            });
        } else {
            status = LoadConfig(&cfg);
        }
        std::string view = KavroView(status, cfg);
        for (const std::string& line : log.Finish()) view += "log: " + line + "\n";
        return view;
    }

    std::string Srif(bool old) {
        srif::SrifSettings settings;
        testing::LogCapture log;
        const bool read = old ? reference::OldLoadSrifSettings(Path(), settings)
                              : testing::LoadSrifSettings(Path(), settings);
        std::string view = SrifView(read, settings);
        for (const std::string& line : log.Finish()) view += "log: " + line + "\n";
        return view;
    }

    std::string Index(bool old) {
        indexer::IndexConfig cfg;
        std::vector<std::string> errors;
        std::vector<indexer::ConfigFinding> faults;
        const bool ok = old ? reference::OldLoadIndexConfig(Path(), cfg, errors)
                            : indexer::LoadIndexConfig(Path(), cfg, faults);
        // The reference reader writes strings and the present one findings. Only one of the two
        // lists is filled in a call, so rendering the findings into errors gives both the same
        // shape.
        for (const indexer::ConfigFinding& f : faults) errors.push_back(f.Text());
        return IndexView(ok, cfg, errors);
    }

    testing::TempDir dir_;
};

TEST_P(ConfigReaderDifferential, KavroReadsAsBefore) {
    // The flag decides whether priv or secpriv sets the level, so both values are needed to
    // compare both keywords.
    for (const std::uint8_t secure : {0, 1}) {
        EXPECT_EQ(Kavro(secure, false), Kavro(secure, true)) << "secure " << int{secure};
    }
}

// kavro-srif reads kavro's keywords and its own in one reading; kavro's
// part and its own must come out as the two readings gave them.
TEST_P(ConfigReaderDifferential, SrifReadsAsBefore) {
    EXPECT_EQ(Srif(false), Srif(true));
    srif::SrifSettings once;
    // This call also fills once, so it has to come before the comparison of views below. Its own
    // check shows that taking kavro-srif's keywords along changes neither kavro's settings nor its
    // log.
    EXPECT_EQ(Kavro(0, false, &once), Kavro(0, true));
    srif::SrifSettings separate;
    ASSERT_TRUE(reference::OldLoadSrifSettings(Path(), separate));
    EXPECT_EQ(SrifView(true, once), SrifView(true, separate));
}

TEST_P(ConfigReaderDifferential, KavroIndexReadsAsBefore) {
    EXPECT_EQ(Index(false), Index(true));
}

INSTANTIATE_TEST_SUITE_P(Configurations, ConfigReaderDifferential, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // googletest allows only letters, digits and underscores here and
                             // wants each name unique. Capitals are replaced too: "NUL in a line"
                             // becomes "____in_a_line".
                             std::string name;
                             for (const char c : std::string(info.param.name)) {
                                 name += (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '_';
                             }
                             return name;
                         });

// The one change: a level beyond the privilege field, which the old readers
// cut to its low 16 bits ("priv 65546" read as SYSOP), now refuses the file
// in all three programs; a level within the field reads as before.
TEST(ConfigReaderDifferentialMend, LevelsBeyondTheFieldAreRefused) {
    testing::TempDir dir;
    dir.Write("kavro.cfg", "priv 2\nsecpriv 99999\npriv 65546\n");
    for (const std::uint8_t secure : {0, 1}) {
        Config old{};
        old.cfgPath = dir.Path("kavro.cfg");
        old.secure = secure;
        EXPECT_EQ(reference::OldLoadConfig(&old), 1);
        // The cut to 16 signed bits in numbers: 99999 - 2 * 65536 = -31073 from secpriv, and 65546
        // - 65536 = 10 from priv. The later priv line does not displace secpriv when secure is 1.
        EXPECT_EQ(old.priv, secure == 1 ? Priv{-31073} : Priv{10});
        Config now{};
        now.cfgPath = dir.Path("kavro.cfg");
        now.secure = secure;
        testing::LogCapture log;
        EXPECT_EQ(LoadConfig(&now), 0);
    }
    indexer::IndexConfig cfg;
    std::vector<std::string> errors;
    // Either outcome will do as long as a failure comes with an error; what matters is the cut
    // level checked next.
    EXPECT_TRUE(reference::OldLoadIndexConfig(dir.Path("kavro.cfg"), cfg, errors) ||
                !errors.empty());
    EXPECT_EQ(cfg.priv, 10);
    std::vector<indexer::ConfigFinding> faults;
    // The return value is dropped on purpose, as the test rests on the findings.
    static_cast<void>(indexer::LoadIndexConfig(dir.Path("kavro.cfg"), cfg, faults));
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(faults[0].line, 3);
    EXPECT_EQ(faults[0].what, "level 65546 is beyond 32767");
}

// A file that cannot be opened, and one that cannot be read whole, end
// kavro's and kavro-srif's reading with the same error lines as before.
TEST(ConfigReaderDifferentialFaults, UnreadFilesFailAsBefore) {
    testing::TempDir dir;
    // The settings stand after a comment line of 302 characters, so the views show whether a
    // reader got past it.
    dir.Write("kavro.cfg", "; " + std::string(300, '-') + "\npriv 9\npasswords /pw\n");
    const auto kavro = [](const std::string& path, bool old) {
        Config cfg{};
        cfg.cfgPath = path;
        testing::LogCapture log;
        const int status = old ? reference::OldLoadConfig(&cfg) : LoadConfig(&cfg);
        std::string view = KavroView(status, cfg);
        for (const std::string& line : log.Finish()) view += "log: " + line + "\n";
        return view;
    };
    // The variable shares its name with the namespace, yet srif::SrifSettings still resolves,
    // because lookup of a name before :: ignores variables.
    const auto srif = [](const std::string& path, bool old) {
        srif::SrifSettings settings;
        testing::LogCapture log;
        const bool read = old ? reference::OldLoadSrifSettings(path, settings)
                              : testing::LoadSrifSettings(path, settings);
        std::string view = SrifView(read, settings);
        for (const std::string& line : log.Finish()) view += "log: " + line + "\n";
        return view;
    };
    for (const bool fault : {false, true}) {
        for (const std::string& path : {dir.Path("kavro.cfg"), dir.Path("none.cfg")}) {
            SCOPED_TRACE(path + (fault ? " with a read fault" : ""));
            // The fault is set anew before each read and cleared after it, so old and new start
            // from the same state and nothing carries over to the next path. It names kavro.cfg,
            // while none.cfg fails for want of a file.
            if (fault) InjectFault({"kavro.cfg", 200});
            const std::string kavroNew = kavro(path, false);
            ClearFault();
            if (fault) InjectFault({"kavro.cfg", 200});
            const std::string kavroOld = kavro(path, true);
            ClearFault();
            EXPECT_EQ(kavroNew, kavroOld);
            if (fault) InjectFault({"kavro.cfg", 200});
            const std::string srifNew = srif(path, false);
            ClearFault();
            if (fault) InjectFault({"kavro.cfg", 200});
            const std::string srifOld = srif(path, true);
            ClearFault();
            EXPECT_EQ(srifNew, srifOld);
        }
    }
    Config noPath{};
    testing::LogCapture log;
    // Both calls log into one capture. Their order is unspecified as function arguments, which
    // does no harm because the lines are compared pairwise.
    EXPECT_EQ(LoadConfig(&noPath), reference::OldLoadConfig(&noPath));
    const std::vector<std::string> lines = log.Finish();
    // Two lines from each call: 0 and 1 from the first to run, 2 and 3 from the second. The
    // assertion also guards the indexing below.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], lines[2]);
    EXPECT_EQ(lines[1], lines[3]);
}

}  // namespace
}  // namespace kavro
