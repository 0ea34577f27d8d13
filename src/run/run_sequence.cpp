// The run sequence: the preparation every run needs, then the stages in
// their fixed order between the opened and the closed log.
#include "run/run_sequence.h"

#include "base/log.h"
#include "checks/node_rules.h"
#include "platform/host_files.h"
#include "platform/process.h"
#include "run/run_record.h"

namespace kavro {

namespace {

// The first failure ends the chain; only a written response makes the run a
// success.
bool RunStages(Config* cfg, const StageParts& parts) {
    std::string listedPacket;
    CallQuota quota;  // its lock is held to the end of the call
    const bool written =
        parts.setup(cfg) && ApplyNodeRules(cfg, quota, parts.countsQuota) &&
        LoadRequests(cfg, parts.requestList) && LimitWildcards(cfg) && OpenFileBase(cfg) &&
        LoadAliases(cfg) && LoadIndex(cfg) && LoadAreas(cfg) && parts.security(cfg) &&
        CheckLimits(cfg, parts.hostPaths) && LoadDescriptions(cfg) && CountQuota(cfg, quota) &&
        (parts.respond ? parts.respond(cfg, &listedPacket)
                       : WriteResponse(cfg, parts.form, &listedPacket) != 0);
    const bool answered =
        parts.afterResponse ? parts.afterResponse(written, listedPacket) : written;
    // A call whose answer did not go out takes nothing from the day.
    if (!answered) TakeBackQuota(quota);
    return answered;
}

}  // namespace

int RunFrontEnd(const FrontEnd& frontEnd) {
    // Before anything opens a file: no file may take a closed standard
    // descriptor's number, and a console whose reader left must not end
    // the run.
    PrepareProcess();
    if (frontEnd.begin && !frontEnd.begin()) return 1;

    // The run's host files, handed to every stage: each folder is listed
    // at most once for the look-ups of the run.
    RunFiles files;
    Config* created = nullptr;
    if (!CreateConfig(&created)) return 1;
    const ConfigPtr cfg(created);
    cfg->files = &files;

    const std::optional<StageParts> parts = frontEnd.readCall(cfg.get());
    const bool answered = parts && RunStages(cfg.get(), *parts);
    // Also after a call that could not be read: a log it opened is closed,
    // and the next run starts from DOS text.
    EndLogging();
    return answered ? 0 : 1;
}

}  // namespace kavro
