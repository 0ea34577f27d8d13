#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "scoped_env.h"

namespace kavro {
namespace {

namespace fs = std::filesystem;
using testing::ScopedCwd;
using testing::ScopedEnv;
using testing::TempDir;

// A drive C: on a scratch directory that holds names in mixed case, as files
// copied onto a POSIX host arrive.
class DosPathTest : public ::testing::Test {
  protected:
    DosPathTest() : driveC_("KAVRO_DRIVE_C", tmp_.root()), driveD_("KAVRO_DRIVE_D", std::nullopt) {
        tmp_.Write("in.req", "");
        tmp_.Write("Sub/x.cfg", "");
        tmp_.Write("case/abc", "");
        tmp_.Write("case/ABC", "");
        tmp_.Write("case/Abc", "");
        tmp_.Write("tie/aBC", "");
        tmp_.Write("tie/Abc", "");
        tmp_.Write("latin/\xE4x.txt", "");
    }

    // The host file a mapping should reach, compared after resolving "..".
    void ExpectMaps(std::string_view dosPath, PathUse use, std::string_view rel) {
        const std::optional<std::string> mapped = MapDosPath(dosPath, use);
        ASSERT_TRUE(mapped.has_value()) << dosPath;
        EXPECT_EQ(fs::weakly_canonical(*mapped), fs::weakly_canonical(tmp_.Path(rel))) << dosPath;
    }

    TempDir tmp_;
    ScopedEnv driveC_;
    ScopedEnv driveD_;
};

struct MapCase {
    const char* dosPath;
    const char* rel;  // null: maps to nothing
};

TEST_F(DosPathTest, ExistingFilesOnADrive) {
    const std::vector<MapCase> cases = {
        {"C:\\IN.REQ", "in.req"},
        {"C:/IN.REQ", "in.req"},
        {"c:\\in.req", "in.req"},
        {"C:IN.REQ", "in.req"},  // relative to the drive's directory
        {"C:\\SUB\\X.CFG", "Sub/x.cfg"},
        {"C:SUB/X.CFG", "Sub/x.cfg"},
        {"C:\\\\SUB//\\X.CFG", "Sub/x.cfg"},
        {"C:\\SUB\\.\\..\\IN.REQ", "in.req"},
        // More components than most paths have.
        {"C:\\SUB\\..\\CASE\\..\\SUB\\..\\TIE\\..\\SUB\\..\\SUB\\X.CFG", "Sub/x.cfg"},
        {"C:\\SUB\\..\\CASE\\..\\SUB\\..\\TIE\\..\\SUB\\..\\SUB\\Y.CFG", nullptr},
        {"C:\\CASE\\abc", "case/abc"},  // an exact name wins over its case variants
        {"C:\\CASE\\ABC", "case/ABC"},
        {"C:\\CASE\\aBc", "case/ABC"},  // no exact name: first in byte order
        {"C:\\TIE\\ABC", "tie/Abc"},
        {"C:\\LATIN\\\xE4X.TXT", "latin/\xE4x.txt"},  // only ASCII letters fold
        {"C:\\LATIN\\\xC4X.TXT", nullptr},
        {"C:\\MISSING.REQ", nullptr},
        {"C:\\NOSUCH\\X.CFG", nullptr},
        {"C:\\IN.REQ\\X.CFG", nullptr},  // a file is no directory
        {"D:\\IN.REQ", nullptr},         // drive variable unset
        {"", nullptr},
        {"C:", nullptr},  // a drive or root alone names no file
        {"C:\\", nullptr},
        {"C:.", nullptr},
    };
    for (const MapCase& c : cases) {
        if (c.rel == nullptr) {
            EXPECT_FALSE(MapDosPath(c.dosPath).has_value()) << c.dosPath;
        } else {
            ExpectMaps(c.dosPath, PathUse::Existing, c.rel);
        }
    }
}

TEST_F(DosPathTest, CreatingTakesACaseVariantOrTheNameAsHeld) {
    ExpectMaps("C:\\IN.REQ", PathUse::Create, "in.req");
    ExpectMaps("C:\\SUB\\X.CFG", PathUse::Create, "Sub/x.cfg");
    // New names keep the case KAVRO holds them in; directories on the way are
    // still found without regard to case.
    EXPECT_EQ(MapDosPath("C:\\KAVR0001.PKT", PathUse::Create), tmp_.root() + "/KAVR0001.PKT");
    EXPECT_EQ(MapDosPath("C:\\SUB\\New.Log", PathUse::Create), tmp_.root() + "/Sub/New.Log");
    EXPECT_EQ(MapDosPath("C:NEW.LOG", PathUse::Create), tmp_.root() + "/NEW.LOG");
    EXPECT_FALSE(MapDosPath("C:\\NOSUCH\\NEW.LOG", PathUse::Create).has_value());
    EXPECT_FALSE(MapDosPath("D:\\NEW.LOG", PathUse::Create).has_value());
    EXPECT_FALSE(MapDosPath("C:\\", PathUse::Create).has_value());
}

TEST_F(DosPathTest, EmptyDriveVariableLeadsNowhere) {
    ScopedEnv driveE("KAVRO_DRIVE_E", std::string());
    EXPECT_FALSE(MapDosPath("E:\\IN.REQ").has_value());
    EXPECT_FALSE(MapDosPath("E:\\NEW.LOG", PathUse::Create).has_value());
}

TEST_F(DosPathTest, PathsWithoutDriveAreHostPaths) {
    // An upper-cased absolute host path, as a configuration file may hold.
    std::string dosRoot;
    for (char ch : tmp_.root()) {
        dosRoot += ch == '/' ? '\\' : (ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch);
    }
    ExpectMaps(dosRoot + "\\SUB\\X.CFG", PathUse::Existing, "Sub/x.cfg");
    ExpectMaps(tmp_.Path("Sub/x.cfg"), PathUse::Existing, "Sub/x.cfg");

    ScopedCwd cwd(tmp_.Path("Sub"));
    ASSERT_TRUE(cwd.ok());
    EXPECT_EQ(MapDosPath("X.CFG"), "x.cfg");
    EXPECT_EQ(MapDosPath("..\\IN.REQ"), "../in.req");
    EXPECT_EQ(MapDosPath("KAVR0002.PKT", PathUse::Create), "KAVR0002.PKT");
    EXPECT_FALSE(MapDosPath("NONE.REQ").has_value());
}

TEST_F(DosPathTest, OddInputNeverFails) {
    const std::vector<std::string> odd = {
        "C",
        ":",
        "::",
        "1:X",
        "\\",
        "/",
        "\\\\\\",
        ".",
        "..",
        "C:..",
        "c:\\..\\..\\..\\..",
        std::string(100000, 'A'),
        std::string(100000, '\\'),
        "C:\\" + std::string(5000, 'B'),
        [] {
            std::string s = "C:";
            for (int i = 0; i < 20000; ++i) s += "..\\";
            return s;
        }(),
        "\xFF\xFE:\x80",
        std::string("C:\\IN.REQ\0X", 11),
    };
    for (const std::string& path : odd) {
        MapDosPath(path, PathUse::Existing);
        MapDosPath(path, PathUse::Create);
    }
    EXPECT_FALSE(MapDosPath(std::string("C:\\IN.REQ\0X", 11)).has_value());
    EXPECT_FALSE(MapDosPath("C:\\" + std::string(5000, 'B'), PathUse::Create).has_value());
}

}  // namespace
}  // namespace kavro
