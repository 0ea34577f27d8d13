// The day's counts of the daily quotas, in their file beside its lock.
#include "checks/daily_quota.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

#include "platform/clock.h"
#include "platform/directory.h"

namespace kavro {

namespace {

// A call waits this long for another call's lock before it gives up.
constexpr int kLockTries = 200;
constexpr auto kLockPause = std::chrono::milliseconds(50);
// The file is ours and holds a line per caller of the day; anything much
// larger was not written by a call.
constexpr std::size_t kMaxQuotaFile = 16 * 1024 * 1024;

// Starts with a semicolon, so that Open skips it when the file is read back.
constexpr const char* kHeading = "; KAVRO daily quota: DATE KIND ADDRESS FILES KBYTES\n";

// The year counts from 1900 and the month from 0, so year 127, month 0, day 5 gives 2027-01-05.
// Padding to a fixed form lets Open compare dates as plain text.
std::string DateOf(std::int64_t now) {
    const LocalTime t = ToLocalTime(now);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year + 1900, t.month + 1, t.day);
    return text;
}

std::string Why(const std::string& path, int error) {
    return path + ": " + std::strerror(error);
}

// "DATE KIND ADDRESS FILES KBYTES"; false for anything else.
bool ReadLine(const std::string& line, std::string& date, std::string& counter, QuotaUsed& used) {
    std::istringstream words(line);
    std::string kind;
    std::string address;
    std::string rest;
    // Exactly five words are accepted: a sixth that can be read into rest fails the line just as a
    // missing one does.
    if (!(words >> date >> kind >> address >> used.files >> used.kbytes) || (words >> rest)) {
        return false;
    }
    // A negative count would give a caller more than the day's quota, so it makes the line
    // unreadable.
    if ((kind != "P" && kind != "U") || used.files < 0 || used.kbytes < 0) return false;
    // Rebuilt with a single blank, so the key equals the one ApplyNodeRules builds, however the
    // line was spaced.
    counter = kind + " " + address;
    return true;
}

}  // namespace

DailyQuota::~DailyQuota() {
    if (lockFd_ >= 0) close(lockFd_);  // the lock goes with the descriptor
}

bool DailyQuota::Open(const std::string& hostPath, std::int64_t now, bool forUpdate,
                      std::string& err) {
    path_ = hostPath;
    today_ = DateOf(now);
    if (forUpdate) {
        const std::string lockPath = hostPath + ".lock";
        // The lock needs a file of its own: the counts are replaced by a rename, and a lock on
        // them would stay with the old file while the next call locked the new one.
        lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lockFd_ < 0) {
            err = Why(lockPath, errno);
            return false;
        }
        int tries = 0;
        // Asks without blocking, so the wait has an end: 200 tries with pauses of 50 ms are about
        // ten seconds. An interrupted try counts as one too; any other error ends the wait at
        // once.
        while (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || ++tries >= kLockTries) {
                err = lockPath + ": " +
                      (errno == EWOULDBLOCK ? std::string("held by another call for too long")
                                            : std::string(std::strerror(errno)));
                return false;
            }
            std::this_thread::sleep_for(kLockPause);
        }
    }
    std::string text;
    switch (ReadWholeFile(hostPath, text, err)) {
        // No counts yet: read_ stays empty and every counter starts at 0.
        case ReadResult::Missing:
            return true;
        case ReadResult::Failed:
            return false;
        case ReadResult::Ok:
            break;
    }
    if (text.size() > kMaxQuotaFile) {
        err = hostPath + ": larger than a day's counts can be";
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (line.empty() || line.front() == ';') continue;
        std::string date;
        std::string counter;
        QuotaUsed used;
        if (!ReadLine(line, date, counter, used)) {
            err = hostPath + ": line " + std::to_string(number) + " is no count";
            return false;
        }
        // Write puts out only what is in read_ or added to it, so a line skipped here disappears
        // when the file is next replaced.
        if (date != today_) continue;  // an earlier day's: gone at the next change
        // Several lines for one counter are summed, and Write later puts them out as a single
        // line.
        QuotaUsed& sum = read_[counter];
        sum.files += used.files;
        sum.kbytes += used.kbytes;
    }
    return true;
}

// Answers from the counts as read: what Add has written since is not included.
QuotaUsed DailyQuota::Used(const std::string& counter) const {
    const auto found = read_.find(counter);
    return found == read_.end() ? QuotaUsed{} : found->second;
}

bool DailyQuota::Add(const std::vector<std::string>& counters, QuotaUsed call, std::string& err) {
    // Works on a copy, since Undo needs read_ as it was. With 3 files and 1200 KB read, a call of
    // 2 files and 300 KB writes 5 and 1500; Undo writes 3 and 1200 again.
    std::map<std::string, QuotaUsed> counts = read_;
    for (const std::string& counter : counters) {
        QuotaUsed& sum = counts[counter];
        sum.files += call.files;
        sum.kbytes += call.kbytes;
    }
    if (!Write(counts, err)) return false;
    added_ = true;
    return true;
}

// Writing back old counts is right only while the lock from Open is held; otherwise it would wipe
// out what another call had added. The flag is cleared before the write, so one Add is taken back
// at most once.
bool DailyQuota::Undo(std::string& err) {
    if (!added_) return true;
    added_ = false;
    return Write(read_, err);
}

// Every line gets the date fixed by Open, so a call that runs past midnight still counts for the
// day it began.
bool DailyQuota::Write(const std::map<std::string, QuotaUsed>& counts, std::string& err) {
    std::string text = kHeading;
    for (const auto& [counter, used] : counts) {
        text += today_ + " " + counter + " " + std::to_string(used.files) + " " +
                std::to_string(used.kbytes) + "\n";
    }
    StagedFile staged;
    return StageFile(path_, text, staged, err) && CommitFile(staged, err);
}

}  // namespace kavro
