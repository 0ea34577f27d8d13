// Host directories: the entries directly in one folder, as a file base tool
// needs them (name and kind), and whole-file reading and replacing by host
// path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavro {

enum class EntryKind {
    Regular,  // a regular file, or a symbolic link that leads to one
    Other,    // a folder, device, FIFO, socket, or a link to one of those or to nothing
};

struct DirEntry {
    std::string name;  // as the host stores it
    EntryKind kind;
    // Listed as a regular file itself, no link: the file is this name in
    // this folder (a link, or an entry the listing did not type, may lead to
    // a file anywhere).
    bool plain = false;
};

// The entries of the folder at a host path, "." and ".." left out, in the
// order the host lists them. False with err set when the folder cannot be
// read. A symbolic link is followed once to learn its kind; the entry's
// own name is kept.
bool ListDirectory(const std::string& hostDir, std::vector<DirEntry>& out, std::string& err);

// The whole content of a host file. False with err set when it cannot be
// read; missing tells a file that is not there apart from one that fails.
enum class ReadResult { Ok, Missing, Failed };
ReadResult ReadWholeFile(const std::string& hostPath, std::string& out, std::string& err);

// Size in bytes and modification time (seconds since 1970) of the file at
// a host path, a link followed; nothing when it cannot be queried.
struct HostFileInfo {
    std::int64_t size = 0;
    std::int64_t mtime = 0;
};
std::optional<HostFileInfo> InfoOfHostFile(const std::string& hostPath);

// True when both host paths name the same existing folder or file.
bool SameHostFile(const std::string& a, const std::string& b);

// Which file a host path names, a link followed: the one thing every
// spelling of its path shares. links counts its names (hard links).
struct HostFileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t links = 0;
};
std::optional<HostFileId> IdOfHostFile(const std::string& hostPath);

// Replacing files so that a reader sees either the old file whole or the
// new one whole: the bytes go to a new file beside the old one (StageFile),
// which is renamed over it only when every byte is written (CommitFile).
// Staging several files and committing them only when all are staged
// leaves every old file untouched when any write fails. The new file takes
// the permissions a plain create would give it.
struct StagedFile {
    std::string target{};  // host path to replace
    std::string temp{};    // the new file beside it
    std::string old{};     // the old file kept beside it (KeepOldFile); empty: none
};

// Writes the bytes to a new file beside hostPath. On failure nothing is
// left behind and err says why.
bool StageFile(const std::string& hostPath, std::string_view bytes, StagedFile& out,
               std::string& err);
// Renames the staged file over its target; on failure removes it.
bool CommitFile(const StagedFile& staged, std::string& err);
// Removes a staged file that will not be committed.
void DiscardFile(const StagedFile& staged);

// Several files replaced as one: before the first commit, each target's
// old file gets a second name beside it (KeepOldFile); when a later commit
// fails, PutBackOldFile renames it back (or removes the new file where
// there was none), so a reader sees the old files again; once all are
// committed, DropOldFile removes the second names.
bool KeepOldFile(StagedFile& staged, std::string& err);
bool PutBackOldFile(const StagedFile& staged, std::string& err);
void DropOldFile(const StagedFile& staged);

// Removes the scratch files of the target at hostPath ("NAME.newPID",
// "NAME.oldPID") that a run which has ended left behind, as a killed run
// does; those of a run still going are kept.
void RemoveStaleScratch(const std::string& hostPath);

// Makes a folder at a host path unless one is there; false with err set
// when that fails.
bool EnsureDirectory(const std::string& hostPath, std::string& err);

}  // namespace kavro
