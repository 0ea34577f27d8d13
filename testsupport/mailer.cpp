// The stand-in mailer: lays out a system, runs kavro as the mailer would and
// collects the outputs.
#include "mailer.h"

#include <filesystem>

namespace kavro::testing {

using namespace formats;

namespace {

// An area the BBS always has, so the areas file holds one whole record.
BbsArea EmptyArea() {
    BbsArea area;
    area.dir = "C:\\MAX\\FILES\\";
    return area;
}

}  // namespace

// Members are built before this body runs, so `paths` already holds its defaults and the scratch
// directory exists. Only the security file and the BBS reach the disk here; the setup file and the
// configuration wait for Run.
MailerSystem::MailerSystem() {
    SetupFd fd;
    fd.systemDir = paths.fdDir;
    fd.addresses = {{2, 250, 10, 0}};
    setup = fd;
    WriteFile(paths.security, "");
    SetBbs({EmptyArea()});
}

std::string MailerSystem::HostPath(std::string_view dosPath) const {
    // DriveCRel turns "C:\\FD\\SETUP.FD" into "C/FD/SETUP.FD", which is then taken inside the
    // scratch directory. It throws std::invalid_argument for another drive, so every path handed
    // to these helpers must lie on C:.
    return dir_.Path(DriveCRel(dosPath));
}

void MailerSystem::WriteFile(std::string_view dosPath, std::string_view bytes) const {
    dir_.Write(DriveCRel(dosPath), bytes);
}

std::string MailerSystem::ReadFile(std::string_view dosPath) const {
    return dir_.Read(DriveCRel(dosPath));
}

bool MailerSystem::Exists(std::string_view dosPath) const {
    return dir_.Exists(DriveCRel(dosPath));
}

const BbsPaths& MailerSystem::SetBbs(const std::vector<BbsArea>& areas) {
    // The returned reference is to this member, so a later SetBbs changes what an earlier caller
    // still holds.
    bbs_ = BuildBbs(dir_, areas);
    config.index = bbs_.indexPath;
    config.areas = bbs_.areasPath;
    return bbs_;
}

std::vector<std::string> MailerSystem::Arguments(const MailerPaths& with) const {
    std::vector<std::string> args;
    const auto add = [&args](const char* option, const std::string& value) {
        // Drops the option together with its value; an option left alone would take the next
        // argument as its value.
        if (value.empty()) return;
        args.emplace_back(option);
        args.push_back(value);
    };
    add("-R", with.requestList);
    add("-T", with.responseList);
    add("-A", call.reqAddr);
    add("-B", call.baud);
    add("-X", call.kind);
    add("-O", call.sysopName);
    add("-C", with.config);
    add("-L", with.log);
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    return args;
}

std::map<std::string, std::string> MailerSystem::Environment() const {
    std::map<std::string, std::string> vars = DriveCEnv(dir_);
    if (fdVariable) vars["FD"] = *fdVariable;
    // Later assignments win: an entry in `env` replaces both FD and the variables that map drive
    // C:.
    for (const auto& [name, value] : env) vars[name] = value;
    return vars;
}

MailerResult MailerSystem::Run(const std::optional<std::string>& requestList) {
    namespace fs = std::filesystem;
    if (setup) {
        WriteFile(paths.setup, SetupFdBytes(*setup));
    } else {
        // Removing a file that is not there is no error, so a first run without a setup file
        // passes here too.
        fs::remove(HostPath(paths.setup));
    }
    WriteFile(paths.config, ConfigFileText(config));
    if (requestList) {
        WriteFile(paths.requestList, *requestList);
    } else {
        fs::remove(HostPath(paths.requestList));
    }
    dir_.MakeDir(DriveCRel(paths.workDir));

    const ProcessResult run = RunKavroProcess(Arguments(), HostPath(paths.workDir), Environment());
    MailerResult result;
    result.exitStatus = run.exitStatus;
    result.console = run.stderrText;
    result.stdoutText = run.stdoutText;
    // Neither the log nor the response list is removed before the run, so text that an earlier run
    // left and kavro keeps is collected again.
    if (!paths.log.empty()) result.log = ReadFile(paths.log);
    result.responseListExists = Exists(paths.responseList);
    result.responseList = ReadFile(paths.responseList);
    // Also true when the run was given no request list at all.
    result.requestListGone = !Exists(paths.requestList);
    result.workFiles = dir_.List(DriveCRel(paths.workDir));
    return result;
}

}  // namespace kavro::testing
