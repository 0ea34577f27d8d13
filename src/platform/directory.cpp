// Host directories and whole files, for the file base tool.
#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kavro {

namespace {

std::string Why(const std::string& path, int error) {
    return path + ": " + std::strerror(error);
}

struct DirCloser {
    void operator()(DIR* d) const noexcept {
        if (d != nullptr) closedir(d);
    }
};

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
    std::unique_ptr<DIR, DirCloser> dir(opendir(hostDir.c_str()));
    if (!dir) {
        err = Why(hostDir, errno);
        return false;
    }
    const int dirFd = dirfd(dir.get());
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) {
                err = Why(hostDir, errno);
                return false;
            }
            return true;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        // The listing's own type spares a stat for plain files and folders,
        // which are nearly all of a file base.
        EntryKind kind = EntryKind::Other;
        switch (entry->d_type) {
            case DT_REG:
                kind = EntryKind::Regular;
                break;
            case DT_LNK:
            case DT_UNKNOWN:
                kind = KindByStat(dirFd, name);
                break;
            default:
                break;
        }
        out.push_back({name, kind});
    }
}

ReadResult ReadWholeFile(const std::string& hostPath, std::string& out, std::string& err) {
    out.clear();
    FdCloser file{open(hostPath.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        err = Why(hostPath, errno);
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat st;
    if (fstat(file.fd, &st) != 0) {
        err = Why(hostPath, errno);
        return ReadResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        err = Why(hostPath, EISDIR);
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

bool SameHostFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool StageFile(const std::string& hostPath, std::string_view bytes, StagedFile& out,
               std::string& err) {
    // One name per process: a second tool writing the same base at once
    // gets a name of its own, and a name left by a crashed run is reused.
    out.target = hostPath;
    out.temp = hostPath + ".new" + std::to_string(getpid());
    const int fd =
        open(out.temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        err = Why(out.temp, errno);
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
        unlink(out.temp.c_str());
        err = Why(out.temp, error);
        return false;
    }
    return true;
}

bool CommitFile(const StagedFile& staged, std::string& err) {
    if (std::rename(staged.temp.c_str(), staged.target.c_str()) != 0) {
        err = Why(staged.target, errno);
        unlink(staged.temp.c_str());
        return false;
    }
    return true;
}

void DiscardFile(const StagedFile& staged) {
    unlink(staged.temp.c_str());
}

bool ReplaceFile(const std::string& hostPath, std::string_view bytes, std::string& err) {
    StagedFile staged;
    return StageFile(hostPath, bytes, staged, err) && CommitFile(staged, err);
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
