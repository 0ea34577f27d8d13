// Scratch folders, input splitting and hand-built Configs for the fuzz
// targets.
#include "support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace kavro::fuzz {

namespace {

// The process's scratch root: made on first use, removed at exit.
struct ScratchRoot {
    std::string path;

    ScratchRoot() {
        // TMPDIR matters only when /dev/shm cannot be written, and an empty TMPDIR counts as
        // unset.
        std::string base = "/dev/shm";
        if (access(base.c_str(), W_OK) != 0) {
            const char* tmp = std::getenv("TMPDIR");
            base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
        }
        std::string pattern = base + "/kavro-fuzz-XXXXXX";
        // mkdtemp replaces the six X's in place, so it needs a writable string; afterwards pattern
        // holds the real folder name.
        if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make the scratch folder");
        path = pattern;
    }
    // Runs when static objects are destroyed at a normal exit; the abort in Fail skips it.
    ~ScratchRoot() { RemoveTree(path); }

    static void RemoveTree(const std::string& dir) {
        if (DIR* d = opendir(dir.c_str())) {
            while (const dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name == "." || name == "..") continue;
                const std::string sub = dir + "/" + name;
                struct stat st;
                // lstat does not follow links, so a symbolic link to a folder is unlinked itself
                // and its target's contents stay untouched.
                if (lstat(sub.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                    RemoveTree(sub);
                } else {
                    unlink(sub.c_str());
                }
            }
            closedir(d);
        }
        // rmdir takes only an empty folder, so it has to come after the loop.
        rmdir(dir.c_str());
    }
};

ScratchRoot& Root() {
    static ScratchRoot root;
    return root;
}

// The folder of one target below the root.
const std::string& TargetFolder(std::string_view target) {
    // std::less<> lets find take a string_view without building a string. Map nodes do not move,
    // so a returned reference stays valid when other targets are added.
    static std::map<std::string, std::string, std::less<>> folders;
    auto it = folders.find(target);
    if (it == folders.end()) {
        std::string dir = Root().path + "/" + std::string(target);
        // Reached once per target and process; a second mkdir of the same path would fail, which
        // is why the map remembers the folder.
        if (mkdir(dir.c_str(), 0700) != 0) Fail("cannot make a target folder");
        it = folders.emplace(std::string(target), std::move(dir)).first;
    }
    return it->second;
}

// Only drive C: exists, and nothing of the fuzzer's own environment changes
// what a run does.
void IsolateEnvironment(const std::string& driveC) {
    for (char d = 'A'; d <= 'Z'; ++d) {
        const std::string var = std::string("KAVRO_DRIVE_") + d;
        if (d != 'C') unsetenv(var.c_str());
    }
    setenv("KAVRO_DRIVE_C", driveC.c_str(), 1);
    unsetenv("FD");
    setenv("NO_COLOR", "1", 1);
}

// Removes the contents but keeps the folder itself, because TargetFolder makes it only once and
// later Drives reuse it.
void EmptyFolder(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string sub = dir + "/" + name;
        struct stat st;
        if (lstat(sub.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            ScratchRoot::RemoveTree(sub);
        } else {
            unlink(sub.c_str());
        }
    }
    closedir(d);
}

}  // namespace

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz target: %s\n", what);
    // Flushed by hand, since abort does not promise to write out buffered streams.
    std::fflush(stderr);
    std::abort();
}

// Returns at least one part, even for empty data, so callers may use parts[0] and back()
// unchecked. The parts are views into data and must not outlive it. With maxParts 2, three texts
// a, b and c joined by separators give a, and then b and c with the separator still between them.
std::vector<std::string_view> SplitParts(std::string_view data, std::size_t maxParts) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < maxParts) {
        const std::size_t at = data.find(kFileSeparator);
        if (at == data.npos) break;
        parts.push_back(data.substr(0, at));
        data.remove_prefix(at + kFileSeparator.size());
    }
    parts.push_back(data);
    return parts;
}

Drive::Drive(std::string_view target) : root_(TargetFolder(target)) {
    // Opened before the chdir below. A descriptor leads back to the folder without needing its
    // path.
    savedCwd_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (savedCwd_ < 0) Fail("cannot remember the current directory");
    IsolateEnvironment(root_);
    if (chdir(root_.c_str()) != 0) Fail("cannot enter the scratch folder");
}

Drive::~Drive() {
    // Only the files and the current directory are undone; the environment variables keep their
    // values until the next Drive sets them again.
    EmptyFolder(root_);
    if (fchdir(savedCwd_) != 0) Fail("cannot return to the current directory");
    close(savedCwd_);
}

