// One host folder read entry by entry: the one loop over a folder that the
// case-blind look-ups, the per-run folder maps, the magic names and
// kavro-index share, so that each closes the folder and tells a read error
// from the end in the same way.
#pragma once

#include <dirent.h>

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

    // Hands a descriptor of the open folder over to the caller, who closes
    // it; the reader reads no more. -1 when it cannot be had.
    int Release();

    // The errno of the failed open or read; 0 when there was none.
    [[nodiscard]] int error() const { return error_; }

  private:
    DIR* dir_ = nullptr;
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace kavro
