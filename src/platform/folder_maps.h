// The run's folder maps: each host folder that a case-blind look-up has to
// search is listed once, and its entries are kept by their DOS (upper-case)
// spelling for every later look-up of the run. Without them a folder of N
// files looked up N times in another case than its names is read N times.
//
// The maps live as long as the run's host files (platform/host_files.h); a
// look-up outside a run reads the folder afresh, as the plain rules describe
// it. The answers are the same either way for folders that do not change
// meanwhile; what the run itself creates or removes through the path mapping
// is written into the maps.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavro {

class FolderReader;

// The entries of one host folder as one listing found them ("." and ".."
// left out), ordered by their upper-case spelling and, among names that
// differ only in case, by their bytes: the first of such twins is the one
// the case-blind rule takes.
class FolderListing {
  public:
    // How many entries a look-up may walk past after a binary search.
    static constexpr std::size_t kEntriesPerMark = 8;

    // Lists the folder at a host path ("" is the current folder); false when
    // it cannot be listed, or holds a name too long for a map.
    bool Read(const std::string& hostDir);
    // The same from a folder opened for reading.
    bool Read(FolderReader& folder);

    // True when an entry has exactly this name.
    bool HasExact(std::string_view name) const;
    // The entry the case-blind rule takes for name: the one of exactly this
    // name, else of all whose names equal it but for ASCII case the first in
    // byte order; nothing when none does.
    std::optional<std::string> EntryFor(std::string_view name) const;

    // What the run created or removed in the folder. Both make the map
    // afresh; std::bad_alloc when it cannot take the change (the map must
    // then not be asked again).
    void Add(std::string_view name);
    void Remove(std::string_view name);

    // Calls take with the name of every entry, in look-up order.
    template <typename Take>
    void SpellEach(Take take) const;

    std::size_t size() const { return count_; }
    // The folder listed: one folder reached by several paths (through a
    // link) has several maps, which must all learn of a change.
    bool SameFolder(std::uint64_t device, std::uint64_t inode) const {
        return device_ == device && inode_ == inode;
    }

  private:
    // Calls visit with the name of each entry from the first one not below
    // wanted in the case-blind order, and whether it equals wanted but for
    // case, while visit returns true.
    template <typename Visit>
    void EachFrom(std::string_view wanted, Visit visit) const;
    // Where a walk to the first entry not below an upper-case key starts:
    // the mark of the last marked entry below it and that entry's offset
    // (0 and 0 when there is none).
    std::pair<std::size_t, std::size_t> MarkBelow(std::string_view key) const;
    // A name spelt out from the block. A host's names are at most kMaxName
    // bytes long; a folder with a longer one is not mapped.
    static constexpr std::size_t kMaxName = 255;
    struct Spelling {
        std::array<char, kMaxName> bytes;
        std::size_t size = 0;
        std::string_view View() const { return std::string_view(bytes.data(), size); }
    };
    // Spells out the entry at offset into name, which holds the name of the
    // entry before it (or anything, at a mark); returns the next offset.
    std::size_t Spell(std::size_t offset, Spelling& name) const;
    // Makes the block and the marks afresh from count names in look-up
    // order, nameAt(i) giving the i-th; false when they do not fit.
    template <typename NameAt>
    bool Encode(std::size_t count, NameAt nameAt);
    // Every entry in look-up order, front-coded: the count of leading bytes
    // it shares with the entry before it and the count of the rest (one
    // byte each), then the rest of its name. Sorted names share much
    // (NODELIST.Z47, NODELIST.Z48), so a folder costs less than its names.
    std::string names_;
    // The offset of every kEntriesPerMark-th entry, the first included; such
    // an entry shares nothing and is spelt whole. A look-up searches the
    // marks, then spells out at most that many entries.
    std::vector<std::uint32_t> marks_;
    // The mark the last look-up started from: where the next one most
    // likely starts too.
    mutable std::size_t lastMark_ = 0;
    // The first entry the last look-up visited: names are mostly looked up
    // in order, so the next look-up's entry most likely follows it closely,
    // and the walk may go on from it instead of spelling its block afresh.
    struct Resume {
        bool valid = false;
        std::size_t mark = 0;  // of the block it lies in
        std::size_t next = 0;  // the offset of the entry after it
        Spelling name;
    };
    mutable Resume resume_;
    std::size_t count_ = 0;
    // Some names differ only in case: a look-up must then see every entry
    // that equals its name but for case, not just the first.
    bool hasTwins_ = false;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
};