void Drive::Write(std::string_view name, std::string_view bytes) const {
    const std::string path = root_ + "/" + std::string(name);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Fail("cannot create an input file");
    // write may take fewer bytes than asked, so the rest is offered again. Empty bytes skip the
    // loop and leave an empty file, which is not the same as a missing one.
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n <= 0) Fail("cannot write an input file");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    close(fd);
}

void Drive::WriteIf(std::string_view name, std::optional<std::string_view> bytes) const {
    if (bytes) Write(name, *bytes);
}

std::optional<std::string> Drive::Read(std::string_view name) const {
    const std::string path = root_ + "/" + std::string(name);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Nothing means the file could not be opened; an empty file gives an empty string instead.
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return bytes;
}

// The names come in the order readdir gives them, which is not sorted.
std::vector<std::string> Drive::List() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(root_.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

bool HasLowerCase(std::string_view text) {
    for (const char c : text) {
        if (c >= 'a' && c <= 'z') return true;
    }
    return false;
}

// The Drive must still be alive, as C: stands for its folder. An empty list is still a list and
// goes through LoadRequests; only an absent one selects the fixed requests.
void AddRequests(const Drive& drive, const TestConfig& run, std::optional<std::string_view> list) {
    if (list) {
        drive.Write("FILES.REQ", *list);
        run->reqListPath = "C:\\FILES.REQ";
        if (LoadRequests(run.get()) != 1) Fail("the request list did not load");
        return;
    }
    run.AddRequest("*");
    run.AddRequest("*.ZIP", "secret");
    // The empty password here is a present one, unlike the absent password of the plain requests.
    run.AddRequest("README.TXT", "", 1);
    run.AddRequest("?*", std::nullopt, -1);
    run.AddRequest("A*B?");
}

namespace {

bool IsRequestStatus(std::uint8_t s) {
    return s == Matched || s == NoFiles || s == MatchLimit || s == WildcardLimit;
}

bool IsCandidateStatus(std::uint8_t s) {
    // Tests ranges, so it depends on the numeric order of the status values; a status inserted
    // among them can change what passes.
    return s <= NoPrivilege || (s >= FileLimit && s <= TimeLimit);
}

}  // namespace

void CheckLists(const TestConfig& run) {
    const std::vector<ReqInfo*> requests = run.Requests();
    if (requests.size() != run->reqList->count) Fail("request count differs from the walk");
    // Counts candidates per request by address, so two requests with the same name are counted
    // apart. Each starts at 0, which keeps requests without candidates in the final comparison.
    std::map<const ReqInfo*, std::uint32_t> made;
    for (const ReqInfo* req : requests) {
        if (req == nullptr) Fail("null request in the list");
        if (req->name.empty()) Fail("request without a name");
        if (HasLowerCase(req->name)) Fail("request name not upper-cased");
        if (req->password && HasLowerCase(*req->password)) Fail("password not upper-cased");
        if (!IsRequestStatus(req->status)) Fail("request status out of its table");
        made[req] = 0;
    }

    const std::vector<RspInfo*> candidates = run.Candidates();
    if (candidates.size() != run->rspList->count) Fail("candidate count differs from the walk");
    const RspInfo* previous = nullptr;
    for (const RspInfo* rsp : candidates) {
        if (rsp == nullptr) Fail("null candidate in the list");
        if (HasLowerCase(rsp->path)) Fail("candidate path not upper-cased");
        if (!IsCandidateStatus(rsp->status)) Fail("candidate status out of its table");
        // Equal neighbours pass: areas 7, 7, 3 are in order, while 3 followed by 7 fails.
        if (previous != nullptr && previous->areaNum < rsp->areaNum) {
            Fail("candidates not in descending area order");
        }
        const auto it = made.find(rsp->req);
        if (it == made.end()) Fail("candidate of a request that is not in the list");
        ++it->second;
        previous = rsp;
    }
    for (const ReqInfo* req : requests) {
        // The stored count must equal the counted candidates exactly, in both directions.
        if (made[req] != req->matches) Fail("request counts other than its candidates");
        // A matchLimit of 0 means no limit; with 1, a request may have one candidate at most.
        if (run->matchLimit != 0 && req->matches > run->matchLimit) {
            Fail("request beyond the match limit");
        }
        if (req->status == WildcardLimit && made[req] != 0) {
            Fail("a request refused by the wildcard limit has candidates");
        }
    }
}

}  // namespace kavro::fuzz
