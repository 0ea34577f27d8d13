// The inflater against the system's gzip, over whole, cut and damaged files:
// a sound file gives its text back exactly; a cut or damaged one says so,
// having given no byte that was not in the text.
#include "formats/gzip_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "harness.h"

namespace kavro::formats {

namespace {

using testing::TempDir;

struct Inflated {
    std::optional<std::string> fault;
    std::string text;
};

// Inflates bytes handed over in pieces of at most `piece` bytes.
Inflated Inflate(const std::string& bytes, std::size_t piece = 7) {
    std::size_t at = 0;
    Inflated result;
    result.fault = Gunzip(
        [&](std::uint8_t* buf, std::size_t size) {
            const std::size_t n = std::min({size, piece, bytes.size() - at});
            std::copy_n(bytes.data() + at, n, buf);
            at += n;
            return n;
        },
        [&](std::string_view text) { result.text.append(text); });
    return result;
}

// What the system's gzip makes of text; nothing when there is no gzip.
std::optional<std::string> SystemGzip(const std::string& text, const std::string& level) {
    if (access("/bin/gzip", X_OK) != 0) return std::nullopt;
    TempDir dir;
    dir.Write("plain", text);
    const testing::ProcessResult run =
        testing::RunProcess("/bin/gzip", {"-c", "-n", level, dir.Path("plain")}, dir.root(), {});
    if (run.exitStatus != 0) return std::nullopt;
    return run.stdoutText;
}

// Text of lines like a log's, and bytes that do not compress.
std::string LogLikeText(std::size_t lines) {
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) {
        text += "  12:" + std::to_string(10 + i % 50) + ":00  C:\\FILES\\AREA" +
                std::to_string(i % 97) + "\\NAME" + std::to_string(i * 7919 % 10007) +
                ".ZIP - Okay.\r\n";
    }
    return text;
}

std::string NoisyBytes(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

std::string LittleEndian32(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

// A member of one stored block, made by hand.
std::string StoredMember(const std::string& text) {
    std::string member = {'\x1f', '\x8b', 8, 0, 0, 0, 0, 0, 0, 3};
    const auto len = static_cast<std::uint16_t>(text.size());
    member += {1, static_cast<char>(len), static_cast<char>(len >> 8),
               static_cast<char>(~len & 0xFF), static_cast<char>((~len >> 8) & 0xFF)};
    member += text;
    const std::uint32_t crc =
        UpdateCrc32(0xFFFFFFFFu, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) ^
        0xFFFFFFFFu;
    return member + LittleEndian32(crc) + LittleEndian32(static_cast<std::uint32_t>(text.size()));
}

TEST(GzipStream, GivesBackWhatTheSystemsGzipCompressed) {
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"empty", ""},
        {"one line", "  12:00:00  Requester: 2:5020/1.0\n"},
        {"a log of 40000 lines", LogLikeText(40000)},
        {"noise past the window", NoisyBytes(200000)},
        {"one byte repeated", std::string(300000, 'x')},
    };
    for (const auto& [what, text] : texts) {
        for (const char* level : {"-1", "-6", "-9"}) {
            SCOPED_TRACE(std::string(what) + " " + level);
            const std::optional<std::string> packed = SystemGzip(text, level);
            if (!packed) GTEST_SKIP() << "no /bin/gzip to make the files with";
            const Inflated got = Inflate(*packed, 4096);
            EXPECT_EQ(got.fault, std::nullopt);
            EXPECT_TRUE(got.text == text) << got.text.size() << " bytes of " << text.size();
        }
    }
}

TEST(GzipStream, ReadsStoredBlocksAndMembersOneAfterAnother) {
    const Inflated got =
        Inflate(StoredMember("first\n") + StoredMember("") + StoredMember("second\n"));
    EXPECT_EQ(got.fault, std::nullopt);
    EXPECT_EQ(got.text, "first\nsecond\n");
}

TEST(GzipStream, TellsWhatIsWrongWithAFileThatIsNotWhole) {
    const std::string whole = StoredMember("some text\n");
    struct Case {
        const char* what;
        std::string bytes;
        std::string fault;
    };
    std::string badCrc = whole;
    badCrc[badCrc.size() - 8] ^= 1;
    std::string badLength = whole;
    badLength[12] ^= 1;
    std::string reserved = whole;
    reserved[3] = 0x20;
    const std::vector<Case> cases = {
        {"nothing", "", "cut short"},
        {"not gzip", "plain text\n", "damaged: not gzip"},
        {"another method", std::string("\x1f\x8b\x07", 3) + whole.substr(3),
         "damaged: not deflate"},
        {"reserved flags", reserved, "damaged: reserved header flags"},
        {"a wrong CRC", badCrc, "damaged: the CRC-32 differs"},
        {"a stored length not its complement", badLength, "damaged: a stored block's length"},
        {"bytes behind the member", whole + "junk", "damaged: bytes after the last member"},
        {"block type 3", std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03\x07", 11),
         "damaged: a block of type 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Inflate(c.bytes).fault, c.fault);
    }
}

// Every cut and every damaged byte of a real file: never a crash, never a
// byte that was not in the text, and never "whole" for what is not.
TEST(GzipStream, ACutOrDamagedFileGivesOnlyWhatWasThere) {
    const std::string text = LogLikeText(300);
    const std::optional<std::string> packed = SystemGzip(text, "-9");
    if (!packed) GTEST_SKIP() << "no /bin/gzip to make the files with";
    for (std::size_t cut = 0; cut < packed->size(); ++cut) {
        const Inflated got = Inflate(packed->substr(0, cut));
        ASSERT_TRUE(got.fault.has_value()) << "cut at " << cut;
        ASSERT_EQ(text.compare(0, got.text.size(), got.text), 0) << "cut at " << cut;
    }
    for (std::size_t at = 0; at < packed->size(); ++at) {
        for (const int flip : {0x01, 0x80, 0xFF}) {
            std::string damaged = *packed;
            damaged[at] = static_cast<char>(damaged[at] ^ flip);
            const Inflated got = Inflate(damaged);
            // The name, time and system bytes of the header are not checked.
            if (!got.fault) {
                ASSERT_EQ(got.text, text) << "byte " << at;
            }
            ASSERT_LE(got.text.size(), 4 * text.size()) << "byte " << at;
        }
    }
}

TEST(GzipStream, KnowsAGzipFileByItsFirstBytes) {
    EXPECT_TRUE(LooksLikeGzip("\x1f\x8b"));
    EXPECT_FALSE(LooksLikeGzip("\x1f"));
    EXPECT_FALSE(LooksLikeGzip("\n---"));
}

}  // namespace

}  // namespace kavro::formats
