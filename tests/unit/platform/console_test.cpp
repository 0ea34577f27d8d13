#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scoped_env.h"

namespace kavro {
namespace {

using testing::ScopedEnv;

// Puts another file on a standard descriptor for one test and back afterwards,
// so the console is tested writing where it always writes.
class ScopedRedirect {
  public:
    ScopedRedirect(int stdFd, int target) : stdFd_(stdFd) {
        std::fflush(stdFd == STDOUT_FILENO ? stdout : stderr);
        saved_ = dup(stdFd);
        ok_ = saved_ >= 0 && dup2(target, stdFd) >= 0;
    }
    ~ScopedRedirect() {
        std::fflush(stdFd_ == STDOUT_FILENO ? stdout : stderr);
        if (saved_ >= 0) {
            dup2(saved_, stdFd_);
            close(saved_);
        }
    }
    ScopedRedirect(const ScopedRedirect&) = delete;
    ScopedRedirect& operator=(const ScopedRedirect&) = delete;
    bool ok() const { return ok_; }

  private:
    int stdFd_;
    int saved_ = -1;
    bool ok_ = false;
};

std::string ReadAll(std::FILE* f) {
    std::rewind(f);
    std::string text;
    char buf[256];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    return text;
}

TEST(ConsoleTest, PlainLinesOnStandardErrorOnly) {
    std::FILE* err = std::tmpfile();
    std::FILE* out = std::tmpfile();
    ASSERT_NE(err, nullptr);
    ASSERT_NE(out, nullptr);
    {
        ScopedEnv noColor("NO_COLOR", std::nullopt);
        ScopedRedirect errTo(STDERR_FILENO, fileno(err));
        ScopedRedirect outTo(STDOUT_FILENO, fileno(out));
        ASSERT_TRUE(errTo.ok() && outTo.ok());
        // Not a terminal: the attributes change nothing in the text.
        ConsoleSetAttr(kAttrLightRed);
        ConsoleWrite("Error: Unable to open file\n");
        ConsoleWrite("\r");
        ConsoleWrite("       C:\\KAVRO.CFG.\n");
        ConsoleWrite("\r");
        ConsoleSetAttr(kAttrCyan);
        ConsoleWrite("KAVRO V1.00.0\r\n");
        ConsoleWrite("a\r\rb\n\r\n");
        ConsoleWrite("");
    }
    EXPECT_EQ(ReadAll(err),
              "Error: Unable to open file\n"
              "       C:\\KAVRO.CFG.\n"
              "KAVRO V1.00.0\n"
              "ab\n\n");
    EXPECT_EQ(ReadAll(out), "");
    std::fclose(err);
    std::fclose(out);
}

// Each write the console makes, as a packet of its own: a line with its CRs
// dropped must still come in one write, and a text longer than what is
// gathered at a time must come whole and in order.
TEST(ConsoleTest, EachLineComesInOneWrite) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "line " + std::to_string(i) + " of a long text\r\n";
    std::string expectedLong = longText;
    std::erase(expectedLong, '\r');
    std::vector<std::string> writes;
    {
        ScopedRedirect errTo(STDERR_FILENO, ends[0]);
        ASSERT_TRUE(errTo.ok());
        ConsoleSetAttr(kAttrLightCyan);
        ConsoleWrite("KAVRO V1.00.0\r\n");
        ConsoleWrite("a\r\rb\r\n");
        ConsoleWrite(longText);
    }
    close(ends[0]);
    char packet[4096];
    ssize_t n;
    while ((n = recv(ends[1], packet, sizeof packet, MSG_DONTWAIT)) > 0) {
        writes.emplace_back(packet, static_cast<std::size_t>(n));
    }
    close(ends[1]);
    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(writes[0], "KAVRO V1.00.0\n");
    EXPECT_EQ(writes[1], "ab\n");
    std::string rest;
    for (std::size_t i = 2; i < writes.size(); ++i) rest += writes[i];
    EXPECT_EQ(rest, expectedLong);
}

// A pseudo terminal in raw mode on standard error, its other end read here.
class ConsoleTerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            GTEST_SKIP() << "no pseudo terminal here";
        }
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        termios raw;
        ASSERT_EQ(tcgetattr(slave_, &raw), 0);
        cfmakeraw(&raw);
        ASSERT_EQ(tcsetattr(slave_, TCSANOW, &raw), 0);
    }
    void TearDown() override {
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }

    // What the console shows for the writes, up to a closing mark written
    // past the console; a stuck terminal gives up rather than hang.
    template <typename Writes>
    std::string Shown(Writes writes) {
        {
            ScopedRedirect errTo(STDERR_FILENO, slave_);
            if (!errTo.ok()) return "<no redirect>";
            writes();
            if (write(STDERR_FILENO, "#", 1) != 1) return "<no mark>";
        }
        std::string text;
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0) return text + "<stuck>";
            char buf[256];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) return text + "<closed>";
            text.append(buf, static_cast<std::size_t>(n));
            if (text.back() == '#') {
                text.pop_back();
                return text;
            }
        }
    }

    int master_ = -1;
    int slave_ = -1;
};

TEST_F(ConsoleTerminalTest, ColoursEachWriteAndResetsAfterIt) {
    ScopedEnv noColor("NO_COLOR", std::nullopt);
    EXPECT_EQ(Shown([] {
                  ConsoleSetAttr(kAttrLightRed);
                  ConsoleWrite("Error: x\n");
                  ConsoleWrite("\r");
                  ConsoleSetAttr(kAttrCyan);
                  ConsoleWrite("a\r\n");
                  ConsoleSetAttr(kAttrLightCyan);
                  ConsoleWrite("b");
              }),
              "\x1b[91mError: x\n\x1b[0m"
              "\x1b[36ma\n\x1b[0m"
              "\x1b[96mb\x1b[0m");
}

TEST_F(ConsoleTerminalTest, NoColorTurnsColourOffUnlessEmpty) {
    const auto writes = [] {
        ConsoleSetAttr(kAttrLightRed);
        ConsoleWrite("x\n");
    };
    {
        ScopedEnv noColor("NO_COLOR", std::string("1"));
        EXPECT_EQ(Shown(writes), "x\n");
    }
    {
        ScopedEnv noColor("NO_COLOR", std::string());
        EXPECT_EQ(Shown(writes), "\x1b[91mx\n\x1b[0m");
    }
}

}  // namespace
}  // namespace kavro
