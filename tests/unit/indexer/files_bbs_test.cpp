// FILES.BBS as sysops write it: names, blanks, descriptions, continuation
// and comment lines.
#include "indexer/files_bbs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kavro::indexer {
namespace {

using Descriptions = std::map<std::string, std::string>;

// Copies the parsed entries into an ordered map, which a table row can be compared with directly.
Descriptions Parse(std::string_view text) {
    const FilesBbs bbs = ParseFilesBbs(text);
    return Descriptions(bbs.byName.begin(), bbs.byName.end());
}

struct Case {
    const char* what;
    std::string text;
    Descriptions expected;
};

// Each row is a whole file and the complete set of entries expected from it, so an entry too many
// fails as well as a missing one.
TEST(FilesBbs, Layouts) {
    // Names come out in upper case. A header closes the entry above it, so an indented line after
    // it is dropped, while a blank line leaves the entry open. A repeated name loses its
    // continuation lines too: "more" does not join "first". The literal after \x1A is split
    // because the B of B.ZIP would otherwise be read as another hexadecimal digit.
    const Case cases[] = {
        {"name, blanks, description", "ARC.ZIP     An archiver\r\n", {{"ARC.ZIP", "An archiver"}}},
        {"a tab between name and text", "ARC.ZIP\tAn archiver\n", {{"ARC.ZIP", "An archiver"}}},
        {"names found case-blind", "arc.zip An archiver\n", {{"ARC.ZIP", "An archiver"}}},
        {"a name alone has an empty description", "ARC.ZIP\r\n", {{"ARC.ZIP", ""}}},
        {"blank continuation lines join with one blank",
         "ARC.ZIP An archiver\r\n            for DOS\r\n",
         {{"ARC.ZIP", "An archiver for DOS"}}},
        {"+ and | continuation lines",
         "ARC.ZIP An archiver\n+ for DOS\n | and OS/2\n",
         {{"ARC.ZIP", "An archiver for DOS and OS/2"}}},
        {"comment and header lines",
         "-- Archivers --\r\n; note\r\nARC.ZIP An archiver\r\n",
         {{"ARC.ZIP", "An archiver"}}},
        {"a header ends the entry above it",
         "ARC.ZIP An archiver\n--- Games ---\n    under the header\nDOOM.ZIP A game\n",
         {{"ARC.ZIP", "An archiver"}, {"DOOM.ZIP", "A game"}}},
        {"continuation before any entry is dropped", "   stray text\nA.ZIP a\n", {{"A.ZIP", "a"}}},
        {"blank lines are passed over",
         "\r\n   \r\nA.ZIP a\r\n\r\n  more\r\n",
         {{"A.ZIP", "a more"}}},
        {"the first entry of a name wins",
         "A.ZIP first\nA.ZIP second\n  more\n",
         {{"A.ZIP", "first"}}},
        {"Ctrl-Z ends the file",
         "A.ZIP a\r\n\x1A"
         "B.ZIP b\r\n",
         {{"A.ZIP", "a"}}},
        {"control characters become blanks",
         std::string("A.ZIP one\x07two\x1b"
                     "three\n"),
         {{"A.ZIP", "one two three"}}},
        {"a last line without line end", "A.ZIP a", {{"A.ZIP", "a"}}},
        {"trailing blanks dropped", "A.ZIP a   \t\r\n", {{"A.ZIP", "a"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Parse(c.text), c.expected) << c.what;
    }
}

TEST(FilesBbs, DescriptionIsCutAtWhatFilesDmpHolds) {
    // The first line already passes the limit by itself, so the continuation line, marked by its
    // leading blanks, must add nothing.
    const std::string text = "A.ZIP " + std::string(70000, 'x') + "\n  " + std::string(10, 'y');
    const FilesBbs bbs = ParseFilesBbs(text);
    // Must come before the size is read, since a name that is not listed gives a null pointer, as
    // B.ZIP shows below.
    ASSERT_NE(DescriptionOf(bbs, "A.ZIP"), nullptr);
    EXPECT_EQ(DescriptionOf(bbs, "A.ZIP")->size(), kMaxDescription);
    EXPECT_EQ(DescriptionOf(bbs, "B.ZIP"), nullptr);
}

}  // namespace
}  // namespace kavro::indexer
