// The run's folder maps: one listing a folder, ordered as the case-blind
// rule takes its entries, and the look-ups through them compared with the
// plain walk that reads every folder afresh.
#include "platform/folder_maps.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/ascii_case.h"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "scoped_env.h"

namespace kavro {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

std::string UpperCaseOf(std::string name) {
    for (char& c : name) c = UpperChar(c);
    return name;
}

TEST(FolderListingTest, TakesTheExactNameElseTheFirstTwinInByteOrder) {
    TempDir tmp;
    for (const char* name : {"abc", "ABC", "Abc", "aBC", "b.TXT", "\xE4x", "zz"}) {
        tmp.Write(name, "");
    }
    FolderListing listing;
    ASSERT_TRUE(listing.Read(tmp.root()));
    EXPECT_EQ(listing.size(), 7u);

    struct Case {
        const char* wanted;
        bool exact;
        const char* first;  // null: no entry, whatever the case
    };
    const std::vector<Case> cases = {
        {"abc", true, "ABC"},      {"ABC", true, "ABC"},      {"aBc", false, "ABC"},
        {"B.txt", false, "b.TXT"}, {"\xE4X", false, "\xE4x"}, {"\xC4x", false, nullptr},
        {"ab", false, nullptr},    {"abcd", false, nullptr},  {"", false, nullptr},
        {"ZZ", false, "zz"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listing.HasExact(c.wanted), c.exact) << c.wanted;
        const std::optional<std::string> taken = listing.EntryFor(c.wanted);
        if (c.first == nullptr) {
            EXPECT_FALSE(taken.has_value()) << c.wanted;
        } else {
            ASSERT_TRUE(taken.has_value()) << c.wanted;
            EXPECT_EQ(*taken, c.exact ? c.wanted : c.first) << c.wanted;
        }
    }

    listing.Add("AAA");
    listing.Add("ABC");  // there already: no second entry
    EXPECT_EQ(listing.size(), 8u);
    EXPECT_EQ(listing.EntryFor("aaa"), "AAA");
    listing.Remove("ABC");
    EXPECT_FALSE(listing.HasExact("ABC"));
    EXPECT_EQ(listing.EntryFor("ABc"), "Abc");
    listing.Remove("nothing");
    EXPECT_EQ(listing.size(), 7u);
}

// What a listing must answer, from the names themselves.
struct PlainFolder {
    std::vector<std::string> names;

