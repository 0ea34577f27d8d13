// The last decisions before the response: the file must exist, the request's
// update condition must admit it, and the call's limits on files, kilobytes
// and minutes must leave room for it. Candidates are taken in list order, so
// the first ones are admitted when a limit is reached.
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/admitted_files.h"
#include "checks/checks.h"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "request/request.h"

namespace kavro {

namespace {

// Kilobytes per minute at a speed in bits per second: ten bits a byte, sixty
// seconds a minute. Computed in 64 bits, so that no speed from the command
// line can overflow it; 0 or less for speeds below 171 or negative ones.
std::int64_t TransferRate(std::int32_t baudRate) {
    return static_cast<std::int64_t>(baudRate) * 6 / 1024;
}

// True when the request's update time excludes a file modified at mtime. A
// positive time admits files modified at or before it, a negative one files
// modified after its magnitude; in 64 bits the magnitude of the most
// negative time is 2147483648, after every modification time there can be.
bool ExcludedByUpdate(std::int32_t since, std::int32_t mtime) {
    if (since > 0) return mtime > since;
    if (since < 0) return mtime <= -static_cast<std::int64_t>(since);
    return false;
}

// What the candidates admitted so far take up, and which files they are.
struct Usage {
    std::uint32_t count = 0;  // files
    std::int64_t total = 0;   // kilobytes
    AdmittedFiles admitted;
};

std::string_view NameOf(std::string_view hostPath) {
    const std::size_t slash = hostPath.rfind('/');
    return slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1);
}

RspStatus CheckOne(const Config& cfg, std::int64_t rate, RspInfo& rsp, Usage& used,
                   const HostPathHooks& hooks) {
    // One look-up a candidate: the host path found here is the one tested,
    // opened and, for the mailer's list, named. A path the sysop wrote is
    // looked up as spelt: upper-cased it could lead into a folder that
    // differs from the one written only in case.
    const auto spelt = rsp.areaNum == kAliasArea && !cfg.writtenPaths.empty()
                           ? cfg.writtenPaths.find(&rsp)
                           : cfg.writtenPaths.end();
    const std::string* written = spelt != cfg.writtenPaths.end() ? &spelt->second : nullptr;
    std::optional<FoundFile> found =
        FindRegularFile(cfg.files, written != nullptr ? *written : rsp.path);
    if (!found) return Missing;
    if (!hooks.test && written != nullptr && *written != rsp.path) {
        // The mailer is handed the upper-cased path: it must lead to the
        // same file, or the mailer would send another than the one checked.
        const std::optional<FoundFile> listed = FindRegularFile(cfg.files, rsp.path);
        if (!listed || listed->hostPath != found->hostPath) return Missing;
    }
    const std::string* host = &found->hostPath;
    const RegularFile* file = &found->file;
    if (hooks.test && !hooks.test(rsp, *host)) return Missing;
    const std::int32_t since = rsp.req != nullptr ? rsp.req->since : 0;
    if (ExcludedByUpdate(since, file->status.mtime)) return NoUpdate;

    const std::string_view name = NameOf(*host);
    if (used.admitted.Contains(file->device, file->inode, name)) {
        rsp.again = true;
        return Okay;
    }

    if (cfg.fileLimit != 0 && used.count + 1 > cfg.fileLimit) return FileLimit;
    const std::int64_t kb = file->status.size / 1024;
    const std::int64_t total = used.total + kb;
    if (cfg.kbyteLimit != 0 && total > cfg.kbyteLimit) return ByteLimit;
    // Without a known speed the minutes cannot be reckoned; the time limit
    // then stays out of the decision rather than dividing by zero.
    if (cfg.timeLimit != 0 && rate > 0 && total / rate > cfg.timeLimit) return TimeLimit;
    // The day's quota counts like a limit of the call, after the call's own.
    if (cfg.quotaLeft && (used.count + 1 > cfg.quotaLeft->files || total > cfg.quotaLeft->kbytes)) {
        return QuotaLimit;
    }
    // A file that cannot be opened for reading would be promised and then
    // fail the mailer: it counts as not there. Asked only of a file about
    // to be admitted, so the many a limit refuses cost no more.
    if (!MayReadFile(*host, *file)) return Missing;

    // Counted only once every test admits it: a refused candidate takes
    // nothing, so a later, smaller file can still fit.
    used.admitted.Insert(file->device, file->inode, name);
    if (hooks.admitted) hooks.admitted(rsp, *host, file->status.size);
    used.count += 1;
    used.total = total;
    return Okay;
}

}  // namespace

int CheckLimits(Config* cfg) {
    return CheckLimits(cfg, HostPathHooks{});
}

int CheckLimits(Config* cfg, const HostPathHooks& hooks) {
    const std::int64_t rate = TransferRate(cfg->baudRate);
    Usage used;
    // Room for every file that can be admitted, so the set is not rebuilt
    // as it grows.
    std::size_t admissible = cfg->rspList->count;
    if (cfg->fileLimit != 0 && cfg->fileLimit < admissible) admissible = cfg->fileLimit;
    try {
        used.admitted.Reserve(admissible);
    } catch (const std::bad_alloc&) {
        // the set grows as files are admitted instead
    }
    FLwalk<RspInfo>(cfg->rspList, [&](RspInfo* rsp) {
        if (rsp->status != Okay) return;  // refused earlier: neither examined nor counted
        try {
            rsp->status = CheckOne(*cfg, rate, *rsp, used, hooks);
        } catch (const std::bad_alloc&) {
            rsp->status = Missing;  // what cannot be looked up is not sent
        }
    });
    cfg->admittedFiles = used.count;
    cfg->admittedKbytes = used.total;
    return 1;
}

}  // namespace kavro
