// The end-to-end harness: scratch directories and child processes.
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace kavro::testing {

TempDir::TempDir() {
    // mkdtemp writes the unique name over the six X's in place, so it needs this writable string
    // and root_ is taken from it afterwards.
    std::string pattern = (fs::temp_directory_path() / "kavro-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
}

TempDir::~TempDir() {
    // The error_code form keeps a failed removal from throwing out of the destructor; what could
    // not be removed stays on disk.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

std::string TempDir::Path(std::string_view rel) const {
    if (rel.empty()) return root_;
    // rel must be relative: joining an absolute path drops root_, so "/x" would name the host's
    // own /x.
    return (fs::path(root_) / fs::path(rel)).string();
}

void TempDir::Write(std::string_view rel, std::string_view bytes) const {
    const fs::path p = Path(rel);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::string TempDir::Read(std::string_view rel) const {
    std::ifstream in(Path(rel), std::ios::binary);
    std::ostringstream s;
    // A missing file gives the same empty string as an empty one; Exists tells them apart.
    s << in.rdbuf();
    return s.str();
}

bool TempDir::Exists(std::string_view rel) const {
    return fs::exists(Path(rel));
}

void TempDir::MakeDir(std::string_view rel) const {
    fs::create_directories(Path(rel));
}

void TempDir::SetMtime(std::string_view rel, std::int64_t seconds) const {
    // The first entry is the access time and the second the modification time; both get the same
    // whole second.
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    if (utimensat(AT_FDCWD, Path(rel).c_str(), times, 0) != 0) {
        throw std::runtime_error("cannot set the time of " + Path(rel));
    }
}

std::vector<std::string> TempDir::List(std::string_view rel) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Path(rel))) {
        names.push_back(entry.path().filename().string());
    }
    // The directory iterator promises no order, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// Reads both pipes to their ends without letting either fill up.
void DrainPipes(int outFd, int errFd, std::string& out, std::string& err) {
    struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 2;
    char buf[4096];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, not just POLLIN: a closed write end may report only
            // POLLHUP, and the read then returns the 0 that ends this pipe.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll skips negative descriptors, so the finished pipe drops out while the other
                // is still read.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

ChildCommand::ChildCommand(const std::string& binary, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env) {
    for (const char* keep : {"PATH", "TZ", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (env.count(keep) == 0) {
            if (const char* v = std::getenv(keep)) envText_.push_back(std::string(keep) + "=" + v);
        }
    }
    for (const auto& [name, value] : env) envText_.push_back(name + "=" + value);
    words_.push_back(binary);
    words_.insert(words_.end(), args.begin(), args.end());
    // Pointers are taken only once words_ is complete, since growth could move the strings and
    // leave argv_ dangling. The same holds for envText_ and envp_.
    for (std::string& word : words_) argv_.push_back(word.data());
    argv_.push_back(nullptr);
    for (std::string& e : envText_) envp_.push_back(e.data());
    envp_.push_back(nullptr);
}

ProcessResult RunProcess(const std::string& binary, const std::vector<std::string>& args,
                         const std::string& cwd, const std::map<std::string, std::string>& env,
                         ChildStdio stdio) {
    const ChildCommand command(binary, args, env);

    int outPipe[2];
    int errPipe[2];
    int brokenPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0 || pipe(brokenPipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // Nobody reads this pipe: a write to it fails with EPIPE (and SIGPIPE).
    close(brokenPipe[0]);

    ProcessResult result;
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        dup2(outPipe[1], 1);
        dup2(stdio == ChildStdio::StderrReaderGone ? brokenPipe[1] : errPipe[1], 2);
        // After the dup2 calls the child drops the original ends, so its output pipes stay open
        // only through 1 and 2. With AllClosed those go too, and the parent reads two empty texts.
        close(outPipe[0]);
        close(outPipe[1]);
        close(errPipe[0]);
        close(errPipe[1]);
        close(brokenPipe[1]);
        if (stdio == ChildStdio::AllClosed) {
            close(0);
            close(1);
            close(2);
        }
        // The directory changes before execve, so a relative binary path is resolved against cwd.
        // _exit leaves the stdio buffers copied from the parent unflushed; 126 means chdir failed,
        // 127 that execve did.
        if (chdir(cwd.c_str()) != 0) _exit(126);
        execve(binary.c_str(), command.argv(), command.envp());
        _exit(127);
    }
    // The parent must give up its write ends first, or DrainPipes would never see an end of file.
    close(outPipe[1]);
    close(errPipe[1]);
    close(brokenPipe[1]);
    // Draining comes before waitpid because a child blocked on a full pipe would never exit.
    DrainPipes(outPipe[0], errPipe[0], result.stdoutText, result.stderrText);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string ProgramPath(const char* variable, const std::string& built) {
    const char* given = std::getenv(variable);
    return given != nullptr && *given != '\0' ? std::string(given) : built;
}

const std::string& KavroBinary() {
    // The variable is read at the first call only; setting it later changes nothing.
    static const std::string path = ProgramPath("KAVRO_PROGRAM", KAVRO_BINARY);
    return path;
}

const std::string& KavroSrifBinary() {
    static const std::string path = ProgramPath("KAVRO_SRIF_PROGRAM", KAVRO_SRIF_BINARY);
    return path;
}

namespace {

// "a\r\nb" and "a\r\nb\r\n" both give a and b, "\r\n" gives one empty line and empty text gives
// none. lineEnd must not be empty, or start would never advance.
std::vector<std::string> SplitAt(std::string_view text, std::string_view lineEnd) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(lineEnd, start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + lineEnd.size();
    }
    return lines;
}

}  // namespace

std::vector<std::string> SplitCrLf(std::string_view text) {
    return SplitAt(text, "\r\n");
}

std::vector<std::string> SplitLf(std::string_view text) {
    return SplitAt(text, "\n");
}

}  // namespace kavro::testing