    bool HasExact(std::string_view name) const {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    std::optional<std::string> FirstNoCase(std::string_view name) const {
        std::optional<std::string> first;
        for (const std::string& entry : names) {
            if (EqualNoCase(entry, name) && (!first || entry < *first)) first = entry;
        }
        return first;
    }
};

void ExpectSameAnswers(const FolderListing& listing, const PlainFolder& plain,
                       const std::vector<std::string>& asked) {
    EXPECT_EQ(listing.size(), plain.names.size());
    for (const std::string& name : asked) {
        EXPECT_EQ(listing.HasExact(name), plain.HasExact(name)) << name;
        const std::optional<std::string> first = plain.FirstNoCase(name);
        EXPECT_EQ(listing.EntryFor(name), plain.HasExact(name) ? name : first) << name;
    }
}

// Many entries, so that a look-up crosses marks: runs of twins, names that
// share long beginnings (up to the longest a name can be) and names that
// are beginnings of others, asked in every case, then added and removed.
TEST(FolderListingTest, ALargeFolderAnswersAsItsNames) {
    TempDir tmp;
    std::mt19937 rng(18);
    PlainFolder plain;
    const std::string longStem(240, 'n');
    for (int i = 0; i < 150; ++i) {
        std::string name;
        switch (i % 5) {
            case 0:
                name = "nodelist.z" + std::to_string(i);
                break;
            case 1:
                name = "NODELIST.Z" + std::to_string(i - 1).substr(0, 1);
                break;
            case 2:
                name = longStem + std::to_string(i);
                break;
            case 3:
                name = std::string(1 + i % 7, 'a');
                break;
            default:
                name = "f" + std::to_string(rng() % 100000) + ".ZiP";
                break;
        }
        if (plain.HasExact(name)) continue;
        tmp.Write(name, "");
        plain.names.push_back(name);
    }
    FolderListing listing;
    ASSERT_TRUE(listing.Read(tmp.root()));
    ASSERT_GT(listing.size(), 4 * FolderListing::kEntriesPerMark);

    std::vector<std::string> asked = {"", "0", "~", "nodelist", longStem, longStem + "x"};
    for (const std::string& name : plain.names) {
        asked.push_back(name);
        std::string upper = name;
        std::string lower = name;
        for (char& c : upper) c = UpperChar(c);
        for (char& c : lower) c = LowerChar(c);
        asked.push_back(upper);
        asked.push_back(lower);
        asked.push_back(name + "x");
        asked.push_back(name.substr(0, name.size() - 1));
    }
    ExpectSameAnswers(listing, plain, asked);
    // In order and backwards, as a run's candidates come, one after another
    // near the last.
    std::vector<std::string> ordered = asked;
    std::sort(ordered.begin(), ordered.end(), [](const std::string& a, const std::string& b) {
        return UpperCaseOf(a) < UpperCaseOf(b);
    });
    ExpectSameAnswers(listing, plain, ordered);
    std::reverse(ordered.begin(), ordered.end());
    ExpectSameAnswers(listing, plain, ordered);

    for (const std::string name : {"aaaa", "AAAA", "nodelist.Z10", "0", "~~", "aaaa"}) {
        listing.Add(name);
        if (!plain.HasExact(name)) plain.names.push_back(name);
        asked.push_back(name);
    }
    ExpectSameAnswers(listing, plain, asked);
    // A walk that goes on from the last look-up's entry starts afresh in a
    // changed map: asked in order right after a change, names stay right.
    ordered = asked;
    std::sort(ordered.begin(), ordered.end(), [](const std::string& a, const std::string& b) {
        return UpperCaseOf(a) < UpperCaseOf(b);
    });
    ExpectSameAnswers(listing, plain, ordered);
    listing.Add("nodelist.z0a");
    plain.names.push_back("nodelist.z0a");
    ExpectSameAnswers(listing, plain, ordered);

    std::vector<std::string> kept;
    for (std::size_t i = 0; i < plain.names.size(); ++i) {
        if (i % 3 == 0) {
            listing.Remove(plain.names[i]);
        } else {
            kept.push_back(plain.names[i]);
        }
    }
    listing.Remove("not there");
    plain.names = kept;
    ExpectSameAnswers(listing, plain, asked);

    // No host names an entry so long; a map told of one must not answer.
    EXPECT_THROW(listing.Add(std::string(256, 'x')), std::bad_alloc);
}

// Folders of random names from a few letters in both cases, bytes above
// 0x7F and names that begin others, with and without twins: every name is
// asked in every case, at random, and in order at several strides (a
// look-up goes on from the last one's entry, or searches afresh when its
// name lies further on).
TEST(FolderListingTest, RandomFoldersAnswerAsTheirNamesInAnyOrder) {
    const std::string letters = "aAbB.0~\xE4\xC4";
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](std::size_t n) {
            return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
        };
        // Odd seeds: no two names differ only in case.
        const bool twins = seed % 2 == 0;
        TempDir tmp;
        PlainFolder plain;
        while (plain.names.size() < 70) {
            std::string name;
            const std::size_t size = 1 + pick(11);
            for (std::size_t i = 0; i < size; ++i) name += letters[pick(letters.size())];
            if (name == "." || name == "..") continue;
            if (!twins && plain.FirstNoCase(name)) continue;
            if (plain.HasExact(name)) continue;
            tmp.Write(name, "");
            plain.names.push_back(name);
        }
        FolderListing listing;
        ASSERT_TRUE(listing.Read(tmp.root()));

