// A real binkd on loopback for the end-to-end tests: finding the binary, a
// free port, one node's configuration, and processes that run in the
// background or under a time bound and are always stopped by their pid.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kavro::testing {

// The binkd binary: $KAVRO_BINKD, else /usr/sbin/binkd, /usr/bin/binkd or
// binkd on PATH; nothing when there is none.
std::optional<std::string> FindBinkd();

// A TCP port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();

// True once something accepts connections on 127.0.0.1:port, false when
// nothing does within the time given.
bool WaitForListener(int port, std::chrono::milliseconds within);

// A process started in the background, its output to a file. Stop (also on
// destruction) asks it to end, then kills it, each by its pid.
class BackgroundProcess {
  public:
    BackgroundProcess(const std::string& binary, const std::vector<std::string>& args,
                      const std::string& cwd, const std::map<std::string, std::string>& env,
                      const std::string& outputPath);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // SIGTERM, up to `grace` to end, then SIGKILL; returns the exit status
    // (-1 when it did not end by itself).
    int Stop(std::chrono::milliseconds grace = std::chrono::seconds(5));
    // Waits up to `within` for the process to end by itself; its exit status,
    // or nothing when it is still running.
    std::optional<int> Wait(std::chrono::milliseconds within);

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// One binkd node of a test: its folders below root and its configuration.
struct BinkdNode {
    std::string root;     // host folder: binkd.cfg, in/, inu/, tmp/, out/, log
    std::string address;  // "2:5020/1"
    std::string sysop;
    int port = 0;                         // the port it listens on
    std::vector<std::string> extraLines;  // exec lines and the like

    std::string ConfigPath() const { return root + "/binkd.cfg"; }
    std::string Inbound() const { return root + "/in"; }            // protected sessions
    std::string NonsecureInbound() const { return root + "/inu"; }  // the others
    std::string Outbound() const { return root + "/out"; }
    std::string LogPath() const { return root + "/binkd.log"; }

    // Makes the folders and writes binkd.cfg; each peer is (node, port,
    // session password or "-").
    void Write(const std::vector<std::tuple<std::string, int, std::string>>& peers) const;
};

}  // namespace kavro::testing
