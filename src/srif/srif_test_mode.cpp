// kavro-srif --test: "what would this node get?" The call is given on the
// command line (the caller's address, session kind, speed, name and minutes
// left, then the request lines) and goes through the very stages of a real
// call, with the configuration file read as a real call reads it; only the
// last stage differs: instead of the response list, the reply packet and the
// log, each request's outcome is printed with the rule that decided it.
// Nothing is written but a scratch copy of the request lines, removed again.
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/config_values.h"
#include "base/log.h"
#include "base/option_scan.h"
#include "base/text.h"
#include "flexlist/flexlist.h"
#include "request/request.h"
#include "response/report.h"
#include "run/config_file.h"
#include "srif/srif.h"

namespace kavro::srif {

namespace {

constexpr const char* kTestUsage =
    "Usage: kavro-srif --test -C config -A address [-X S|U] [-B baud] [-O name]\n"
    "                  [-M minutes] REQUEST...\n";

// The call's facts, as binkd would hand them over in its SRIF.
constexpr std::array<CommandOption, 7> kTestOptions = {
    CommandOption{.word = "--test", .once = true}, CommandOption{.letter = 'C', .once = true},
    CommandOption{.letter = 'A', .once = true},    CommandOption{.letter = 'X', .once = true},
    CommandOption{.letter = 'B', .once = true},    CommandOption{.letter = 'O', .once = true},
    CommandOption{.letter = 'M', .once = true},
};
enum TestOption : std::size_t { kTest, kConfig, kAddress, kKind, kBaud, kName, kMinutes };

// A decimal number that fits an int32 (a leading "-" allowed for minutes:
// -1 is binkd's "no limit").
std::optional<std::int32_t> ReadNumber(std::string_view text, bool negativeAllowed) {
    const bool negative = negativeAllowed && !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::optional<std::uint32_t> value = ReadNumberWithin(text, 0x7FFFFFFF);
    if (!value) return std::nullopt;
    return negative ? -static_cast<std::int32_t>(*value) : static_cast<std::int32_t>(*value);
}

// The call as the command line gives it; the session information file's
// record, without its two file names.
struct TestCall {
    std::string cfgPath;
    SrifInfo info;
    std::vector<std::string> requests;
};

std::optional<TestCall> ReadTestCall(int argc, char** argv, std::string& fault) {
    CommandScan scan;
    if (!ScanCommandLine(argc, argv, kTestOptions, CommandRules{.starts = "-", .operands = 4096},
                         scan)) {
        fault = "an unknown option, an option without its value or given twice";
        return std::nullopt;
    }
    const auto& v = scan.values;
    if (!v[kConfig] || !v[kAddress] || scan.operands.empty()) {
        fault = "-C, -A and at least one request are needed";
        return std::nullopt;
    }
    TestCall call;
    call.cfgPath = *v[kConfig];
    if (!ParseFtnAddress(*v[kAddress])) {
        fault = "-A takes an address zone:net/node[.point]";
        return std::nullopt;
    }
    call.info.akas.push_back(*v[kAddress]);
    if (v[kKind]) {
        const std::string kind = UpperCase(*v[kKind]);
        if (kind != "S" && kind != "U") {
            fault = "-X takes S (a password-protected session) or U";
            return std::nullopt;
        }
        call.info.protectedSession = kind == "S";
    }
    if (v[kBaud]) {
        call.info.baud = ReadNumber(*v[kBaud], false);
        if (!call.info.baud) {
            fault = "-B takes a speed in bits per second";
            return std::nullopt;
        }
    }
    if (v[kMinutes]) {
        call.info.minutes = ReadNumber(*v[kMinutes], true);
        if (!call.info.minutes || *call.info.minutes < -1) {
            fault = "-M takes the minutes left in the session, -1 for no limit";
            return std::nullopt;
        }
    }
    if (v[kName]) call.info.sysop = *v[kName];
    for (const std::string& request : scan.operands) {
        // One operand is one line of the caller's request list.
        if (request.find_first_of("\r\n") != std::string::npos) {
            fault = "a request holds a line break";
            return std::nullopt;
        }
    }
    call.requests = scan.operands;
    return call;
}

// A folder of our own for the request lines, removed with them.
class ScratchFolder {
  public:
    ScratchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kavro-test.XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchFolder() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

[[nodiscard]] bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    for (const std::string& line : lines) std::fprintf(file, "%s\r\n", line.c_str());
    return std::fclose(file) == 0;
}

// The rule that decided a request reported on its own.
const char* RequestVerdict(ReqStatus status) {
    switch (status) {
        case NoFiles:
            return "nothing      no file or alias matches the name";
        case MatchLimit:
            return "match-limit  one file per name (onefile)";
        case WildcardLimit:
            return "wildcards    the call's number of wildcard patterns (wildcards)";
        case TooManyMatches:
            return "too-many     more files match than one call can hold; the rest left out";
        case Matched:
            break;
    }
    return nullptr;
}

// The rule that decided a candidate, and what it says beyond the word.
std::string CandidateVerdict(const RspInfo& rsp, const Config& cfg, const HostPaths& paths) {
    const std::string where =
        rsp.areaNum == kAliasArea ? std::string("an alias") : "area " + std::to_string(rsp.areaNum);
    switch (rsp.status) {
        case Okay: {
            const auto host = paths.find(&rsp);
            if (rsp.again) return "sent         already, for an earlier name";
            return "sent         " + (host != paths.end() ? host->second : rsp.path) + " (" +
                   where + ")";
        }
        case Missing:
            return "missing      not on disk, or a path the mailer cannot be given (" + where + ")";
        case NoUpdate:
            return "update       not newer (or older) than the request's time";
        case BadPassword:
            return "password     the file's password (passwords) was not given";
        case NoPrivilege:
            switch (rsp.barred) {
                case Barred::Lowered:
                    return "barricade    " + where +
                           "'s barricade list gives the caller a level below the area's";
                case Barred::Unread:
                    return "barricade    " + where +
                           "'s barricade file cannot be read whole: the area is closed";
                case Barred::No:
                    break;
            }
            return std::string("privilege    ") + where + " asks for more than the caller's level" +
                   (cfg.barricade ? " (barricade list applied)" : "");
        case FileLimit:
            return "file-limit   the call's number of files (filelimit)";
        case ByteLimit:
            return "kbyte-limit  the call's kilobytes (kbytelimit)";
        case TimeLimit:
            return "time-limit   the call's minutes at this speed (timelimit, -M)";
        case QuotaLimit:
            return "quota        the caller's daily quota (node ... dayfiles, daykbytes)";
    }
    return "unknown      no rule gives this outcome";
}

// The last stage: for every request, in the caller's order, its outcome.
bool PrintVerdicts(const Config& cfg, const HostPaths& paths) {
    std::map<const ReqInfo*, std::vector<const RspInfo*>> byRequest;
    FLwalk<RspInfo>(cfg.rspList, [&byRequest](RspInfo* rsp) {
        byRequest[rsp->req].push_back(rsp);
        return false;
    });
    FLwalk<ReqInfo>(cfg.reqList, [&](ReqInfo* req) {
        std::printf("%s\n", req->name.c_str());
        if (const char* alone = RequestVerdict(req->status)) {
            std::printf("  %-12s %s\n", "", alone);
        }
        const auto found = byRequest.find(req);
        if (found == byRequest.end()) return false;
        for (const RspInfo* rsp : found->second) {
            const std::string name(BareName(rsp->path));
            std::printf("  %-12s %s\n", name.c_str(), CandidateVerdict(*rsp, cfg, paths).c_str());
        }
        return false;
    });
    return std::fflush(stdout) == 0;
}

}  // namespace

int RunSrifTest(int argc, char** argv) {
    std::string fault;
    std::optional<TestCall> call = ReadTestCall(argc, argv, fault);
    if (!call) {
        std::fprintf(stderr, "kavro-srif --test: %s.\n%s", fault.c_str(), kTestUsage);
        return 1;
    }
    const ScratchFolder scratch;
    if (scratch.path().empty()) {
        std::fputs("kavro-srif --test: no scratch folder for the request lines.\n", stderr);
        return 1;
    }
    call->info.requestList = scratch.path() + "/test.req";
    if (!WriteLines(*call->info.requestList, call->requests)) {
        std::fputs("kavro-srif --test: the request lines could not be written.\n", stderr);
        return 1;
    }

    SrifSettings settings;
    HostPaths paths;
    CallTotals sent;
    FrontEnd testFrontEnd;
    testFrontEnd.begin = [] {
        SetLogText(LogText::Unix);
        return true;
    };
    // As a call reads it, but no log is opened: the run's messages reach the
    // console alone.
    testFrontEnd.readCall = [&](Config* cfg) -> std::optional<StageParts> {
        ApplySrifInfo(call->info, *cfg);
        SetTextOnce(cfg->cfgPath, call->cfgPath, TextCase::Keep);
        if (LoadConfig(cfg, [&settings](const formats::ConfigPiece& piece) {
                ApplySrifPiece(piece, settings);
            }) == 0) {
            return std::nullopt;
        }
        StageParts parts = SrifCheckParts(settings, call->info.minutes, paths, sent);
        parts.respond = [&paths](Config* run, std::string*) { return PrintVerdicts(*run, paths); };
        parts.countsQuota = false;
        return parts;
    };
    return RunFrontEnd(testFrontEnd);
}

}  // namespace kavro::srif
