// The host's files as one run finds them: one object a run, made by the run
// sequence and handed to every stage, that holds what the look-ups keep
// between them (the drive table, the folder maps, the folders looked in
// last). Every file of the run is found through it: a DOS path mapped for
// reading or for creating, a regular file found, the names of one folder
// listed, and what the run created or removed noted. Abstract, so that the
// stages can be tested over a table of files in memory
// (testsupport/memory_host_files.h); RunFiles is the host's.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_path.h"
#include "platform/folder_maps.h"

struct stat;

namespace kavro {

struct FileStatus {
    std::int64_t size;   // bytes, as the host gives them
    std::int32_t mtime;  // seconds since 1970-01-01 00:00 UTC, clamped to 32 bits
};

// A regular file on the host, with what tells it apart from every other
// file: two paths of the same device, inode and name hand a receiver the
// same file.
struct RegularFile {
    FileStatus status;
    std::uint64_t device;
    std::uint64_t inode;
    // The program's effective user owns the file and its owner may read it:
    // readable for certain, whatever the other permissions say.
    bool ownReadable = false;
};

// A regular file directly in a folder, with its modification time, for
// choosing the newest of a group of files.
struct FolderFile {
    std::string name;      // as the host stores it
    std::int64_t seconds;  // modification time
    std::int64_t nanoseconds;
};

// A regular file found by its DOS path, with the host path it was found at.
struct FoundFile {
    std::string hostPath;
    RegularFile file;
};

class HostFiles {
  public:
    virtual ~HostFiles() = default;

    // The host path for a DOS path (see platform/dos_path.h), or nothing.
    virtual std::optional<std::string> MapPath(std::string_view dosPath, PathUse use) = 0;
    // The host folder a DOS path names; a drive or the root alone names one.
    virtual std::optional<std::string> MapFolder(std::string_view dosPath) = 0;
    // The regular file a DOS path names, looked up once; nothing for
    // anything else.
    virtual std::optional<FoundFile> FindRegularFile(std::string_view dosPath) = 0;
    // The regular files directly in the host folder ("" the current one)
    // whose names matches takes, handed each name upper-cased. A symbolic
    // link is never taken, whatever it leads to, so nothing outside the
    // folder is ever among them. False when the folder cannot be listed
    // whole (a folder read in part could hide the newest file).
    virtual bool FilesMatching(const std::string& hostDir,
                               const std::function<bool(const std::string& upperName)>& matches,
                               std::vector<FolderFile>& files) = 0;
    // What the run created or removed at a host path. wasPlainFile: the
    // entry removed was a regular file, so no folder was reached through it.
    virtual void NoteCreated(const std::string& hostPath) = 0;
    virtual void NoteRemoved(const std::string& hostPath, bool wasPlainFile) = 0;
};

// The host's files. With Keep::FolderMaps (a run) each folder a look-up has
// to search is listed at most once and what was found is kept for the next
// look-ups; with Keep::Nothing every look-up asks the host afresh, as the
// plain rules describe it (a look-up outside a run, and the reference the
// maps are tested against).
class RunFiles final : public HostFiles {
  public:
    enum class Keep { FolderMaps, Nothing };
    explicit RunFiles(Keep keep = Keep::FolderMaps);
    ~RunFiles() override;
    RunFiles(const RunFiles&) = delete;
    RunFiles& operator=(const RunFiles&) = delete;

    std::optional<std::string> MapPath(std::string_view dosPath, PathUse use) override;
    std::optional<std::string> MapFolder(std::string_view dosPath) override;
    std::optional<FoundFile> FindRegularFile(std::string_view dosPath) override;
    // The folder's names come from its map, so it is listed at most once a
    // run however many patterns ask; only a name that matches is looked at
    // on the host (lstat).
    bool FilesMatching(const std::string& hostDir,
                       const std::function<bool(const std::string& upperName)>& matches,
                       std::vector<FolderFile>& files) override;
    void NoteCreated(const std::string& hostPath) override;
    void NoteRemoved(const std::string& hostPath, bool wasPlainFile) override;

    // The maps themselves, for the tests that look into them.
    FolderMaps& maps() { return maps_; }

  private:
    std::optional<RegularFile> RegularFileFound(const PathFound& found);
    bool WorthAHandle(const FolderListing& folder);

    FolderMaps maps_;
    DosPaths paths_;
    uid_t self_;  // the effective user, whose own readable files need no asking
    // The folder of the last files found through the maps, and how many of
    // them in a row lay there.
    struct LastFound {
        std::uint64_t version = 0;  // of the maps that found them
        const FolderListing* folder = nullptr;
        std::size_t inARow = 0;
    } lastFound_;
};

// Calls use with the run's host files, or, where there are none (a look
// outside a run), with host files that keep nothing, made for this call.
template <typename Use>
decltype(auto) WithHostFiles(HostFiles* files, Use use) {
    if (files != nullptr) return use(*files);
    RunFiles afresh(RunFiles::Keep::Nothing);
    return use(afresh);
}

// The regular file at a host path (as MapDosPath gives it); nothing for
// anything else (missing, a folder, device or FIFO).
std::optional<RegularFile> RegularFileAt(const std::string& hostPath);

// A host file's status as the program holds it: sizes above 2 GiB at
// INT32_MAX, times outside 32 bits at the nearest 32-bit value.
FileStatus StatusOfHostFile(const struct stat& st);

}  // namespace kavro