        std::vector<std::string> asked;
        for (const std::string& name : plain.names) {
            std::string lower = name;
            for (char& c : lower) c = LowerChar(c);
            for (const std::string& form :
                 {name, UpperCaseOf(name), lower, name + "a", name.substr(0, name.size() - 1)}) {
                asked.push_back(form);
            }
        }
        std::shuffle(asked.begin(), asked.end(), rng);
        ExpectSameAnswers(listing, plain, asked);
        std::sort(asked.begin(), asked.end(), [](const std::string& a, const std::string& b) {
            return UpperCaseOf(a) < UpperCaseOf(b);
        });
        for (const std::size_t stride :
             {std::size_t{1}, std::size_t{7}, std::size_t{9}, std::size_t{17}, std::size_t{60}}) {
            std::vector<std::string> strided;
            for (std::size_t i = seed % stride; i < asked.size(); i += stride) {
                strided.push_back(asked[i]);
            }
            SCOPED_TRACE("seed " + std::to_string(seed) + ", stride " + std::to_string(stride));
            ExpectSameAnswers(listing, plain, strided);
        }
    }
}

// A listing is put in order by the first eight bytes of each upper-case
// name before the whole names: the order must be the plain one, the
// upper-case spelling and then the bytes, also where names share their
// first eight bytes, begin one another or differ only in case.
TEST(FolderListingTest, EntriesComeInTheOrderOfTheirWholeNames) {
    TempDir tmp;
    const std::string high(8, '\xE4');  // above every ASCII letter
    std::vector<std::string> names = {
        "nodelist.z01",  "NODELIST.Z01", "Nodelist.z02", "nodelist",  "NODELIST.", "nodelis",
        "nodelist.\xE4", "nodelist._",   "nodelist.~",   "a",         "A",         "ab",
        high + "a",      high,           "zzzzzzzz",     "ZZZZZZZZz",
    };
    for (const std::string& name : names) tmp.Write(name, "");
    FolderMaps maps(FolderMaps::Keep::Maps);
    std::vector<std::string> listed;
    ASSERT_TRUE(
        maps.EachEntryName(tmp.root(), [&listed](std::string_view n) { listed.emplace_back(n); }));
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string ua = UpperCaseOf(a);
        const std::string ub = UpperCaseOf(b);
        return ua != ub ? ua < ub : a < b;
    });
    EXPECT_EQ(listed, names);
}

TEST(FolderListingTest, AFolderThatCannotBeListedSaysSo) {
    TempDir tmp;
    tmp.Write("file", "");
    FolderListing listing;
    EXPECT_FALSE(listing.Read(tmp.Path("missing")));
    EXPECT_FALSE(listing.Read(tmp.Path("file")));
}

// A folder the maps could not list is remembered so for the run: its
// entries are asked for by exact name, never searched again case-blind.
TEST(RunFilesTest, AFolderThatCannotBeListedIsRememberedSo) {
    TempDir tmp;
    tmp.Write("FILE", "not a folder");
    const ScopedEnv drive("KAVRO_DRIVE_C", tmp.root());
    RunFiles files;
    EXPECT_FALSE(files.FindRegularFile("C:\\FILE\\X").has_value());
    EXPECT_TRUE(files.maps().ListingFailed(tmp.Path("FILE")));
    EXPECT_FALSE(files.FindRegularFile("C:\\FILE\\X").has_value());
    EXPECT_FALSE(files.maps().ListingFailed(tmp.root()));
}

TEST(RunFilesTest, MapsLiveWithTheRunsHostFiles) {
    TempDir tmp;
    tmp.Write("Sub/x", "");
    RunFiles none(RunFiles::Keep::Nothing);
    EXPECT_EQ(none.maps().MappedFolder(tmp.Path("Sub")), nullptr);
    RunFiles files;
    const FolderListing* listing = files.maps().MappedFolder(tmp.Path("Sub"));
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(files.maps().KnownFolder(tmp.Path("Sub") + "/"), listing);  // one folder, one map
    EXPECT_EQ(files.maps().MappedFolder(tmp.Path("missing")), nullptr);
    EXPECT_EQ(none.maps().KnownFolder(tmp.Path("Sub")), nullptr);
}

