#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>
#include <cerrno>

#include <csignal>

namespace kavro {
namespace {

// Runs body in a child process (the standard descriptors are the process's
// own) and returns its exit status.
template <typename Body>
int InChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// With 0, 1 and 2 closed, the next file opened would take descriptor 0 and
// console text (written to 2) would land in whatever took 2.
TEST(PrepareProcess, ClosedStandardDescriptorsBecomeTheNullDevice) {
    const int status = InChild([] {
        close(0);
        close(1);
        close(2);
        PrepareProcess();
        struct stat st;
        for (int fd = 0; fd <= 2; ++fd) {
            if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return 10 + fd;
        }
        const int next = open("/dev/null", O_RDONLY);
        return next > 2 ? 0 : 20;
    });
    EXPECT_EQ(status, 0);
}

TEST(PrepareProcess, OpenDescriptorsStayAsTheyAre) {
    const int status = InChild([] {
        int fds[2];
        if (pipe(fds) != 0 || dup2(fds[1], 2) != 2) return 30;
        close(1);
        PrepareProcess();
        struct stat st;
        if (fstat(2, &st) != 0 || !S_ISFIFO(st.st_mode)) return 31;
        if (fstat(1, &st) != 0 || !S_ISCHR(st.st_mode)) return 32;
        return 0;
    });
    EXPECT_EQ(status, 0);
}

TEST(PrepareProcess, AWriteToAPipeWithoutReaderFailsInsteadOfKilling) {
    const int status = InChild([] {
        std::signal(SIGPIPE, SIG_DFL);
        int fds[2];
        if (pipe(fds) != 0) return 40;
        close(fds[0]);
        PrepareProcess();
        return write(fds[1], "x", 1) == -1 && errno == EPIPE ? 0 : 41;
    });
    EXPECT_EQ(status, 0);
}

// Under a file size limit the signal ended the run with its outputs cut; the
// write past the limit must fail instead, as on a full disk.
TEST(PrepareProcess, AWritePastTheFileSizeLimitFailsInsteadOfKilling) {
    const int status = InChild([] {
        std::signal(SIGXFSZ, SIG_DFL);
        char path[] = "/tmp/kavro-fsize-XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0) return 50;
        unlink(path);
        const rlimit limit{16, 16};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 51;
        PrepareProcess();
        const char bytes[32] = {};
        if (write(fd, bytes, 16) != 16) return 52;
        return write(fd, bytes, 16) == -1 && errno == EFBIG ? 0 : 53;
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace kavro
