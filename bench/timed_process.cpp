// Spawning and reaping with a time limit. SIGCHLD stays blocked in the driver
// and is taken with sigtimedwait, so the wait ends the moment the child does
// (no polling interval in the measured time) and a hung child can be killed.
#include "timed_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

namespace kavro::bench {

namespace {

sigset_t ChildSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGCHLD);
    return set;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reaps pid if it has ended; true once it is reaped.
bool TryReap(pid_t pid, TimedRun& run, bool block) {
    int status = 0;
    struct rusage usage {};
    pid_t got;
    do {
        got = wait4(pid, &status, block ? 0 : WNOHANG, &usage);
    } while (got < 0 && errno == EINTR);
    if (got != pid) return false;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.maxRssKiB = usage.ru_maxrss;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return true;
}

// A descriptor of the driver's, closed when it goes.
struct Descriptor {
    explicit Descriptor(int opened) : fd(opened) {}
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

// Opens an output file for the child; a regular file is made anew. Emptying
// the last run's output, and the write-back that sets off, is the driver's
// work and must not count as the program's.
int OpenOutput(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

}  // namespace

void PrepareChildWaiting() {
    const sigset_t set = ChildSignalSet();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

TimedRun RunTimed(const Launch& launch, double timeoutSeconds) {
    TimedRun run;

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(launch.binary.c_str()));
    for (const auto& a : launch.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : launch.env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    // The standard files are opened before the clock starts, and the child
    // takes them by number.
    const Descriptor input(open("/dev/null", O_RDONLY | O_CLOEXEC));
    const Descriptor output(OpenOutput(launch.stdoutPath));
    const Descriptor errors(OpenOutput(launch.stderrPath));
    if (input.fd < 0 || output.fd < 0 || errors.fd < 0) return run;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.fd, 0);
    posix_spawn_file_actions_adddup2(&actions, output.fd, 1);
    posix_spawn_file_actions_adddup2(&actions, errors.fd, 2);
    posix_spawn_file_actions_addchdir_np(&actions, launch.cwd.c_str());

    // The child starts with the signal mask the driver had before blocking.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigmask(&attr, &empty);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc =
        posix_spawn(&pid, launch.binary.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return run;
    run.started = true;

    const sigset_t set = ChildSignalSet();
    for (;;) {
        if (TryReap(pid, run, false)) break;
        const double left = timeoutSeconds - SecondsSince(start);
        if (left <= 0) {
            kill(pid, SIGKILL);
            TryReap(pid, run, true);
            run.timedOut = true;
            break;
        }
        struct timespec wait;
        wait.tv_sec = static_cast<time_t>(left);
        wait.tv_nsec = static_cast<long>((left - static_cast<double>(wait.tv_sec)) * 1e9);
        sigtimedwait(&set, nullptr, &wait);
    }
    run.seconds = SecondsSince(start);
    return run;
}

}  // namespace kavro::bench
