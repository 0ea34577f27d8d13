// Advisory file locks through flock: they belong to the open file, so they
// end when the last descriptor closes, also in a process that is killed.
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kavro {

namespace {

// Locks fd as asked, and keeps it only for a regular file that still has a
// name: a remover unlinks the file while it holds the lock, so a lock taken
// after that would guard nothing.
int Locked(int fd, int operation) {
    if (fd < 0) return -1;
    struct stat st {};
    int error = 0;
    if (flock(fd, operation | LOCK_NB) != 0 || fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = EINVAL;
    } else if (st.st_nlink == 0) {
        error = ENOENT;
    } else {
        return fd;
    }
    close(fd);
    errno = error;
    return -1;
}

}  // namespace

FileLock::~FileLock() {
    if (fd_ >= 0) close(fd_);
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileLock LockShared(const std::string& hostPath) {
    return FileLock(
        Locked(open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), LOCK_SH));
}

FileLock LockExclusive(const std::string& hostPath, bool create) {
    const int flags = O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (create ? O_CREAT : 0);
    return FileLock(Locked(open(hostPath.c_str(), flags, 0666), LOCK_EX));
}

}  // namespace kavro
