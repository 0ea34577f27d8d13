// kavro, the front end for FrontDoor: the banner, the mailer's command line,
// the configuration file and the log, then the run sequence with FrontDoor's
// stages and response form.
#include <cstdio>

#include "base/log.h"
#include "getopt/getopt.h"
#include "platform/console.h"
#include "run/command_line.h"
#include "run/config_file.h"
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

}  // namespace

int RunKavro(int argc, char** argv) {
    FrontEnd frontDoor;
    frontDoor.begin = [] {
        // Each run starts from nothing, also when one process runs several.
        ResetOptionScanner();
        SetLogText(LogText::Dos);
        ShowBanner();
        return true;
    };
    frontDoor.readCall = [argc, argv](Config* cfg) -> std::optional<StageParts> {
        if (!ParseCommandLine(argc, argv, cfg) || !LoadConfig(cfg)) return std::nullopt;
        StartLogging(cfg->logPath, "%s V%s;\n", kProgramName, kVersion);
        return StageParts{};
    };
    return RunFrontEnd(frontDoor);
}

}  // namespace kavro
