// The paths kavro-srif may name to binkd in its response list.
#include <gtest/gtest.h>

#include <string>

#include "srif/srif.h"

namespace kavro::srif {
namespace {

TEST(ListablePathTest, RefusesWhatBinkdWouldCutOrMisread) {
    const std::string folder = "/srv/files/";
    const struct {
        const char* name;
        std::string path;
        bool listable;
    } cases[] = {
        {"plain", "/srv/files/A.ZIP", true},
        {"empty", "", false},
        {"space", "/srv/my files/A.ZIP", false},
        {"tab", "/srv/files/A\t.ZIP", false},
        {"line end", "/srv/files/A.ZIP\n=/etc/passwd", false},
        {"DEL", "/srv/files/A\x7F.ZIP", false},
        {"high bytes are names", "/srv/files/\xC4\xE4.ZIP", true},
        // With "+" in front and the LF behind, 4093 characters fill binkd's
        // 4095-character line; one more and the tail becomes a line of its own.
        {"longest line", folder + std::string(kMaxListLine - 2 - folder.size(), 'a'), true},
        {"one too long", folder + std::string(kMaxListLine - 1 - folder.size(), 'a'), false},
        {"far too long", folder + std::string(5000, 'a'), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ListablePath(c.path), c.listable) << c.name;
    }
}

}  // namespace
}  // namespace kavro::srif
