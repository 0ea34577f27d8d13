// The day's counts behind the per-node daily quotas: a small text file of
// what each caller has taken today, read and replaced under a lock so that
// calls at the same time never lose or double-count one another.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kavro {

// What one caller (or the pool of unprotected sessions) has taken today.
struct QuotaUsed {
    std::int64_t files = 0;
    std::int64_t kbytes = 0;
};

// The file holds one line per counter, "DATE KIND ADDRESS FILES KBYTES"
// ("2027-01-05 P 2:5020/1.0 3 1200"; KIND P for a password-protected
// session, U for one without; "U *" is the pool all unprotected sessions
// share), after a comment line. Only today's lines (local date) are kept:
// the counts start again at midnight. It is replaced whole, by a rename, so
// a reader sees the old counts or the new ones, never a part; a lock file
// beside it ("PATH.lock", never removed) is held from the reading to the
// last change, and a killed run lets go of it with its process.
class DailyQuota {
  public:
    DailyQuota() = default;
    ~DailyQuota();
    DailyQuota(const DailyQuota&) = delete;
    DailyQuota& operator=(const DailyQuota&) = delete;

    // Takes the lock (waiting a while for another call's) and reads the
    // file; a missing file has no counts. With forUpdate false (a test run)
    // no lock is taken and nothing is made. False, with err, when the lock
    // or the file cannot be had or a line does not read: the quota guards
    // files, so a count that cannot be known is no count of 0.
    [[nodiscard]] bool Open(const std::string& hostPath, std::int64_t now, bool forUpdate,
                            std::string& err);

    // Today's count of a counter ("P 2:5020/1.0", "U *").
    [[nodiscard]] QuotaUsed Used(const std::string& counter) const;

    // Adds a call's files and kilobytes to each counter and replaces the
    // file; false, with err and the file as it was, when it cannot be
    // written.
    [[nodiscard]] bool Add(const std::vector<std::string>& counters, QuotaUsed call,
                           std::string& err);

    // Writes back the counts read, after a call whose answer did not go
    // out; nothing to do when nothing was added.
    [[nodiscard]] bool Undo(std::string& err);

  private:
    [[nodiscard]] bool Write(const std::map<std::string, QuotaUsed>& counts, std::string& err);

    std::string path_;
    std::string today_;
    int lockFd_ = -1;
    std::map<std::string, QuotaUsed> read_;  // as read
    bool added_ = false;
};

}  // namespace kavro
