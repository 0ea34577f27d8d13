// Host files in memory, for the stages' unit tests (as ninja's
// VirtualFileSystem stands in for its DiskInterface): a test writes down,
// as a table, where each DOS path leads on the host and which regular files
// lie there, and the stage under test finds its files through that table
// alone. Every question is recorded, so a test can check what a stage asked
// (the spelling it looked a file up by, how often it listed a folder).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_files.h"

namespace kavro::testing {

class MemoryHostFiles final : public HostFiles {
  public:
    // A regular file at hostPath that the DOS path leads to (exactly that
    // spelling: the table is the look-up rule), owned readable by us.
    void AddFile(const std::string& dosPath, const std::string& hostPath, std::int32_t size = 0,
                 std::int64_t mtime = 0);
    // A DOS path that leads to a host path holding no regular file (a
    // folder, or a name for creating).
    void AddPath(const std::string& dosPath, const std::string& hostPath);
    // The regular files of a host folder, as FilesMatching finds them.
    void AddFolderFile(const std::string& hostDir, const std::string& name, std::int64_t mtime);

    std::optional<std::string> MapPath(std::string_view dosPath, PathUse use) override;
    std::optional<std::string> MapFolder(std::string_view dosPath) override;
    std::optional<FoundFile> FindRegularFile(std::string_view dosPath) override;
    bool FilesMatching(const std::string& hostDir,
                       const std::function<bool(const std::string& upperName)>& matches,
                       std::vector<FolderFile>& files) override;
    void NoteCreated(const std::string& hostPath) override;
    void NoteRemoved(const std::string& hostPath, bool wasPlainFile) override;

    // What was asked, in order: "map PATH", "folder PATH", "find PATH",
    // "list HOSTDIR", "created HOSTPATH", "removed HOSTPATH".
    std::vector<std::string> asked;

  private:
    std::map<std::string, std::string, std::less<>> paths_;  // DOS path to host path
    std::map<std::string, RegularFile, std::less<>> files_;  // by host path
    std::map<std::string, std::vector<FolderFile>, std::less<>> folders_;
    std::uint64_t nextInode_ = 1;
};

}  // namespace kavro::testing
