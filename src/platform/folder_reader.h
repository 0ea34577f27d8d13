// One host folder read entry by entry: the one loop over a folder that the
// case-blind look-ups, the per-run folder maps, the magic names and
// kavro-index share, so that each closes the folder and tells a read error
// from the end in the same way.
#pragma once

#include <dirent.h>

#include <cstddef>
#include <memory>
#include <string>

namespace kavro {

class FolderReader {
  public:
    // An empty path is the current folder.
    explicit FolderReader(const std::string& hostDir);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // False when the folder could not be opened (error() says why).
    [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
    // The open folder's descriptor, for fstat and the *at calls on its
    // entries.
    [[nodiscard]] int Fd() const { return fd_; }

    // The next entry, "." and ".." left out; null at the end of the folder
    // and on a failed read, which error() tells apart. The entry stays valid
    // until the next call.
    const dirent* Next();

    // Hands the open folder's descriptor over to the caller, who closes it;
    // the reader reads no more. -1 where the reader cannot part with it
    // (a stream of the C library owns it).
    int Release();

    // The errno of the failed open or read; 0 when there was none.
    [[nodiscard]] int error() const { return error_; }

  private:
    // Takes over a folder that open or openat opened (fd, or -1 with errno).
    void Take(int fd);
    // The next entry as the host hands them over, "." and ".." included.
    const dirent* NextRaw();

    int fd_ = -1;
    int error_ = 0;
#if defined(__linux__) && defined(__GLIBC__)
    // Entries as getdents64 returns them, read in large pieces: a folder of
    // a few hundred entries costs one read and the one that finds its end.
    std::unique_ptr<char[]> buffer_;
    std::size_t filled_ = 0;
    std::size_t next_ = 0;
    bool ended_ = false;
#else
    DIR* dir_ = nullptr;
#endif
};

}  // namespace kavro
