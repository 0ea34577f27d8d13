// kavro-srif: the request processor for a Unix mailer that calls it with a
// session information file (binkd's exec line). The stages are kavro's own;
// what FrontDoor's setup file gave kavro comes from the configuration file,
// and the response list is written in the form binkd reads.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/config.h"
#include "request/request.h"
#include "run/run_sequence.h"
#include "srif/srif_file.h"
#include "srif/srif_settings.h"

namespace kavro::srif {

inline constexpr const char* kSrifProgramName = "KAVRO-SRIF";

// The run of one SRIF; returns the exit status.
int RunKavroSrif(int argc, char** argv);

// The facts of the session, as the command line gives them to kavro.
void ApplySrifInfo(const SrifInfo& info, Config& cfg);

// The stage in LoadCtlInfo's place: logs the requester, then takes the alias
// list, the limits and our address for this requester from the settings;
// "Time" of the SRIF (minutes left, -1 none) caps the time limit. False,
// with an error line, when the settings name no address of ours.
[[nodiscard]] bool LoadSrifSetup(Config* cfg, const SrifSettings& settings,
                                 std::optional<std::int32_t> minutes);

// The stage in CheckSecurity's place: the passwords file (lines NAME
// PASSWORD, ";" comments, a UTF-8 byte-order mark at the start skipped) with
// the rule of the mailer's security file. True without a passwords file; a
// file that is named but cannot be opened or read whole is an error: false.
[[nodiscard]] bool CheckPasswords(Config* cfg, const std::optional<std::string>& path);

// The absolute host path, as found on disk, of every candidate admitted.
using HostPaths = std::unordered_map<const RspInfo*, std::string>;

// The test of a file found at a host path (as the path mapping gives it),
// before the limits count it: a file under a path that binkd cannot read
// back (a space or a control character in it) is refused, with a warning.
[[nodiscard]] bool MailerCanTake(const RspInfo& rsp, const std::string& mapped);

// Keeps the absolute host path of a file admitted, for the response list;
// false when it has none, and the file is left out of the list.
bool KeepHostPath(const RspInfo& rsp, const std::string& mapped, HostPaths& paths);

// What one call gave: the files listed for the mailer and their bytes.
struct CallTotals {
    std::size_t files = 0;
    std::int64_t bytes = 0;
};

// The log's one line about the whole call, written last: "Summary: ", the
// caller's address, the session kind, the files and kilobytes (rounded up)
// sent, the requests and files refused, and the caller's name when the
// mailer gave one. A run that wrote no response list sent nothing and is
// logged so: 0 files, 0 KB, 0 refused.
void LogCallSummary(const Config& cfg, const CallTotals& sent, bool written);

// The stages' parts of every kavro-srif run, the call answered and the test
// alike: the setup and the file passwords from the configuration file, binkd
// deleting the request list itself, and the host path of each file admitted
// kept in paths and counted in sent (a file binkd could not read back is
// refused). The settings, paths and totals must outlive the run.
StageParts SrifCheckParts(const SrifSettings& settings, std::optional<std::int32_t> minutes,
                          HostPaths& paths, CallTotals& sent);

// kavro-srif --test: what a caller would get, told on standard output, with
// nothing written; returns the exit status.
int RunSrifTest(int argc, char** argv);

// The path as an absolute host path: relative paths are taken from the
// current folder. Nothing when the current folder cannot be had.
std::optional<std::string> AbsoluteHostPath(const std::string& hostPath);

// binkd reads at most 4095 characters of a response list line, its line end
// included, and takes the rest as a line of its own: a path with its "+" or
// "-" in front and the LF behind must fit.
inline constexpr std::size_t kMaxListLine = 4095;
inline constexpr std::size_t kMaxListedPath = kMaxListLine - 2;

// False for a path that binkd's response list reader would cut or misread:
// empty, longer than kMaxListedPath, or holding a byte up to 0x20 or DEL.
[[nodiscard]] bool ListablePath(std::string_view path);

}  // namespace kavro::srif
