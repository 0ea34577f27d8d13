// A small stand-in for the FrontDoor mailer: it lays a whole system on drive
// C: of a TempDir (the mailer's directory with SETUP.FD and REQUEST.FD,
// KAVRO's configuration, a Maximus BBS), writes the request list, runs the
// real kavro with the mailer's options and environment, and collects what
// the run left behind.
//
// Every input is written anew before each run from the public fields, so a
// test changes a field and runs again.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbs.h"
#include "config_file_writer.h"
#include "harness.h"
#include "log_lines.h"
#include "setup_fd_writer.h"

namespace kavro::testing {

using formats::ConfigFileFields;
using formats::SetupFd;

// The facts of the connection the mailer passes; an empty text leaves the
// option out.
struct MailerCall {
    std::string reqAddr = "2:250/1.0";       // option A
    std::string baud = "9600";               // option B
    std::string kind = "U";                  // option X: U, I or S
    std::string sysopName = "Remote Sysop";  // option O
};

// Where the system's files lie (DOS paths on drive C:).
struct MailerPaths {
    std::string fdDir = "C:\\FD\\";  // the mailer's directory, with its backslash
    std::string setup = "C:\\FD\\SETUP.FD";
    std::string security = "C:\\FD\\REQUEST.FD";
    std::string workDir = "C:\\FD\\WORK";                  // the current directory of the run
    std::string requestList = "C:\\FD\\WORK\\KAVRO.REQ";   // option R
    std::string responseList = "C:\\FD\\WORK\\KAVRO.RSP";  // option T
    std::string config = "C:\\KAVRO\\KAVRO.CFG";           // option C
    std::string log = "C:\\KAVRO\\KAVRO.LOG";              // option L; empty: left out
};

// What one run left behind.
struct MailerResult {
    int exitStatus = -1;
    std::string console;  // standard error: the banner and the messages
    std::string stdoutText;
    std::string log;  // the whole log file ("" when there is none)
    bool responseListExists = false;
    std::string responseList;  // the whole response list
    bool requestListGone = false;
    std::vector<std::string> workFiles;  // names in the run's directory afterwards

    std::vector<std::string> ResponseLines() const { return SplitCrLf(responseList); }
    std::vector<LogLine> LogLines() const { return ParseLogLines(log); }
    std::vector<std::string> LogMessages() const { return testing::LogMessages(log); }
};

class MailerSystem {
  public:
    // A system with our address 2:250/10, the mailer's directory C:\FD\ (FD
    // names it), an empty security file, and a BBS of one empty area.
    MailerSystem();

    const TempDir& dir() const { return dir_; }

    // Files by DOS path on drive C:.
    std::string HostPath(std::string_view dosPath) const;
    void WriteFile(std::string_view dosPath, std::string_view bytes) const;
    std::string ReadFile(std::string_view dosPath) const;  // "" when missing
    bool Exists(std::string_view dosPath) const;

    // Writes a BBS (area n is areas[n]) and points the configuration at it.
    const BbsPaths& SetBbs(const std::vector<BbsArea>& areas);

    // The mailer's options in the order it passes them; with other paths,
    // for a call beside the system's own.
    std::vector<std::string> Arguments() const { return Arguments(paths); }
    std::vector<std::string> Arguments(const MailerPaths& with) const;
    // The environment of the run: drive C:, FD when set, then `env`.
    std::map<std::string, std::string> Environment() const;

    // Writes the setup file (removes it when `setup` is empty), the
    // configuration and the request list (removes it when absent), runs
    // kavro in the work directory and collects the outputs.
    MailerResult Run(const std::optional<std::string>& requestList);

    MailerCall call;
    MailerPaths paths;
    std::optional<SetupFd> setup;
    std::optional<std::string> fdVariable = "C:\\FD";  // FD; absent: not set
    ConfigFileFields config;
    std::map<std::string, std::string> env;  // further variables
    std::vector<std::string> extraArgs;      // passed behind the mailer's options

  private:
    TempDir dir_;
    BbsPaths bbs_;
};

}  // namespace kavro::testing
