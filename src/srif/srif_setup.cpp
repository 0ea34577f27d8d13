// The facts of the session and the settings of our system, put into the
// run's record where kavro has them from its command line and from
// FrontDoor's setup file.
#include <algorithm>

#include "base/config_values.h"
#include "base/log.h"
#include "base/text.h"
#include "srif/srif.h"

namespace kavro::srif {

void ApplySrifInfo(const SrifInfo& info, Config& cfg) {
    // The reader accepts no SRIF whose first AKA is not an address.
    cfg.reqAddr = ParseFtnAddress(info.akas.front()).value_or(Address{});
    cfg.baudRate = info.baud.value_or(0);
    cfg.secure = info.protectedSession ? 1 : 0;
    if (info.sysop) SetTextOnce(cfg.sysopName, *info.sysop, TextCase::Keep);
    if (info.requestList) SetTextOnce(cfg.reqListPath, *info.requestList, TextCase::Keep);
}

bool LoadSrifSetup(Config* cfg, const SrifSettings& settings, std::optional<std::int32_t> minutes) {
    const Address& req = cfg->reqAddr;
    LogErr("Requester: %hu:%hu/%hu.%hu\n", req.zone, req.net, req.node, req.point);
    for (const std::string& line : settings.badLines) {
        LogErr("Warning: Configuration line not understood, ignored:\n");
        LogErr("         %s.\n", line.c_str());
    }
    if (settings.ourAddrs.empty()) {
        LogErr("Error: No address of ours (keyword address) in the configuration file.\n");
        return false;
    }
    // The first of ours in the requester's zone, else the first.
    const auto inZone = std::find_if(settings.ourAddrs.begin(), settings.ourAddrs.end(),
                                     [&req](const Address& a) { return a.zone == req.zone; });
    cfg->ourAddr = inZone != settings.ourAddrs.end() ? *inZone : settings.ourAddrs.front();

    const std::optional<std::string>& alias =
        cfg->secure == 1 ? settings.secAliasPath : settings.aliasPath;
    if (alias) SetTextOnce(cfg->aliasPath, *alias, TextCase::Keep);

    cfg->fileLimit = settings.fileLimit.value_or(0);
    cfg->kbyteLimit = settings.kbyteLimit.value_or(0);
    cfg->timeLimit = settings.timeLimit.value_or(0);
    cfg->matchLimit = settings.oneFile ? 1 : 0;

    // Minutes left in the session cap the time limit. 0 minutes cannot be
    // said (a limit of 0 means none), so the tightest limit, 1, stands for it.
    if (minutes && *minutes >= 0) {
        const auto cap = static_cast<std::uint16_t>(std::clamp<std::int32_t>(*minutes, 1, 0xFFFF));
        if (cfg->timeLimit == 0 || cap < cfg->timeLimit) cfg->timeLimit = cap;
    }
    return true;
}

StageParts SrifCheckParts(const SrifSettings& settings, std::optional<std::int32_t> minutes,
                          HostPaths& paths, CallTotals& sent) {
    StageParts parts;
    parts.setup = [&settings, minutes](Config* run) {
        return LoadSrifSetup(run, settings, minutes);
    };
    // binkd deletes the request list itself once we have returned.
    parts.requestList = RequestListAfter::Keep;
    parts.security = [&settings](Config* run) {
        return CheckPasswords(run, settings.passwordsPath);
    };
    parts.hostPaths.test = MailerCanTake;
    parts.hostPaths.admitted = [&paths, &sent](const RspInfo& rsp, const std::string& mapped,
                                               std::int64_t bytes) {
        if (!KeepHostPath(rsp, mapped, paths)) return;
        sent.files += 1;
        sent.bytes += bytes;
    };
    return parts;
}

}  // namespace kavro::srif
