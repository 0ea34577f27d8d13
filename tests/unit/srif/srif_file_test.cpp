/*
 * Feeds literal SRIF text to ParseSrif and address strings to ParseFtnAddress, then checks what
 * comes back. A parse yields either a filled info or an error text, so each test settles which one
 * it has before it looks at fields. Accepted texts show how values are trimmed, repeated and
 * clamped, while refused ones pin the exact error wording. No files are opened: the paths in the
 * samples are plain values.
 */
#include "srif/srif_file.h"

#include "base/config_values.h"

#include <gtest/gtest.h>

#include <string>

namespace kavro::srif {
namespace {

// A SRIF as binkd 1.1a writes it for a protected session.
constexpr const char* kBinkdSrif =
    "Sysop Ann Requester\n"
    "AKA 2:5020/1@fidonet\n"
    "AKA 2:5020/1.7\n"
    "Baud 115200\n"
    "Time -1\n"
    "RequestList /var/spool/binkd/in/8420bf5e.req\n"
    "ResponseList /var/spool/binkd/out/139c0001.rsp\n"
    "RemoteStatus PROTECTED\n"
    "SystemStatus LISTED\n"
    "CallerID 127.0.0.1\n"
    "SessionType OTHER\n";

TEST(ParseSrifTest, ReadsEveryKeywordBinkdWrites) {
    const SrifRead read = ParseSrif(kBinkdSrif);
    ASSERT_TRUE(read.info) << read.error;
    // The ASSERT above must come first, since dereferencing an empty info would be undefined; it
    // leaves the test on failure.
    const SrifInfo& info = *read.info;
    EXPECT_EQ(info.sysop, "Ann Requester");
    // AKA lines accumulate in file order, with the domain kept as written.
    EXPECT_EQ(info.akas, (std::vector<std::string>{"2:5020/1@fidonet", "2:5020/1.7"}));
    EXPECT_EQ(info.baud, 115200);
    // A negative time passes through unchanged and is not treated as unreadable.
    EXPECT_EQ(info.minutes, -1);
    EXPECT_EQ(info.requestList, "/var/spool/binkd/in/8420bf5e.req");
    EXPECT_EQ(info.responseList, "/var/spool/binkd/out/139c0001.rsp");
    EXPECT_TRUE(info.protectedSession);
}

TEST(ParseSrifTest, KeywordsAreCaseBlindInAnyOrderWithCrLfAndExtraKeywords) {
    const SrifRead read = ParseSrif(
        "responselist /o/r.rsp\r\n"
        "Password secret\r\n"
        "OurAKA 2:250/10\r\n"
        "  REQUESTLIST   /i/a b.req  \r\n"
        "remotestatus protected\r\n"
        "aka 1:2/3\r\n"
        "unknown keyword with words\r\n");
    ASSERT_TRUE(read.info) << read.error;
    EXPECT_EQ(read.info->requestList, "/i/a b.req");  // spaces inside a value stay
    EXPECT_EQ(read.info->responseList, "/o/r.rsp");
    EXPECT_TRUE(read.info->protectedSession);
    EXPECT_FALSE(read.info->sysop);
    EXPECT_FALSE(read.info->baud);
}

// AKA is the exception, as its lines add up. For the session status the rule means that a later
// PROTECTED cannot raise a session already read as UNPROTECTED.
TEST(ParseSrifTest, TheFirstOfARepeatedKeywordCounts) {
    const SrifRead read = ParseSrif(
        "AKA 1:2/3\nRequestList /a.req\nRequestList /b.req\nResponseList /a.rsp\n"
        "RemoteStatus UNPROTECTED\nRemoteStatus PROTECTED\nBaud 2400\nBaud 9600\n");
    ASSERT_TRUE(read.info) << read.error;
    EXPECT_EQ(read.info->requestList, "/a.req");
    EXPECT_FALSE(read.info->protectedSession);
    EXPECT_EQ(read.info->baud, 2400);
}

TEST(ParseSrifTest, NumbersThatDoNotReadAreAbsentAndHugeOnesAreHeld) {
    const SrifRead read =
        ParseSrif("AKA 1:2/3\nRequestList /a\nResponseList /b\nBaud fast\nTime 99999999999\n");
    ASSERT_TRUE(read.info) << read.error;
    EXPECT_FALSE(read.info->baud);
    // 99999999999 does not fit a 32-bit int, so it is held at the largest one, whereas "fast" has
    // no number to hold and leaves baud empty.
    EXPECT_EQ(read.info->minutes, 2147483647);
}

// A keyword without a value counts as missing. When several are missing, the AKA is reported
// first, as the empty text shows. One bad AKA refuses the whole file even if a good one follows.
// The NUL row passes its length of 10 because a plain literal would end at the NUL.
TEST(ParseSrifTest, RefusesWhatCannotBeAnswered) {
    const std::string good = "AKA 1:2/3\nRequestList /a\nResponseList /b\n";
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"", "names no AKA"},
        {"RequestList /a\nResponseList /b\n", "names no AKA"},
        {"AKA\nRequestList /a\nResponseList /b\n", "names no AKA"},
        {"AKA 1:2/3\nResponseList /b\n", "names no RequestList"},
        {"AKA 1:2/3\nRequestList\nResponseList /b\n", "names no RequestList"},
        {"AKA 1:2/3\nRequestList /a\n", "names no ResponseList"},
        {"AKA fidonet\nRequestList /a\nResponseList /b\n", "has an AKA that is no address"},
        {"AKA 0:2/3\nAKA 1:2/3\nRequestList /a\nResponseList /b\n",
         "has an AKA that is no address"},
        {good + std::string("Sysop A\0B\n", 10), "holds a NUL byte"},
        {good + "Sysop " + std::string(kMaxSrifLine, 'x') + "\n", "has a line too long"},
        {"\x01\x02\xff garbage\n\n\t\n", "names no AKA"},
    };
    for (const auto& c : cases) {
        const SrifRead read = ParseSrif(c.text);
        EXPECT_FALSE(read.info) << c.text;
        EXPECT_EQ(read.error, c.error) << c.text;
    }
    // Unreadable lines alone are no error once the three required keywords are there.
    EXPECT_TRUE(ParseSrif(good + "garbage line\n\x01\x02\n").info);
}

