// The one run sequence of every program that answers a file request: the
// process preparation, the run's record, the stages in their fixed order and
// the exit status. A front end (FrontDoor's, the SRIF's) supplies only what
// differs between mailers, so the order and the preparation cannot drift
// apart between the programs.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/config.h"
#include "checks/checks.h"
#include "request/request.h"
#include "response/response.h"
#include "run/ctl_info.h"

namespace kavro {

// The parts of the stages that differ between mailers; each default is
// FrontDoor's.
struct StageParts {
    // The first stage: the mailer's settings for this call and requester.
    std::function<bool(Config*)> setup = LoadCtlInfo;
    RequestListAfter requestList = RequestListAfter::Remove;
    // The file passwords, once every candidate is known.
    std::function<bool(Config*)> security = CheckSecurity;
    HostPathHooks hostPaths;
    ResponseForm form;
    // The last stage in WriteResponse's place (a test run that only tells
    // what the caller would get); it hands back the packet's path as listed,
    // empty without one. Unset: WriteResponse in this form.
    std::function<bool(Config*, std::string* listedPacket)> respond;
    // Whether the call counts against the daily quotas (a test run does not).
    bool countsQuota = true;
    // Told, after the stages, whether the response was written and the
    // packet's path as listed (empty without one); its answer is whether the
    // run succeeded. Unset: the run succeeded when the response was written.
    std::function<bool(bool written, const std::string& listedPacket)> afterResponse;
};

// How one program reads its call.
struct FrontEnd {
    // First, before the run's record exists: the program's own preparation
    // (the log's text form, a banner, a command line read before the
    // record). False ends the run with status 1.
    std::function<bool()> begin;
    // Reads the call into the record (command line, call file, configuration
    // file) and opens the log. Gives the stages' parts for this call, or
    // nothing when the run ends here with status 1 (the front end has told
    // why).
    std::function<std::optional<StageParts>(Config*)> readCall;
};

// The whole run of one request; returns the exit status: 0 only when the
// response was written (and the front end's last step agreed).
int RunFrontEnd(const FrontEnd& frontEnd);

// kavro: the run with FrontDoor's front end.
int RunKavro(int argc, char** argv);

}  // namespace kavro