// The folder maps of one run, with the descriptors kept beside them. Made
// without maps (Keep::Nothing) it keeps nothing and every look-up reads the
// host, as the plain rules describe it: the form of a look-up outside a run,
// and the reference the maps are tested against.
class FolderMaps {
  public:
    enum class Keep { Maps, Nothing };
    explicit FolderMaps(Keep keep);
    ~FolderMaps();
    FolderMaps(const FolderMaps&) = delete;
    FolderMaps& operator=(const FolderMaps&) = delete;

    // The map of a host folder if it was listed already; null otherwise.
    const FolderListing* KnownFolder(std::string_view hostDir) const;
    // True when the maps tried to list the folder and could not.
    bool ListingFailed(std::string_view hostDir) const;
    // The map of a host folder, listed on first use; null without maps or
    // when the folder cannot be listed (a look-up then goes to the host). A
    // folder whose listing failed is remembered so and not listed again.
    const FolderListing* MappedFolder(const std::string& hostDir);

    // Calls take with the name of every entry of the host folder ("" is the
    // current one): from its map, so that the folder is listed at most once
    // a run however many look-ups ask, or from a listing of its own without
    // maps. False when the folder cannot be listed whole.
    bool EachEntryName(const std::string& hostDir,
                       const std::function<void(std::string_view)>& take);

    // Tells apart the states of the maps: 0 without maps, and another
    // number whenever an answer the maps gave may no longer stand (a change
    // written into a map, maps dropped). While it stays the same, a caller
    // may keep what the maps told it, and the map pointers it was given.
    std::uint64_t Version() const { return maps_ != nullptr ? version_ : 0; }

    // A descriptor (O_PATH) of the folder a map was listed from, to look at
    // its entries by name without walking the whole path again; hostDir is
    // the path it was listed under. The last one asked for stays open until
    // the maps change or go. -1 without maps, when the folder cannot be
    // opened, or when the path no longer leads to the folder that was listed.
    int FolderHandle(const FolderListing& listing, std::string_view hostDir);
    // The descriptor of the folder a map was listed from when it is open
    // already (the folder listed last keeps the one it was read through), or
    // -1: asks the host nothing.
    int OpenFolderHandle(const FolderListing& listing) const;

    // What the run did to an entry at a host path through the path mapping;
    // the map of its folder, if there is one, follows.
    void NoteCreatedEntry(const std::string& hostPath);
    // wasPlainFile: the entry removed was a regular file, so no folder was
    // reached through it; any other (a link) may have led to folders whose
    // maps are then no longer true.
    void NoteRemovedEntry(const std::string& hostPath, bool wasPlainFile);

  private:
    struct Handle {
        const FolderListing* listing = nullptr;
        std::uint64_t version = 0;
        int fd = -1;
    };
    struct Table;
    template <typename Change>
    void ChangeMaps(const std::string& hostPath, Change change);
    void NewVersion();
    void DropMaps();
    bool IsOpenFor(const Handle& handle, const FolderListing& listing) const;

    // Every folder listed, by its host path; a folder that could not be
    // listed is kept as null. Null without maps.
    std::unique_ptr<Table> maps_;
    std::uint64_t version_ = 1;
    // The folder descriptor last handed out, and the map it belongs to.
    Handle handle_;
};

}  // namespace kavro