// Each run reads the drive directories afresh: the environment may change
// between runs, and a path outside a run follows it at once.
TEST(RunFilesTest, EachRunTakesTheDriveDirectoriesOfItsTime) {
    TempDir one;
    TempDir two;
    one.Write("a/x", "1");
    two.Write("A/X", "22");
    for (int run = 0; run < 2; ++run) {
        const TempDir& dir = run == 0 ? one : two;
        const ScopedEnv drive("KAVRO_DRIVE_C", dir.root());
        RunFiles files;
        for (int look = 0; look < 2; ++look) {  // the second from the run's maps
            const std::optional<FoundFile> found = files.FindRegularFile("C:\\A\\X");
            ASSERT_TRUE(found.has_value()) << run;
            EXPECT_EQ(found->hostPath, dir.Path(run == 0 ? "a/x" : "A/X"));
            EXPECT_EQ(found->file.status.size, run + 1);
        }
    }
    const ScopedEnv unset("KAVRO_DRIVE_C", std::nullopt);
    EXPECT_FALSE(FindRegularFile("C:\\A\\X").has_value());
    RunFiles files;
    EXPECT_FALSE(files.FindRegularFile("C:\\A\\X").has_value());
}

// A folder replaced after the run listed it is not the folder its map
// speaks of: once the run has left it for another folder, its files are
// looked at by path, never through the old folder.
TEST(RunFilesTest, AFolderReplacedSinceItWasListedIsLookedAtByPath) {
    TempDir tmp;
    tmp.Write("area/file", "old");
    tmp.Write("other/file", "x");
    const ScopedEnv drive("KAVRO_DRIVE_C", tmp.root());
    RunFiles files;
    ASSERT_TRUE(files.MapPath("C:\\AREA\\FILE", PathUse::Existing).has_value());  // maps the folder
    const FolderListing* listing = files.maps().KnownFolder(tmp.Path("area"));
    ASSERT_NE(listing, nullptr);
    ASSERT_TRUE(files.FindRegularFile("C:\\OTHER\\FILE").has_value());  // the run moves on

    fs::rename(tmp.Path("area"), tmp.Path("gone"));
    tmp.Write("area/file", "newer");
    const std::optional<FoundFile> found = files.FindRegularFile("C:\\AREA\\FILE");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->hostPath, tmp.Path("area/file"));
    EXPECT_EQ(found->file.status.size, 5);
    EXPECT_EQ(files.maps().FolderHandle(*listing, tmp.Path("area")), -1);
    EXPECT_GE(files.maps().FolderHandle(*listing, tmp.Path("gone")), 0);
}

// The folder listed last keeps the descriptor it was read through: replaced
// while the run looks at its files, it is seen as it was listed, as its map
// sees it.
TEST(RunFilesTest, TheFolderListedLastIsSeenAsItWasListed) {
    TempDir tmp;
    tmp.Write("area/file", "old");
    const ScopedEnv drive("KAVRO_DRIVE_C", tmp.root());
    RunFiles files;
    ASSERT_TRUE(files.MapPath("C:\\AREA\\FILE", PathUse::Existing).has_value());  // maps the folder
    const FolderListing* listing = files.maps().KnownFolder(tmp.Path("area"));
    ASSERT_NE(listing, nullptr);
    EXPECT_GE(files.maps().OpenFolderHandle(*listing), 0);

    fs::rename(tmp.Path("area"), tmp.Path("gone"));
    tmp.Write("area/file", "newer");
    const std::optional<FoundFile> found = files.FindRegularFile("C:\\AREA\\FILE");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->file.status.size, 3);
}

