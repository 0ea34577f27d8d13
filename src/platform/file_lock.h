// An advisory lock on a file, held for as long as the object lives (and at
// the latest until the process ends, however it ends). Taken without
// waiting: a lock that is not free at once is not taken. A lock not taken
// leaves errno saying why: EWOULDBLOCK when another holds it, ENOENT when
// the file is not there or was removed meanwhile.
#pragma once

#include <string>

namespace kavro {

class FileLock {
  public:
    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    explicit operator bool() const { return fd_ >= 0; }

  private:
    friend FileLock LockShared(const std::string& hostPath);
    friend FileLock LockExclusive(const std::string& hostPath, bool create);
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// A shared lock on the file at a host path, as many holders may have at
// once. None when the file is not there, cannot be read, is locked
// exclusively, or was removed by the time the lock was taken (the remover
// held it exclusively).
FileLock LockShared(const std::string& hostPath);

// The only lock on the file at a host path, made first when create is set.
// None when any other lock is held on it or the file was removed meanwhile.
FileLock LockExclusive(const std::string& hostPath, bool create);

}  // namespace kavro
