// Runs one program as a fresh process and measures it from the outside: wall
// time from spawn to reaping, the child's CPU time and its peak resident
// memory.
#pragma once

#include <string>
#include <vector>

namespace kavro::bench {

struct TimedRun {
    bool started = false;   // false: the program could not be started
    bool timedOut = false;  // killed after the time limit
    int exitStatus = -1;    // -1 when the process did not end normally
    double seconds = 0;     // wall time, spawn to reaped
    long maxRssKiB = 0;     // peak resident set of the child (ru_maxrss)
    double cpuSeconds = 0;  // user and system time of the child
};

struct Launch {
    std::string binary;             // path of the program
    std::vector<std::string> args;  // without the program itself
    std::string cwd;
    std::vector<std::string> env;  // "NAME=value", the whole environment
    std::string stdoutPath = "/dev/null";
    std::string stderrPath = "/dev/null";
};

// Must be called once, before any other thread exists and before the first
// RunTimed: the driver waits for its children through SIGCHLD.
void PrepareChildWaiting();

// Starts the program (standard input from /dev/null, outputs to the given
// files, a regular one made anew before the clock starts), waits for it at
// most timeoutSeconds and kills it after that.
TimedRun RunTimed(const Launch& launch, double timeoutSeconds);

}  // namespace kavro::bench