// A path that goes on from the folder looked in last, as that look-up wrote
// it, is answered in that folder without being read again; paths that only
// begin like it, or that write the folder otherwise, are read in full.
// Every answer is the walk's, whichever path came before it.
TEST(RunFilesTest, PathsThroughTheLastFolderAnswerAsTheWalk) {
    TempDir tmp;
    for (const char* name : {"files/area/one", "files/area/TWO", "files/area/two",
                             "files/area/sub/one", "files/other/one", "files/one"}) {
        tmp.Write(name, name);
    }
    const std::vector<std::string> paths = {
        "C:\\FILES\\AREA\\ONE",     "C:\\FILES\\AREA\\two",
        "C:\\FILES\\AREA\\Two",     "C:/FILES/AREA/ONE",
        "C:\\FILES\\\\AREA\\ONE",   "C:\\FILES\\.\\AREA\\ONE",
        "C:\\FILES\\AREA\\.",       "C:\\FILES\\AREA\\..",
        "C:\\FILES\\AREA\\..\\ONE", "C:\\FILES\\AREA\\SUB\\ONE",
        "C:\\FILES\\AREA\\ONE\\",   "C:\\FILES\\AREA\\NONE",
        "C:\\FILES\\AREA\\ONE:X",   "C:\\FILES\\AREA\\" + std::string("ONE\0X", 5),
        "C:\\FILES\\AREA2\\ONE",    "C:\\FILES\\AREA",
        "C:\\FILES\\OTHER\\ONE",    "c:\\files\\area\\one",
        "C:\\FILES\\AREA\\ONE.",    "C:FILES\\AREA\\ONE",
    };
    const ScopedEnv drive("KAVRO_DRIVE_C", tmp.root());
    auto answers = [](HostFiles& files, const std::string& dos) {
        const std::optional<FoundFile> found = files.FindRegularFile(dos);
        return files.MapPath(dos, PathUse::Existing).value_or("(nothing)") + " | " +
               files.MapPath(dos, PathUse::Create).value_or("(nothing)") + " | " +
               (found ? found->hostPath + " " + std::to_string(found->file.status.size)
                      : "(no file)");
    };
    std::vector<std::string> plain;
    for (const std::string& dos : paths) {
        RunFiles afresh(RunFiles::Keep::Nothing);
        plain.push_back(answers(afresh, dos));
    }
    // Each path right after each other one, so that every written form of
    // the folder comes before every path.
    RunFiles files;
    for (std::size_t before = 0; before < paths.size(); ++before) {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            answers(files, paths[before]);
            EXPECT_EQ(answers(files, paths[i]), plain[i]) << paths[before] << " then " << paths[i];
        }
    }
}

// What a listing said holds for the run: a file that comes afterwards under
// the name as written into a folder the run has listed is not seen, nor is
// one below a folder the maps know in another case; a folder the run never
// had to list (its names as written) is looked at afresh each time.
TEST(RunFilesTest, TheListingsAnswerForTheWholeRun) {
    TempDir tmp;
    tmp.Write("area/file", "x");
    tmp.Write("AREA2/FILE", "x");
    const ScopedEnv drive("KAVRO_DRIVE_C", tmp.root());
    RunFiles files;
    ASSERT_TRUE(files.FindRegularFile("C:\\AREA\\FILE").has_value());   // lists c/ and area/
    ASSERT_TRUE(files.FindRegularFile("C:\\AREA2\\FILE").has_value());  // as written: no listing
    ASSERT_EQ(files.maps().KnownFolder(tmp.Path("AREA2")), nullptr);

    tmp.Write("area/NEW", "came later");
    tmp.Write("AREA/NEW", "came later, as written");
    tmp.Write("AREA2/NEW", "came later");
    EXPECT_FALSE(files.FindRegularFile("C:\\AREA\\NEW").has_value());
    EXPECT_FALSE(files.MapPath("C:\\AREA\\NEW", PathUse::Existing).has_value());
    EXPECT_TRUE(files.FindRegularFile("C:\\AREA2\\NEW").has_value());
}

// ---- The cached look-up against the plain walk --------------------------------

