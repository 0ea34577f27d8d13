// The run sequence of one file request: banner, settings, log, the stages in
// their fixed order, and the exit status.
#include <cstdio>

#include "base/log.h"
#include "checks/checks.h"
#include "getopt/getopt.h"
#include "platform/console.h"
#include "platform/folder_maps.h"
#include "platform/process.h"
#include "request/request.h"
#include "response/response.h"
#include "run/command_line.h"
#include "run/config_file.h"
#include "run/ctl_info.h"
#include "run/run_record.h"
#include "run/run_sequence.h"

namespace kavro {

namespace {

void ShowBanner() {
    char title[64];
    std::snprintf(title, sizeof title, "%s V%s\r\n", kProgramName, kVersion);
    ConsoleSetAttr(kAttrLightCyan);
    ConsoleWrite(title);
    ConsoleWrite("File request processor for FrontDoor and Maximus.\r\n");
    ConsoleWrite("Answers one request per run; see the log for results.\r\n");
    ConsoleSetAttr(kAttrCyan);
}

// The stages between the opened and the closed log; the first failure ends
// the chain, and only a written response makes the run a success.
bool RunStages(Config* cfg) {
    return LoadCtlInfo(cfg) && LoadRequests(cfg) && LimitWildcards(cfg) && LoadAliases(cfg) &&
           LoadIndex(cfg) && LoadAreas(cfg) && CheckSecurity(cfg) && CheckLimits(cfg) &&
           WriteResponse(cfg);
}

}  // namespace

int RunKavro(int argc, char** argv) {
    // Before anything opens a file: no file may take a closed standard
    // descriptor's number, and a console whose reader left must not end
    // the run.
    PrepareProcess();
    // Each run starts from nothing, also when one process runs several.
    ResetOptionScanner();
    SetLogText(LogText::Dos);
    ShowBanner();

    // Each folder is listed at most once for the look-ups of the run.
    const FolderMapScope folderMaps;
    Config* created = nullptr;
    if (!CreateConfig(&created)) return 1;
    const ConfigPtr cfg(created);

    int status = 1;
    if (ParseCommandLine(argc, argv, cfg.get()) && LoadConfig(cfg.get())) {
        StartLogging(cfg->logPath, "%s V%s;\n", kProgramName, kVersion);
        if (RunStages(cfg.get())) status = 0;
        EndLogging();
    }
    return status;
}

}  // namespace kavro
