// kavro-srif, the front end for binkd: the command line, the SRIF, the
// configuration file with its kavro-srif keywords, then the one run sequence
// with the setup and the password check from the configuration file, and
// the response list in the form binkd reads: Unix text, absolute paths,
// written whole or not at all.
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "base/log.h"
#include "base/option_scan.h"
#include "base/text.h"
#include "checks/checks.h"
#include "platform/files.h"
#include "request/request.h"
#include "response/packet.h"
#include "response/response.h"
#include "run/config_file.h"
#include "run/run_sequence.h"
#include "srif/srif.h"

namespace kavro::srif {

namespace {

constexpr const char* kUsage = "Usage: kavro-srif -C config [-L log] SRIF\n";

struct Arguments {
    std::optional<std::string> cfgPath;
    std::optional<std::string> logPath;
    std::optional<std::string> srifPath;
};

// "-C config" and "-L log" (value in the same word or the next), each once,
// then the SRIF's path. Paths are host paths: "/" never starts an option
// here.
constexpr std::array<CommandOption, 2> kOptions = {
    CommandOption{.letter = 'C', .once = true},
    CommandOption{.letter = 'L', .once = true},
};

// A wrong command line says what was wrong before the usage.
[[nodiscard]] bool ParseArguments(int argc, char** argv, Arguments& args) {
    CommandScan scan;
    if (!ScanCommandLine(argc, argv, kOptions, CommandRules{.starts = "-", .operands = 1}, scan) ||
        scan.operands.empty()) {
        std::fprintf(stderr, "kavro-srif: %s\n",
                     scan.fault.empty() ? "no SRIF file named" : scan.fault.c_str());
        return false;
    }
    args.cfgPath = scan.values[0];
    args.logPath = scan.values[1];
    args.srifPath = scan.operands.front();
    return true;
}

// The response list is replaced by a rename, and an empty one written in
// place: both only where nothing or a regular file stands. A link would have
// its target written, a device node would be replaced by a file.
[[nodiscard]] bool ListPathReplaceable(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 ? errno == ENOENT : S_ISREG(st.st_mode)) return true;
    LogErr("Error: The response list is no regular file; it is left alone:\n");
    LogErr("       %s.\n", path.c_str());
    return false;
}

// An empty response list, so that binkd finds one after a failed run too.
void WriteEmptyList(const std::string& path, HostFiles* files) {
    if (!ListPathReplaceable(path)) return;
    File list = OpenFile(files, path, "w", Share::Plain);
    if (!list || std::fclose(list.release()) != 0) {
        LogErr("Error: Unable to open/create response list file:\n");
        LogErr("       %s.\n", path.c_str());
    }
}

// The folder for reply packets as an absolute host path spelt as on disk
// (the packet is created in the folder found case-blind, and binkd must find
// it under the name listed): the configured one, else the response list's
// own folder.
std::optional<std::string> PacketFolder(HostFiles& files, const SrifSettings& settings,
                                        const std::string& listPath) {
    const std::string folder = settings.packetsDir
                                   ? *settings.packetsDir
                                   : std::filesystem::path(listPath).parent_path().string();
    std::optional<std::string> absolute = AbsoluteHostPath(folder.empty() ? "." : folder);
    if (absolute) {
        if (std::optional<std::string> onDisk = files.MapPath(*absolute, PathUse::Existing)) {
            absolute = std::move(onDisk);
        }
    }
    if (absolute && absolute->size() > 1 && absolute->back() == '/') absolute->pop_back();
    // Every packet name has the same length: the first stands for them all.
    if (!absolute || !ListablePath(*absolute + "/" + PacketName(0))) {
        LogErr("Error: The packet folder cannot be named to the mailer:\n");
        LogErr("       %s: %s.\n", folder.c_str(),
               absolute ? "its path holds a blank or a control character, or is too long "
                          "for binkd's list"
                        : "the current folder cannot be found");
        return std::nullopt;
    }
    return absolute;
}

// What the run keeps of one call between reading it and the last step.
struct SrifCall {
    Arguments args;
    SrifRead srif;
    SrifSettings settings;
    std::string scratchPath;  // the response list while it is written
    HostPaths paths;          // of the files admitted
    CallTotals sent;          // of the files listed
    HostPaths found;          // of every file found, for the log
};

// The last step: a response written under the scratch name takes the list's
// name. A run that fails leaves no packet and an empty list.
bool FinishList(Config* cfg, const SrifCall& call, bool written, const std::string& packetPath) {
    const std::string& listPath = *call.srif.info->responseList;
    if (written && (!ListPathReplaceable(listPath) ||
                    std::rename(call.scratchPath.c_str(), listPath.c_str()) != 0)) {
        LogErr("Error: Unable to write response list file:\n");
        LogErr("       %s.\n", listPath.c_str());
        if (!packetPath.empty()) RemoveFile(cfg->files, packetPath);
        written = false;
    }
    if (!written) {
        std::remove(call.scratchPath.c_str());
        WriteEmptyList(listPath, cfg->files);
    }
    return written;
}

// binkd's parts of the stages: the setup and the password check from the
// configuration file, host paths, and the response list written to a scratch
// file beside the real one, which takes the list's name only once whole.
std::optional<StageParts> SrifStages(Config* cfg, SrifCall& call) {
    const std::string& listPath = *call.srif.info->responseList;
    if (!ListPathReplaceable(listPath)) return std::nullopt;
    call.scratchPath = listPath + ".tmp";
    std::remove(call.scratchPath.c_str());

    StageParts parts =
        SrifCheckParts(call.settings, call.srif.info->minutes, call.paths, call.sent);
    parts.form.lineEnd = "\n";
    parts.form.packetDir = PacketFolder(*cfg->files, call.settings, listPath);
    if (!parts.form.packetDir) {
        FinishList(cfg, call, false, "");
        return std::nullopt;
    }
    parts.form.listedPath = [&call](const RspInfo& rsp) -> std::optional<std::string> {
        const auto found = call.paths.find(&rsp);
        if (found == call.paths.end()) return std::nullopt;
        return found->second;
    };
    // The log names each file found as it stands on disk, so that a sysop
    // can paste it into a shell and tell case twins apart.
    parts.form.loggedPath = [&call](const RspInfo& rsp) -> std::optional<std::string> {
        const auto found = call.found.find(&rsp);
        if (found == call.found.end()) return std::nullopt;
        return found->second;
    };
    cfg->rspListPath = call.scratchPath;
    // The host path of every file found is kept for the log, as well as
    // tested.
    parts.hostPaths.test = [&call](const RspInfo& rsp, const std::string& mapped) {
        KeepHostPath(rsp, mapped, call.found);
        return MailerCanTake(rsp, mapped);
    };
    parts.afterResponse = [&call, cfg](bool written, const std::string& packetPath) {
        const bool finished = FinishList(cfg, call, written, packetPath);
        LogCallSummary(*cfg, call.sent, finished);
        return finished;
    };
    return parts;
}

// The SRIF, then the configuration file with kavro's keywords and ours.
std::optional<StageParts> ReadCall(Config* cfg, SrifCall& call) {
    const Arguments& args = call.args;
    // A log named on the command line is opened first, so that every error
    // of the run reaches it; the mailer that started us may have no console.
    if (args.logPath) {
        SetTextOnce(cfg->logPath, *args.logPath, TextCase::Keep);
        StartLogging(cfg->logPath, "%s V%s;\n", kSrifProgramName, kVersion);
    }

    // The session kind decides which privilege line of the configuration
    // file applies, so the SRIF is read first.
    call.srif = ReadSrif(*args.srifPath);
    if (call.srif.info) ApplySrifInfo(*call.srif.info, *cfg);
    if (args.cfgPath) SetTextOnce(cfg->cfgPath, *args.cfgPath, TextCase::Keep);

    // One reading for kavro's keywords and ours; a file that cannot be
    // opened or read whole is reported (on the console alone when no log is
    // open yet) and ends the run.
    SrifSettings& settings = call.settings;
    const bool configRead = LoadConfig(cfg, [&settings](const formats::ConfigPiece& piece) {
                                ApplySrifPiece(piece, settings);
                            }) != 0;
    // kavro upper-cases its log's path; a log still to be made is made with
    // the name the sysop wrote. A log of the command line stands.
    if (settings.logPath && !args.logPath) cfg->logPath = *settings.logPath;
    if (configRead && !args.logPath) {
        StartLogging(cfg->logPath, "%s V%s;\n", kSrifProgramName, kVersion);
    }
    if (!call.srif.info) {
        LogErr("Error: SRIF file %s:\n", call.srif.error.c_str());
        LogErr("       %s.\n", args.srifPath->c_str());
        return std::nullopt;
    }
    if (!configRead) {
        WriteEmptyList(*call.srif.info->responseList, cfg->files);
        return std::nullopt;
    }
    return SrifStages(cfg, call);
}

}  // namespace

int RunKavroSrif(int argc, char** argv) {
    SrifCall call;
    FrontEnd srifFrontEnd;
    srifFrontEnd.begin = [&call, argc, argv] {
        if (!ParseArguments(argc, argv, call.args)) {
            std::fputs(kUsage, stderr);
            return false;
        }
        SetLogText(LogText::Unix);
        return true;
    };
    srifFrontEnd.readCall = [&call](Config* cfg) { return ReadCall(cfg, call); };
    return RunFrontEnd(srifFrontEnd);
}

}  // namespace kavro::srif