// Names of few letters in every case, so that twins are common.
const std::vector<std::string> kStems = {"a", "ab", "b.x", "AB", "Ab", "aB", "B.X", "b.X"};

// One random system of folders, files and links below root, the same for
// the same seed.
void BuildTree(const std::string& root, std::uint32_t seed) {
    fs::create_directories(root);
    std::mt19937 rng(seed);
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    std::vector<std::string> folders = {""};
    for (int i = 0; i < 12; ++i) {
        const std::string parent = folders[pick(folders.size())];
        const std::string rel = parent + (parent.empty() ? "" : "/") + kStems[pick(kStems.size())];
        std::error_code ec;
        if (fs::create_directories(root + "/" + rel, ec)) folders.push_back(rel);
    }
    for (int i = 0; i < 30; ++i) {
        const std::string parent = folders[pick(folders.size())];
        const std::string rel = root + "/" + parent + "/" + kStems[pick(kStems.size())];
        std::error_code ec;
        if (fs::exists(fs::symlink_status(rel, ec))) continue;
        switch (pick(5)) {
            case 0:  // a link to a file or a folder of the tree
                fs::create_symlink(root + "/" + folders[pick(folders.size())], rel, ec);
                break;
            case 1:  // a link that leads nowhere
                fs::create_symlink(root + "/nowhere", rel, ec);
                break;
            default: {
                // Sizes tell the files apart in the outcomes.
                FILE* f = std::fopen(rel.c_str(), "w");
                if (f != nullptr) {
                    std::fputs(rel.substr(root.size()).c_str(), f);
                    std::fclose(f);
                }
            }
        }
    }
}

// True when the file found is the one at its host path now.
bool SameInode(const std::string& hostPath, const RegularFile& file) {
    struct stat st;
    return stat(hostPath.c_str(), &st) == 0 &&
           static_cast<std::uint64_t>(st.st_ino) == file.inode &&
           static_cast<std::uint64_t>(st.st_dev) == file.device;
}

// A DOS path of one to four components in random case, some of them not in
// the tree, "." or "..".
std::string RandomDosPath(std::mt19937& rng) {
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    std::string path = "C:";
    const std::size_t parts = 1 + pick(4);
    for (std::size_t i = 0; i < parts; ++i) {
        std::string part;
        switch (pick(12)) {
            case 0:
                part = "..";
                break;
            case 1:
                part = ".";
                break;
            case 2:
                part = "none";
                break;
            default:
                part = kStems[pick(kStems.size())];
                for (char& c : part) {
                    if (pick(2) == 0)
                        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                }
        }
        path += (pick(2) == 0 ? "\\" : "/") + part;
    }
    return path;
}

// What a look-up or a creation gave, with the tree's own root taken out.
std::string Outcome(const std::optional<std::string>& host, const std::string& root) {
    if (!host) return "(nothing)";
    if (host->rfind(root, 0) == 0) return "ROOT" + host->substr(root.size());
    return *host;
}

// A run: look-ups of every kind, and files created and removed through the
// path mapping between them; every outcome, in order.
std::vector<std::string> RunScript(HostFiles& files, const std::string& root, std::uint32_t seed) {
    std::mt19937 rng(seed * 7919u + 1);
    std::vector<std::string> outcomes;
    for (int step = 0; step < 400; ++step) {
        const std::string dos = RandomDosPath(rng);
        switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
            case 0: {  // a file the run creates (a packet, a log)
                File created = OpenFile(&files, dos, "w", Share::Plain);
                outcomes.push_back("create " + dos + " " + (created ? "ok" : "failed"));
                break;
            }
            case 1:  // a file the run removes (the request list)
                outcomes.push_back("remove " + dos + " " +
                                   (RemoveFile(&files, dos) ? "ok" : "failed"));
                break;
            case 2:
                outcomes.push_back("for create " + dos + " " +
                                   Outcome(files.MapPath(dos, PathUse::Create), root));
                break;
            default: {
                const std::optional<FileStatus> st = StatFile(dos);
                const std::optional<FoundFile> found = files.FindRegularFile(dos);
                outcomes.push_back(
                    dos + " " + Outcome(files.MapPath(dos, PathUse::Existing), root) + " " +
                    (st ? std::to_string(st->size) : "no file") + " " +
                    Outcome(found ? std::optional<std::string>(found->hostPath) : std::nullopt,
                            root) +
                    (found ? " " + std::to_string(found->file.status.size) +
                                 (SameInode(found->hostPath, found->file) ? "" : " elsewhere")
                           : ""));
            }
        }
    }
    return outcomes;
}

