// The summary of the names kavro-index left out: one line per folder and
// reason, whatever the reason says, with a count and the first names.
#include "indexer/skipped_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavro::indexer {
namespace {

using Lines = std::vector<std::string>;

TEST(SkippedSummary, OneLinePerFolderAndReasonInTheOrderMet) {
    std::vector<SkippedName> skipped;
    for (int i = 0; i < 4464; ++i)
        skipped.push_back(
            {"/srv/big/F" + std::to_string(i) + ".ZIP", "the area holds 65536 files"});
    // Put between F1 and F2, so a group must be gathered across other entries: /srv/big/ still
    // gets one line for its 4464 names.
    skipped.insert(skipped.begin() + 2, {"/srv/big/a b", "holds a blank or control character"});
    skipped.push_back({"/srv/small/passwords", "configured secret file left out"});
    skipped.push_back({"/srv/small/a long name.txt", "longer than 12 characters"});
    skipped.push_back({"/srv/small/another long name", "longer than 12 characters"});
    // The same reason as in /srv/big/ but another folder, hence a line of its own. The escape
    // character must come out as the text \x1B, not as a raw byte.
    skipped.push_back({"/srv/small/\x1b[2Jx", "holds a blank or control character"});
    // No slash, so the folder part is empty and the line reads "in :".
    skipped.push_back({"bare", "a reason"});
    EXPECT_EQ(SummariseSkipped(skipped),
              (Lines{
                  "4464 names in /srv/big/: the area holds 65536 files: F0.ZIP, F1.ZIP, F2.ZIP "
                  "and 4461 more",
                  "1 name in /srv/big/: holds a blank or control character: a b",
                  "1 name in /srv/small/: configured secret file left out: passwords",
                  "2 names in /srv/small/: longer than 12 characters: a long name.txt, another "
                  "long name",
                  "1 name in /srv/small/: holds a blank or control character: \\x1B[2Jx",
                  "1 name in : a reason: bare",
              }));
    // The second argument is how many names are shown: 4464 less 1 leaves 4463 more, where the
    // default of three leaves 4461.
    EXPECT_EQ(SummariseSkipped(skipped, 1)[0],
              "4464 names in /srv/big/: the area holds 65536 files: F0.ZIP and 4463 more");
    EXPECT_EQ(SummariseSkipped({}), Lines{});
}

TEST(SkippedSummary, TheListHasEveryName) {
    // Same folder and reason, yet one line per name, with the control character written out.
    EXPECT_EQ(ListSkipped({{"/srv/a/x\x7f", "why"}, {"/srv/a/y", "why"}}),
              (Lines{"/srv/a/x\\x7F: why", "/srv/a/y: why"}));
}

}  // namespace
}  // namespace kavro::indexer
