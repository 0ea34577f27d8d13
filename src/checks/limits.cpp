// The last decisions before the response: the file must exist, the request's
// update condition must admit it, and the call's limits on files, kilobytes
// and minutes must leave room for it. Candidates are taken in list order, so
// the first ones are admitted when a limit is reached.
#include <bit>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Which files the candidates admitted so far are: a file is known by its
// device, inode and name, so one folder configured as two areas, or a name
// that both an alias and the index give, is one file. The files stand one
// after another in one array, chained by buckets, and their names in one
// block: admitting a file allocates nothing but when the table grows.
class AdmittedFiles {
  public:
    // Room for count files without growing; std::bad_alloc when there is
    // none (the table then grows as files are admitted).
    void Reserve(std::size_t count) {
        if (count > heads_.size()) Rebucket(BucketsFor(count));
        files_.reserve(count);
    }
    bool Contains(std::uint64_t device, std::uint64_t inode, std::string_view name) const {
        if (heads_.empty()) return false;
        for (std::uint32_t at = heads_[Bucket(device, inode)]; at != 0; at = files_[at - 1].next) {
            const Admitted& file = files_[at - 1];
            if (file.device == device && file.inode == inode && NameOf(file) == name) return true;
        }
        return false;
    }
    // Of a file not contained; std::bad_alloc when it cannot be taken.
    void Insert(std::uint64_t device, std::uint64_t inode, std::string_view name) {
        if (files_.size() >= std::numeric_limits<std::uint32_t>::max() - 1) throw std::bad_alloc();
        if (files_.size() + 1 > heads_.size()) Rebucket(BucketsFor(files_.size() + 1));
        // Doubled when full, so that a table that could not reserve its room
        // up front still grows in amortised constant time.
        if (files_.size() == files_.capacity()) files_.reserve(2 * files_.size() + 16);
        names_.append(name);
        files_.push_back(Admitted{device, inode, names_.size() - name.size(), name.size(), 0});
        Link(static_cast<std::uint32_t>(files_.size()));
    }

  private:
    struct Admitted {
        std::uint64_t device;
        std::uint64_t inode;
        std::size_t nameAt;  // in names_
        std::size_t nameSize;
        std::uint32_t next;  // the next file of the bucket, counted from 1; 0 for none
    };

    // A power of two, at least count.
    static std::size_t BucketsFor(std::size_t count) {
        if (count > std::numeric_limits<std::size_t>::max() / 4) throw std::bad_alloc();
        std::size_t size = 16;
        while (size < count) size *= 2;
        return size;
    }
    // Device and inode alone: they tell files apart but for the links of
    // one file under other names, which the name then tells apart. Mixed
    // by a multiplication whose high bits are kept: the inode numbers of a
    // file system come in runs at fixed strides (ext4 numbers each block
    // group's inodes from a multiple of its group size), and the low bits
    // of the number alone put the files of folders a stride apart into the
    // same buckets (chains of ten files on average for W4's base).
    std::size_t Bucket(std::uint64_t device, std::uint64_t inode) const {
        constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(((inode ^ device * kGolden) * kGolden) >> shift_);
    }
    std::string_view NameOf(const Admitted& file) const {
        return std::string_view(names_).substr(file.nameAt, file.nameSize);
    }
    // Puts the file counted at (from 1) at the head of its bucket.
    void Link(std::uint32_t at) {
        Admitted& file = files_[at - 1];
        std::uint32_t& head = heads_[Bucket(file.device, file.inode)];
        file.next = head;
        head = at;
    }
    void Rebucket(std::size_t size) {
        std::vector<std::uint32_t> heads(size, 0);
        heads_.swap(heads);
        shift_ = 64 - std::countr_zero(size);
        for (std::size_t at = 1; at <= files_.size(); ++at) Link(static_cast<std::uint32_t>(at));
    }

    std::vector<std::uint32_t> heads_;  // the first file of each bucket, counted from 1
    int shift_ = 64;                    // keeps the bits that number a bucket
    std::vector<Admitted> files_;
    std::string names_;  // the names of the files, one after another
};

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
    // opened and, for the mailer's list, named.
    std::optional<FoundFile> found = FindRegularFile(rsp.path);
    if (!found) return Missing;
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
    // A file that cannot be opened for reading would be promised and then
    // fail the mailer: it counts as not there. Asked only of a file about
    // to be admitted, so the many a limit refuses cost no more.
    if (!MayReadFile(*host, *file)) return Missing;

    // Counted only once every test admits it: a refused candidate takes
    // nothing, so a later, smaller file can still fit.
    used.admitted.Insert(file->device, file->inode, name);
    if (hooks.admitted) hooks.admitted(rsp, *host);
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
    return 1;
}

}  // namespace kavro
