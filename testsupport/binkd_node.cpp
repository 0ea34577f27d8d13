// binkd on loopback for the end-to-end tests.
#include "binkd_node.h"

#include "harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <tuple>

namespace kavro::testing {

namespace {

namespace fs = std::filesystem;

// The execute permission alone is not enough: a folder usually has it too, so the path must also
// be a regular file.
bool IsExecutable(const std::string& path) {
    return access(path.c_str(), X_OK) == 0 && fs::is_regular_file(path);
}

sockaddr_in Loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

}  // namespace

std::optional<std::string> FindBinkd() {
    // A KAVRO_BINKD that is set but cannot be run gives nothing instead of falling back to the
    // other places, so a wrong setting does not quietly test another binary.
    if (const char* chosen = std::getenv("KAVRO_BINKD"); chosen != nullptr && *chosen != '\0') {
        return IsExecutable(chosen) ? std::optional<std::string>(chosen) : std::nullopt;
    }
    for (const char* path : {"/usr/sbin/binkd", "/usr/bin/binkd"}) {
        if (IsExecutable(path)) return std::string(path);
    }
    if (const char* path = std::getenv("PATH")) {
        std::string dirs = path;
        std::size_t start = 0;
        // Using <= lets the last entry be handled, where find returns npos and min turns it into
        // the length. For "/a:/b", start goes 0, 3, 6 and then stops, as 6 is beyond the length 5.
        // Empty entries are skipped.
        while (start <= dirs.size()) {
            const std::size_t end = std::min(dirs.find(':', start), dirs.size());
            const std::string candidate = dirs.substr(start, end - start) + "/binkd";
            if (end > start && IsExecutable(candidate)) return candidate;
            start = end + 1;
        }
    }
    return std::nullopt;
}

// Binding to port 0 makes the system choose a free port, and getsockname reads back which one. The
// socket is closed before returning, so the port is not reserved: another process may take it
// before the caller binds it.
int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in addr = Loopback(0);
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        throw std::runtime_error("no free port on loopback");
    }
    close(fd);
    return ntohs(addr.sin_port);
}

bool WaitForListener(int port, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        // Each try takes a new socket, because the state of a socket after a failed connect is not
        // something to rely on. The try that succeeds is closed at once, so the listener sees one
        // connection that carries no data.
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return false;
        sockaddr_in addr = Loopback(port);
        const bool up = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        if (up) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

BackgroundProcess::BackgroundProcess(const std::string& binary,
                                     const std::vector<std::string>& args, const std::string& cwd,
                                     const std::map<std::string, std::string>& env,
                                     const std::string& outputPath) {
    // Built before the fork, so the child has its arguments and environment ready and need not
    // allocate memory, which could hang if another thread held the heap's lock at the fork.
    const ChildCommand command(binary, args, env);
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out < 0) throw std::runtime_error("cannot open " + outputPath);
    pid_ = fork();
    if (pid_ < 0) {
        close(out);
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        const int in = open("/dev/null", O_RDONLY);
        if (in >= 0) dup2(in, 0);
        // The copies made by dup2 do not inherit O_CLOEXEC, so outputs 1 and 2 stay open across
        // execve while the original descriptor closes.
        dup2(out, 1);
        dup2(out, 2);
        // The folder changes before execve, so a relative binary path is looked up from cwd. _exit
        // leaves without running the exit handlers or flushing the buffers copied from the parent.
        // Status 126 tells of a failed chdir, 127 of a failed execve.
        if (chdir(cwd.c_str()) != 0) _exit(126);
        execve(binary.c_str(), command.argv(), command.envp());
        _exit(127);
    }
    close(out);
}

BackgroundProcess::~BackgroundProcess() {
    Stop(std::chrono::seconds(2));
}

std::optional<int> BackgroundProcess::Wait(std::chrono::milliseconds within) {
    // Once the process has been reaped its status is kept and waitpid is not called again: the pid
    // is no longer ours and may be given to another process.
    if (status_ || pid_ <= 0) return status_;
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_ || (done < 0 && errno != EINTR)) {
            // An end by a signal, or a waitpid error other than EINTR, is stored as -1, so the
            // process counts as ended either way.
            status_ = done == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return status_;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int BackgroundProcess::Stop(std::chrono::milliseconds grace) {
    if (pid_ <= 0) return -1;
    // A wait of 0 still polls once, so a process that has already ended is reaped here and its pid
    // gets no signal.
    if (!Wait(std::chrono::milliseconds(0))) {
        kill(pid_, SIGTERM);
        if (!Wait(grace)) {
            kill(pid_, SIGKILL);
            // SIGKILL cannot be caught, but the process must still be reaped, or it would stay
            // behind as a zombie.
            Wait(std::chrono::seconds(5));
        }
    }
    return status_.value_or(-1);
}

void BinkdNode::Write(const std::vector<std::tuple<std::string, int, std::string>>& peers) const {
    for (const std::string& dir : {Inbound(), NonsecureInbound(), Outbound(), root + "/tmp"}) {
        fs::create_directories(dir);
    }
    std::ofstream cfg(ConfigPath(), std::ios::binary | std::ios::trunc);
    cfg << "domain fidonet " << Outbound() << " 2\n"
        << "address " << address << "@fidonet\n"
        << "sysname \"kavro test " << address << "\"\n"
        << "sysop \"" << sysop << "\"\n"
        << "location \"loopback\"\n"
        << "nodeinfo 115200,TCP,BINKP\n"
        << "iport " << port << "\n"
        << "inbound " << Inbound() << "\n"
        << "inbound-nonsecure " << NonsecureInbound() << "\n"
        << "temp-inbound " << root << "/tmp\n"
        << "log " << LogPath() << "\n"
        << "loglevel 4\n"
        << "conlog 0\n";
    for (const auto& [node, peerPort, password] : peers) {
        cfg << "node " << node << "@fidonet 127.0.0.1:" << peerPort << " " << password << "\n";
    }
    for (const std::string& line : extraLines) cfg << line << "\n";
    if (!cfg) throw std::runtime_error("cannot write " + ConfigPath());
}

}  // namespace kavro::testing