// The same run on two copies of one tree, once with the maps and once
// without, gives the same outcomes step by step and leaves the same tree.
TEST(FolderMapDifferentialTest, CachedLookUpsAnswerAsThePlainWalk) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        // The drive lies deeper than ".." can climb from it in one path, so
        // that the two runs never meet outside their own folders.
        TempDir plainDir;
        TempDir mappedDir;
        const std::string drive = "1/2/3/4/C";
        BuildTree(plainDir.Path(drive), seed);
        BuildTree(mappedDir.Path(drive), seed);

        std::vector<std::string> plain;
        {
            const ScopedEnv driveC("KAVRO_DRIVE_C", plainDir.Path(drive));
            RunFiles afresh(RunFiles::Keep::Nothing);
            plain = RunScript(afresh, plainDir.root(), seed);
        }
        std::vector<std::string> mapped;
        {
            const ScopedEnv driveC("KAVRO_DRIVE_C", mappedDir.Path(drive));
            RunFiles files;
            mapped = RunScript(files, mappedDir.root(), seed);
        }
        ASSERT_EQ(plain.size(), mapped.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
            ASSERT_EQ(plain[i], mapped[i]) << "seed " << seed << ", step " << i;
        }

        std::vector<std::string> plainTree, mappedTree;
        for (const auto& e : fs::recursive_directory_iterator(plainDir.root())) {
            plainTree.push_back(e.path().string().substr(plainDir.root().size()));
        }
        for (const auto& e : fs::recursive_directory_iterator(mappedDir.root())) {
            mappedTree.push_back(e.path().string().substr(mappedDir.root().size()));
        }
        std::sort(plainTree.begin(), plainTree.end());
        std::sort(mappedTree.begin(), mappedTree.end());
        EXPECT_EQ(plainTree, mappedTree) << "seed " << seed;
    }
}

// A file the run creates takes an existing entry that differs only in case,
// also in a folder the run has mapped, and is found afterwards in any case.
TEST(FolderMapDifferentialTest, ACreatedFileTakesItsTwinAndIsFoundLater) {
    TempDir tmp;
    tmp.Write("out/kavr0001.pkt", "old");
    tmp.Write("out/other", "");
    const ScopedEnv drive("KAVRO_DRIVE_C", tmp.root());
    RunFiles files;
    ASSERT_TRUE(files.MapPath("C:\\OUT\\OTHER", PathUse::Existing).has_value());  // maps the folder
    {
        File taken = OpenFile(&files, "C:\\OUT\\KAVR0001.PKT", "wbx", Share::Plain);
        EXPECT_FALSE(taken);  // the twin is the file: an exclusive create fails
    }
    {
        File log = OpenFile(&files, "C:\\OUT\\KAVRO.LOG", "a", Share::Plain);
        ASSERT_TRUE(log);
    }
    EXPECT_EQ(files.MapPath("C:\\OUT\\kavro.log", PathUse::Existing), tmp.Path("out/KAVRO.LOG"));
    EXPECT_TRUE(RemoveFile(&files, "c:/out/Kavro.Log"));
    EXPECT_FALSE(files.MapPath("C:\\OUT\\KAVRO.LOG", PathUse::Existing).has_value());
    EXPECT_EQ(tmp.List("out"), (std::vector<std::string>{"kavr0001.pkt", "other"}));
}

}  // namespace
}  // namespace kavro
