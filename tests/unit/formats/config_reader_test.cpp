// The one reader of the configuration file: pieces and their lines, the
// comment rules, the dispatch by the keyword table and the check that holds
// a program's handlers to the table.
#include "formats/config_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_injection.h"
#include "harness.h"

namespace kavro::formats {
namespace {

struct Seen {
    std::vector<std::string> lines;  // keyword, line number and the words after it
};

void Note(Seen& seen, ConfigLine& line) {
    std::string text = std::string(line.keyword.name) + "@" + std::to_string(line.piece.line);
    if (line.RefusedAsCut()) text += " cut";
    while (const auto word = line.words.Next()) text += " " + std::string(*word);
    seen.lines.push_back(text);
}

constexpr std::array kHandlers = {
    ConfigHandler<Seen>{"index", Note},
    ConfigHandler<Seen>{"filearea", Note},
};

TEST(ConfigReader, HandlersAreHeldToTheTable) {
    static_assert(!HandlesItsKeywords(kHandlers, kReadByIndex, kReadByIndex),
                  "kavro-index reads more than these two keywords");
    constexpr std::array kUnknown = {ConfigHandler<Seen>{"indexx", Note}};
    static_assert(!HandlesItsKeywords(kUnknown, 0, kReadByAll | kReadBySrif));
    constexpr std::array kOthers = {ConfigHandler<Seen>{"passwords", Note}};
    static_assert(!HandlesItsKeywords(kOthers, 0, kReadByIndex), "not kavro-index's keyword");
    static_assert(HandlesItsKeywords(kOthers, 0, kReadBySrif));
    constexpr std::array kMisspelt = {ConfigHandler<Seen>{"Passwords", Note}};
    static_assert(!HandlesItsKeywords(kMisspelt, 0, kReadBySrif), "spelt as in the table");
    SUCCEED();
}

// Pieces of 127 characters, a cut line's rest as a piece of the same line,
// comments by the program's rule, other programs' keywords passed over.
TEST(ConfigReader, PiecesLinesAndComments) {
    testing::TempDir dir;
    dir.Write("kavro.cfg", "INDEX /a ;x\r\n; index /b\r\npriv 3\r\nfilearea 1 /" +
                               std::string(130, 'd') + " 0\r\nfilearea 2 /e ; 0\r\nunknown 1\r\n");
    for (const ConfigComments comments : {ConfigComments::FirstWord, ConfigComments::AnyWord}) {
        Seen seen;
        const ConfigResult read =
            ReadConfigPieces(dir.Path("kavro.cfg"), [&](const ConfigPiece& piece) {
                DispatchConfigPiece(piece, comments, kHandlers, seen);
            });
        EXPECT_EQ(read.status, ConfigStatus::Read);
        const bool first = comments == ConfigComments::FirstWord;
        const std::vector<std::string> expected = {
            first ? "index@1 /a ;x" : "index@1 /a", "filearea@4 cut 1 /" + std::string(115, 'd'),
            first ? "filearea@5 2 /e ; 0" : "filearea@5 2 /e"};
        EXPECT_EQ(seen.lines, expected);
    }
}

TEST(ConfigReader, AFileNotOpenedOrNotReadWholeSaysSo) {
    testing::TempDir dir;
    dir.Write("kavro.cfg", "; " + std::string(300, '-') + "\nindex /a\n");
    int pieces = 0;
    const auto count = [&pieces](const ConfigPiece&) { ++pieces; };
    EXPECT_EQ(ReadConfigPieces(dir.Path("none.cfg"), count).status, ConfigStatus::CannotOpen);
    EXPECT_EQ(pieces, 0);
    InjectFault({"kavro.cfg", 200});
    const ConfigResult read = ReadConfigPieces(dir.Path("kavro.cfg"), count);
    ClearFault();
    EXPECT_EQ(read.status, ConfigStatus::CannotRead);
    EXPECT_EQ(ReadConfigPieces(dir.Path("kavro.cfg"), count).status, ConfigStatus::Read);
}

}  // namespace
}  // namespace kavro::formats