// A missing point reads as 0. Each part may reach 65535, but zone 0 is refused, and so are leading
// blanks, signs and trailing characters.
TEST(ParseFtnAddressTest, ReadsFourDimensionsWithOrWithoutDomain) {
    const struct {
        const char* text;
        bool ok;
        Address addr;
    } cases[] = {
        {"2:5020/1", true, {2, 5020, 1, 0}},
        {"2:5020/1.7", true, {2, 5020, 1, 7}},
        {"2:5020/1@fidonet", true, {2, 5020, 1, 0}},
        {"2:5020/1.7@fidonet", true, {2, 5020, 1, 7}},
        {"65535:65535/65535.65535", true, {65535, 65535, 65535, 65535}},
        {"65536:1/1", false, {}},
        {"0:1/1", false, {}},
        {"5020/1", false, {}},
        {"2:5020", false, {}},
        {"2:5020/", false, {}},
        {"2:5020/1.", false, {}},
        {"2:5020/1x", false, {}},
        {"-2:5020/1", false, {}},
        {" 2:5020/1", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        const std::optional<Address> addr = ParseFtnAddress(c.text);
        // Stops at the first row whose outcome differs, which also guards the dereferences below.
        ASSERT_EQ(addr.has_value(), c.ok) << c.text;
        if (!addr) continue;
        EXPECT_EQ(addr->zone, c.addr.zone) << c.text;
        EXPECT_EQ(addr->net, c.addr.net) << c.text;
        EXPECT_EQ(addr->node, c.addr.node) << c.text;
        EXPECT_EQ(addr->point, c.addr.point) << c.text;
    }
}

}  // namespace
}  // namespace kavro::srif
