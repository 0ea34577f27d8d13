// Host directories and whole files, for the file base tool.
#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/folder_reader.h"
#include "platform/host_calls.h"

namespace kavro {

namespace {

constexpr const char* kScratchNew = ".new";  // a new file, before it is renamed into place
constexpr const char* kScratchOld = ".old";  // the file it replaces, kept to put back

std::string Why(const std::string& path, int error) {
    return path + ": " + std::strerror(error);
}

// The kind of an entry whose type the listing did not settle: stat follows
// a link to what it leads to.
EntryKind KindByStat(int dirFd, const char* name) {
    struct stat st;
    if (fstatat(dirFd, name, &st, 0) != 0) return EntryKind::Other;
    return S_ISREG(st.st_mode) ? EntryKind::Regular : EntryKind::Other;
}

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) close(fd);
    }
};

const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

bool ListDirectory(const std::string& hostDir, std::vector<DirEntry>& out, std::string& err) {
    out.clear();
    FolderReader folder(hostDir);
    while (const dirent* entry = folder.Next()) {
        const char* name = entry->d_name;
        // The listing's own type spares a stat for plain files and folders,
        // which are nearly all of a file base.
        EntryKind kind = EntryKind::Other;
        switch (entry->d_type) {
            case DT_REG:
                kind = EntryKind::Regular;
                break;
            case DT_LNK:
            case DT_UNKNOWN:
                kind = KindByStat(folder.Fd(), name);
                break;
            default:
                break;
        }
        out.push_back({name, kind, entry->d_type == DT_REG});
    }
    if (folder.error() != 0) {
        err = Why(hostDir, folder.error());
        return false;
    }
    return true;
}

ReadResult ReadWholeFile(const std::string& hostPath, std::string& out, std::string& err) {
    out.clear();
    // Non-blocking, so that a FIFO without a writer cannot hold the run:
    // the open returns at once and the kind test below refuses it.
    FdCloser file{open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) {
        const int error = errno;
        err = Why(hostPath, error);
        return error == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat st;
    if (fstat(file.fd, &st) != 0) {
        err = Why(hostPath, errno);
        return ReadResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        err = S_ISDIR(st.st_mode) ? Why(hostPath, EISDIR)
                                  : hostPath + ": not a regular file (" + KindOf(st.st_mode) + ")";
        return ReadResult::Failed;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(file.fd, buffer, sizeof buffer);
        if (n == 0) return ReadResult::Ok;
        if (n < 0) {
            if (errno == EINTR) continue;
            err = Why(hostPath, errno);
            return ReadResult::Failed;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<HostFileInfo> InfoOfHostFile(const std::string& hostPath) {
    struct stat st;
    if (stat(hostPath.c_str(), &st) != 0) return std::nullopt;
    return HostFileInfo{static_cast<std::int64_t>(st.st_size),
                        static_cast<std::int64_t>(st.st_mtime)};
}

std::optional<HostFileId> IdOfHostFile(const std::string& hostPath) {
    struct stat st;
    if (stat(hostPath.c_str(), &st) != 0) return std::nullopt;
    return HostFileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      static_cast<std::uint64_t>(st.st_nlink)};
}

bool SameHostFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {

// Writes bytes to a new file at path (replacing one left there, never
// through a link); on failure removes it and sets err.
bool WriteNewFile(const std::string& path, std::string_view bytes, std::string& err) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        err = Why(path, errno);
        return false;
    }
    // A full disk shows at the write or, on some file systems, only at the
    // close; either way the old file stays.
    bool written = WriteAll(fd, bytes);
    int error = written ? 0 : errno;
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(path.c_str());
        err = Why(path, error);
        return false;
    }
    return true;
}

std::string ScratchName(const std::string& hostPath, const char* kind, long pid) {
    return hostPath + kind + std::to_string(pid);
}

// The process id at the end of a scratch name of target ("NAME.new123"),
// or 0 when name is no such name.
long ScratchOwner(const std::string& name, const std::string& target) {
    for (const char* kind : {kScratchNew, kScratchOld}) {
        const std::string prefix = target + kind;
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            return 0;
        return std::stol(digits);
    }
    return 0;
}

}  // namespace

bool StageFile(const std::string& hostPath, std::string_view bytes, StagedFile& out,
               std::string& err) {
    // One name per process: a second tool writing the same base at once
    // gets a name of its own; a name left by a killed run is removed by a
    // later one (RemoveStaleScratch).
    out = StagedFile{};
    out.target = hostPath;
    out.temp = ScratchName(hostPath, kScratchNew, getpid());
    return WriteNewFile(out.temp, bytes, err);
}

bool CommitFile(const StagedFile& staged, std::string& err) {
    if (RenameOver(staged.temp.c_str(), staged.target.c_str()) != 0) {
        err = Why(staged.target, errno);
        unlink(staged.temp.c_str());
        return false;
    }
    return true;
}

bool KeepOldFile(StagedFile& staged, std::string& err) {
    staged.old = ScratchName(staged.target, kScratchOld, getpid());
    unlink(staged.old.c_str());
    // A second name for the old file costs nothing; where the file system
    // has none, a copy does. A link at the target is kept as the link.
    if (link(staged.target.c_str(), staged.old.c_str()) == 0) return true;
    const int error = errno;
    if (error == ENOENT) {
        staged.old.clear();  // nothing there yet: putting back removes the new file
        return true;
    }
    std::string bytes;
    if (error == EPERM || error == EXDEV || error == EMLINK || error == ENOTSUP) {
        if (ReadWholeFile(staged.target, bytes, err) == ReadResult::Ok &&
            WriteNewFile(staged.old, bytes, err)) {
            return true;
        }
        staged.old.clear();
        return false;
    }
    err = Why(staged.old, error);
    staged.old.clear();
    return false;
}

bool PutBackOldFile(const StagedFile& staged, std::string& err) {
    const bool done = staged.old.empty()
                          ? unlink(staged.target.c_str()) == 0 || errno == ENOENT
                          : std::rename(staged.old.c_str(), staged.target.c_str()) == 0;
    if (!done) err = Why(staged.target, errno);
    return done;
}

void DropOldFile(const StagedFile& staged) {
    if (!staged.old.empty()) unlink(staged.old.c_str());
}

void RemoveStaleScratch(const std::string& hostPath) {
    const std::size_t slash = hostPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : hostPath.substr(0, slash + 1);
    const std::string target = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
    std::vector<DirEntry> entries;
    std::string err;
    if (folder.empty() || !ListDirectory(folder, entries, err)) return;
    for (const DirEntry& e : entries) {
        const long pid = ScratchOwner(e.name, target);
        if (pid <= 0 || pid == getpid()) continue;
        // Only a run that has ended leaves scratch for good; a live one
        // (another kavro-index at work) keeps its own.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        unlink((folder + e.name).c_str());
    }
}

void DiscardFile(const StagedFile& staged) {
    unlink(staged.temp.c_str());
}

bool EnsureDirectory(const std::string& hostPath, std::string& err) {
    if (mkdir(hostPath.c_str(), 0777) == 0) return true;
    const int error = errno;
    struct stat st;
    if (error == EEXIST && stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    err = Why(hostPath, error == EEXIST ? ENOTDIR : error);
    return false;
}

}  // namespace kavro
