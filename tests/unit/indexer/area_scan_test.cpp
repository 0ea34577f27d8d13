// One area's directory: which entries the index offers, under which names,
// and which it reports.
#include "indexer/area_scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>

#include "harness.h"

namespace kavro::indexer {
namespace {

using testing::TempDir;

// Name to description (nullopt: FILES.BBS has none), in record order.
std::vector<std::pair<std::string, std::optional<std::string>>> Offered(const AreaFiles& f) {
    // A vector keeps the order of f.files, so comparing it checks the sorting by upper-cased name
    // as well as the contents.
    std::vector<std::pair<std::string, std::optional<std::string>>> out;
    for (const IndexedFile& file : f.files) out.emplace_back(file.name, file.description);
    return out;
}

// Cuts the temporary root and the slash after it from each path, leaving for example
// "area/A:B.TXT". It relies on every reported path starting with root. As a map it ignores the
// order of the reports, and two reports for one path would show as one.
std::map<std::string, std::string> Skipped(const AreaFiles& f, const std::string& root) {
    std::map<std::string, std::string> out;
    for (const SkippedName& s : f.skipped) out[s.path.substr(root.size() + 1)] = s.reason;
    return out;
}

TEST(AreaScan, OffersRegularFilesAndLinksToThemOnly) {
    TempDir dir;
    dir.Write("area/b.zip", "b");
    dir.Write("area/A.ZIP", "a");
    dir.Write("elsewhere/target.txt", "t");
    dir.MakeDir("area/SUBDIR");
    // The link's own name is offered, not that of its target, which lies outside the area.
    ASSERT_EQ(symlink(dir.Path("elsewhere/target.txt").c_str(), dir.Path("area/LINK.TXT").c_str()),
              0);
    ASSERT_EQ(symlink(dir.Path("elsewhere").c_str(), dir.Path("area/DIRLINK").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", dir.Path("area/DANGLING").c_str()), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, so the scan has to judge
    // this entry by its type.
    ASSERT_EQ(mkfifo(dir.Path("area/FIFO").c_str(), 0600), 0);

    AreaFiles files;
    std::string err;
    // The first argument is the directory as KAVRO spells it, the second the host directory that
    // is read. The two need not resemble each other; the length limits in later tests are
    // exercised through the first.
    ASSERT_TRUE(ScanArea("/AREA/", dir.Path("area"), files, err)) << err;
    const decltype(Offered(files)) expected = {
        {"A.ZIP", std::nullopt}, {"B.ZIP", std::nullopt}, {"LINK.TXT", std::nullopt}};
    EXPECT_EQ(Offered(files), expected);
    // Folders, dangling links and FIFOs are passed over silently; the skipped list is for files
    // that could not be offered under their names.
    EXPECT_TRUE(files.skipped.empty());
}

TEST(AreaScan, DescriptionsFromFilesBbsWhichIsNotOffered) {
    TempDir dir;
    dir.Write("area/arc.zip", "a");
    dir.Write("area/TOOL.EXE", "t");
    // The description file is found whatever its case, and its names match without regard to case.
    // The indented line continues the entry above and is joined with one blank. GONE.ZIP has no
    // file in the area, so its line adds nothing.
    dir.Write("area/Files.Bbs",
              "ARC.ZIP An archiver\r\n  for DOS\r\ntool.exe A tool\r\nGONE.ZIP x\r\n");

    AreaFiles files;
    std::string err;
    ASSERT_TRUE(ScanArea("/AREA/", dir.Path("area"), files, err)) << err;
    const decltype(Offered(files)) expected = {{"ARC.ZIP", "An archiver for DOS"},
                                               {"TOOL.EXE", "A tool"}};
    EXPECT_EQ(Offered(files), expected);
}

TEST(AreaScan, NamesTheIndexCannotHoldAreReported) {
    TempDir dir;
    dir.Write("area/OK.ZIP", "");
    dir.Write("area/TWO WORDS", "");
    dir.Write("area/TAB\tNAME", "");
    dir.Write("area/BACK\\SL", "");
    dir.Write("area/A:B.TXT", "");       // KAVRO takes it for a damaged index record
    dir.Write("area/;C.TXT", "");        // a request line for it is a comment
    dir.Write("area/TWELVE_CH.AB", "");  // 12 characters: fits the index, not the path below

    AreaFiles files;
    std::string err;
    // 68 characters of directory leave room for 11.
    const std::string dirText = "/" + std::string(66, 'D') + "/";  // 68 characters
    // OK.ZIP gives 68 + 6 = 74 characters and passes; TWELVE_CH.AB gives 68 + 12 = 80, one more
    // than the 79 allowed.
    ASSERT_TRUE(ScanArea(dirText, dir.Path("area"), files, err)) << err;
    const decltype(Offered(files)) expected = {{"OK.ZIP", std::nullopt}};
    EXPECT_EQ(Offered(files), expected);
    const std::map<std::string, std::string> skipped = {
        {"area/TWO WORDS", "holds a blank or control character"},
        {"area/TAB\tNAME", "holds a blank or control character"},
        {"area/BACK\\SL", "holds a backslash"},
        {"area/A:B.TXT", "holds a colon"},
        {"area/;C.TXT", "starts with a semicolon"},
        {"area/TWELVE_CH.AB", "full path longer than 79 characters"},
    };
    // Comparing whole maps also proves that OK.ZIP is not reported.
    EXPECT_EQ(Skipped(files, dir.root()), skipped);
}

// Names longer than 12 characters: those the list of long names can carry
// are kept apart, with their descriptions; the others are reported. The
// area search sends no full path beyond 79 characters, a long name's as
// little as an indexed one's.
TEST(AreaScan, LongNamesTheListCanCarryAreKeptApart) {
    TempDir dir;
    dir.Write("area/fidonet-policy4.txt", "");
    dir.Write("area/Mixed.Case.Name.zip", "");
    dir.Write("area/A Long Name.tar.gz", "");
    dir.Write("area/long:colon-name.txt", "");
    dir.Write("area/;long-comment.txt", "");
    dir.Write("area/long-back\\slash.txt", "");
    dir.Write("area/caf\xc3\xa9-au-lait.txt", "");
    dir.Write("area/" + std::string(77, 'x'), "");
    dir.Write("area/" + std::string(76, 'y'), "");
    dir.Write("area/FILES.BBS", "FIDONET-POLICY4.TXT The policy\r\n");

    AreaFiles files;
    std::string err;
    ASSERT_TRUE(ScanArea("/A/", dir.Path("area"), files, err)) << err;
    std::vector<std::vector<std::string>> longNames;
    for (const LongName& n : files.longNames)
        longNames.push_back({n.name, n.upper, n.description.value_or("-")});
    const std::vector<std::vector<std::string>> expected = {
        {"fidonet-policy4.txt", "FIDONET-POLICY4.TXT", "The policy"},
        {"Mixed.Case.Name.zip", "MIXED.CASE.NAME.ZIP", "-"},
        {std::string(76, 'y'), std::string(76, 'Y'), "-"},  // "/A/" and 76: 79
    };
    EXPECT_EQ(longNames, expected);
    // Each left out for what keeps the list from it.
    const std::map<std::string, std::string> skipped = {
        {"area/A Long Name.tar.gz",
         "longer than 12 characters and holds a blank or control character"},
        {"area/long:colon-name.txt", "longer than 12 characters and holds a colon"},
        {"area/;long-comment.txt", "longer than 12 characters and starts with a semicolon"},
        {"area/long-back\\slash.txt", "longer than 12 characters and holds a backslash"},
        {"area/caf\xc3\xa9-au-lait.txt", "longer than 12 characters and holds a byte beyond ASCII"},
        {"area/" + std::string(77, 'x'), "full path longer than 79 characters"},
        {"area/FILES.BBS", "the area's descriptions (FILES.BBS)"},
    };
    EXPECT_EQ(Skipped(files, dir.root()), skipped);
    EXPECT_TRUE(files.files.empty());

    // binkd could not be given a host path with a blank in it.
    dir.Write("my area/fidonet-policy4.txt", "");
    ASSERT_TRUE(ScanArea("/A/", dir.Path("my area"), files, err)) << err;
    EXPECT_TRUE(files.longNames.empty());
    EXPECT_EQ(
        Skipped(files, dir.root()),
        (std::map<std::string, std::string>{
            {"my area/fidonet-policy4.txt",
             "longer than 12 characters and its folder holds a blank or control character"}}));
}

// The heading of an area in the file list: the first line of its DIR.BBS.
TEST(AreaScan, DirBbsFirstLineIsKept) {
    // Blanks and control characters around the heading are trimmed, and a missing line end does no
    // harm. An empty first line means no heading at all: the second line is not tried in its
    // place.
    const struct {
        const char* text;
        std::optional<std::string> heading;
    } cases[] = {
        {"  Utilities for DOS \x01 \r\nsecond line\r\n", "Utilities for DOS"},
        {"One line without end", "One line without end"},
        {"\r\nHeading on line two", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.Write("area/dir.bbs", c.text);
        AreaFiles files;
        std::string err;
        ASSERT_TRUE(ScanArea("/A/", dir.Path("area"), files, err)) << err;
        EXPECT_EQ(files.dirBbs, c.heading) << c.text;
    }
}

// KAVRO's path mapping takes the entry spelt exactly as the upper-cased
// name, else the first in byte order: the index must describe that one.
TEST(AreaScan, CaseTwinsOfferTheEntryKavroWillOpen) {
    TempDir dir;
    dir.Write("area/readme.txt", "lower");
    dir.Write("area/README.TXT", "upper");
    dir.Write("area/Note.txt", "N");
    dir.Write("area/note.TXT", "n");
    dir.MakeDir("area/PACK.ZIP");
    dir.Write("area/pack.zip", "hidden behind the folder");
    dir.Write("area/FILES.BBS", "README.TXT the upper one\nNOTE.TXT a note\n");

    AreaFiles files;
    std::string err;
    ASSERT_TRUE(ScanArea("/AREA/", dir.Path("area"), files, err)) << err;
    const decltype(Offered(files)) expected = {{"NOTE.TXT", "a note"},
                                               {"README.TXT", "the upper one"}};
    EXPECT_EQ(Offered(files), expected);
    const std::map<std::string, std::string> skipped = {
        {"area/note.TXT", "its name differs only in case from Note.txt"},
        {"area/readme.txt", "its name differs only in case from README.TXT"},
        {"area/pack.zip", "its name differs only in case from PACK.ZIP"},
        {"area/FILES.BBS", "the area's descriptions (FILES.BBS)"},
    };
    EXPECT_EQ(Skipped(files, dir.root()), skipped);
}

TEST(AreaScan, FilesBbsThatIsNoFileIsAFault) {
    TempDir dir;
    dir.MakeDir("area/FILES.BBS");
    AreaFiles files;
    std::string err;
    // An area without FILES.BBS scans well and simply has no descriptions, but an entry of that
    // name that cannot be read as a file fails the whole scan.
    EXPECT_FALSE(ScanArea("/AREA/", dir.Path("area"), files, err));
    EXPECT_NE(err.find("FILES.BBS: not a readable file"), std::string::npos) << err;

    TempDir dangling;
    dangling.MakeDir("area");
    // A dangling link counts as present but unreadable, not as a missing description file.
    ASSERT_EQ(symlink("gone", dangling.Path("area/files.bbs").c_str()), 0);
    EXPECT_FALSE(ScanArea("/AREA/", dangling.Path("area"), files, err));
}

TEST(AreaScan, MissingDirectoryIsAFault) {
    TempDir dir;
    AreaFiles files;
    std::string err;
    // The directory was never created. The scan has to fail and name the path, not return an empty
    // area as a success.
    EXPECT_FALSE(ScanArea("/AREA/", dir.Path("nothing"), files, err));
    EXPECT_NE(err.find("nothing"), std::string::npos) << err;
}

}  // namespace
}  // namespace kavro::indexer
