// The file list's text: headings, columns, wrapped descriptions, totals,
// and the line rules (at most 79 characters, CR LF, no control bytes).
#include "indexer/file_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scoped_env.h"

namespace kavro::indexer {
namespace {

// Splits at CR LF and keeps empty lines, so the blank lines between areas can be compared too.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            // ADD_FAILURE rather than an ASSERT, which cannot be used in a function that returns a
            // value. The unfinished rest is left out of the result.
            ADD_FAILURE() << "text after the last CR LF";
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

constexpr std::int64_t k2026_12_17 = 1797465600;  // 00:00 UTC

TEST(FileList, ColumnsWrapAndTotals) {
    // Fixes the time zone, as the times below lie at the very edges of a day.
    testing::ScopedEnv tz("TZ", "UTC");
    // 86399 seconds after midnight is still 2026-12-17, and one second before it is 2026-12-16.
    // The other entries try an empty description, a control byte, a long name and a size of ten
    // digits.
    const std::vector<ListedArea> areas = {
        {"Utilities for DOS",
         {{"UTIL1.ZIP", 5000, k2026_12_17, "Utility one"},
          {"NODESC.ARJ", 0, k2026_12_17 + 86399, ""},
          {"fidonet-policy4.txt", 123456, k2026_12_17 - 1, "The policy\x01 of FidoNet"},
          {"WRAP.TXT", 9999999999, k2026_12_17,
           "A description long enough to need a second line, and one word "
           "Averyveryveryveryveryveryveryveryveryverylongwordwithoutanyblank end"}}},
        {"Empty", {}},
    };
    // Sizes end in column 23 and descriptions start in column 36, which leaves 79 - 35 = 44
    // characters for text. "A description long enough to need a second" takes 42, so "line," moves
    // down; a word longer than 44 is cut there. A name too long for its column gets a line to
    // itself, and the control byte turns into a blank.
    const std::vector<std::string> expected = {
        "Utilities for DOS",
        "-----------------",
        "UTIL1.ZIP          5000 2026-12-17 Utility one",
        "NODESC.ARJ            0 2026-12-17",
        "fidonet-policy4.txt",
        "                 123456 2026-12-16 The policy  of FidoNet",
        "WRAP.TXT     9999999999 2026-12-17 A description long enough to need a second",
        "                                   line, and one word",
        "                                   Averyveryveryveryveryveryveryveryveryverylon",
        "                                   gwordwithoutanyblank end",
        "",
        "Empty",
        "-----",
        "",
        "4 files, 10000128455 bytes, in 2 areas",
    };
    const std::string text = FileListText(areas);
    EXPECT_EQ(Lines(text), expected);
    for (const std::string& line : Lines(text)) {
        EXPECT_LE(line.size(), kMaxListLine) << line;
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // count as control bytes.
        for (char c : line) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << line;
    }
}

TEST(FileList, NothingToListStillTellsTheTotals) {
    EXPECT_EQ(FileListText({}), "0 files, 0 bytes, in 0 areas\r\n");
}

TEST(FileList, LinesNeverPassColumn79) {
    // Heading, name, description and size are each too wide for their places. Only the line length
    // is checked here, not how the text is broken.
    const std::vector<ListedArea> areas = {
        {std::string(100, 'H'),
         {{std::string(79, 'n'), 1, 0, std::string(300, 'd')},
          {"HUGE.BIN", 99999999999999, 0, "Beyond ten digits"}}}};
    for (const std::string& line : Lines(FileListText(areas)))
        EXPECT_LE(line.size(), kMaxListLine) << line;
}

}  // namespace
}  // namespace kavro::indexer
