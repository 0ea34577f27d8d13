// The end-to-end harness: a scratch directory that holds a whole system, and
// a way to run the real kavro binary in it as the mailer would.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kavro::testing {

// A fresh directory below the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& root() const { return root_; }
    // Host path of a file below the root ("a/b.txt"); parent folders of
    // written files are made as needed.
    std::string Path(std::string_view rel) const;
    void Write(std::string_view rel, std::string_view bytes) const;
    std::string Read(std::string_view rel) const;  // empty when missing
    bool Exists(std::string_view rel) const;
    void MakeDir(std::string_view rel) const;
    void SetMtime(std::string_view rel, std::int64_t seconds) const;
    // Names of the entries directly in a folder ("" for the root), sorted.
    std::vector<std::string> List(std::string_view rel = "") const;

  private:
    std::string root_;
};

struct ProcessResult {
    int exitStatus = -1;  // -1 when the process did not end normally
    std::string stdoutText;
    std::string stderrText;
};

// How a child's standard descriptors are set up.
enum class ChildStdio {
    Pipes,             // standard output and error to the result
    AllClosed,         // 0, 1 and 2 closed, as a caller's "0<&- 1>&- 2>&-" leaves them
    StderrReaderGone,  // standard error a pipe whose reader has gone
};

// Runs a program with exactly these arguments, in cwd, with an environment
// of PATH, TZ and the given variables only (so FD and KAVRO_DRIVE_x of the
// test's own environment never leak in). The child starts with SIGPIPE at
// its default, as from a shell.
// What execve takes for a child: the binary and its arguments, and an
// environment of PATH, TZ and the sanitizers' options (taken over from ours
// unless env sets them) plus env. Built before the fork, so the child only
// reads it.
class ChildCommand {
  public:
    ChildCommand(const std::string& binary, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env);
    ChildCommand(const ChildCommand&) = delete;
    ChildCommand& operator=(const ChildCommand&) = delete;

    char* const* argv() const { return argv_.data(); }
    char* const* envp() const { return envp_.data(); }

  private:
    std::vector<std::string> words_;
    std::vector<std::string> envText_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};

ProcessResult RunProcess(const std::string& binary, const std::vector<std::string>& args,
                         const std::string& cwd, const std::map<std::string, std::string>& env,
                         ChildStdio stdio = ChildStdio::Pipes);

// A program to test: the path in the environment variable when it is set
// and not empty (an installed copy, e.g. /usr/bin/kavro-srif), else the one
// of this build.
std::string ProgramPath(const char* variable, const std::string& built);

// The kavro binary under test: $KAVRO_PROGRAM, else this build's.
const std::string& KavroBinary();

// Runs kavro with the mailer's options in cwd.
inline ProcessResult RunKavroProcess(const std::vector<std::string>& args, const std::string& cwd,
                                     const std::map<std::string, std::string>& env = {}) {
    return RunProcess(KavroBinary(), args, cwd, env);
}

// The kavro-srif binary under test: $KAVRO_SRIF_PROGRAM, else this build's.
const std::string& KavroSrifBinary();

// Runs kavro-srif with these arguments in cwd.
inline ProcessResult RunKavroSrifProcess(const std::vector<std::string>& args,
                                         const std::string& cwd,
                                         const std::map<std::string, std::string>& env = {},
                                         ChildStdio stdio = ChildStdio::Pipes) {
    return RunProcess(KavroSrifBinary(), args, cwd, env, stdio);
}

// Splits text into lines at "\r\n" (the program's text files); a missing
// final line end still yields the last line.
std::vector<std::string> SplitCrLf(std::string_view text);

// Splits text into lines at "\n" (the Unix text kavro-srif writes for binkd),
// the same way.
std::vector<std::string> SplitLf(std::string_view text);

}  // namespace kavro::testing
