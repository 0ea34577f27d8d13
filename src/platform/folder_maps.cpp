// The run's folder maps (see folder_maps.h).
#include "platform/folder_maps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <tuple>
#include <unordered_map>

#include "platform/ascii_case.h"
#include "platform/folder_reader.h"

namespace kavro {

namespace {

// Upper-case spelling first, then the bytes (unsigned, as byte order is):
// twins that differ only in case stand together, the first in byte order
// ahead.
int CompareLookUp(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ua = static_cast<unsigned char>(UpperChar(a[i]));
        const auto ub = static_cast<unsigned char>(UpperChar(b[i]));
        if (ua != ub) return ua < ub ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

// Only the case-blind part of the order, against a name already spelt in
// upper case: below 0, 0 (the names equal but for case) or above 0.
int CompareUpper(std::string_view a, std::string_view upper) {
    const std::size_t n = std::min(a.size(), upper.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ua = static_cast<unsigned char>(UpperChar(a[i]));
        const auto ub = static_cast<unsigned char>(upper[i]);
        if (ua != ub) return ua < ub ? -1 : 1;
    }
    return a.size() < upper.size() ? -1 : a.size() > upper.size() ? 1 : 0;
}

bool UpperLess(std::string_view a, std::string_view upper) {
    return CompareUpper(a, upper) < 0;
}

// The first eight bytes of a name's upper-case spelling as one number that
// orders as they do. A shorter name is filled up with NULs, which no name
// holds: it orders before the longer names it begins, as it does in full.
std::uint64_t UpperPrefix(std::string_view name) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const auto byte = i < name.size() ? static_cast<unsigned char>(UpperChar(name[i])) : 0u;
        prefix = prefix << 8 | byte;
    }
    return prefix;
}

// The folder a host path's last entry lies in, spelt as the path mapping
// spells folders: no trailing "/" but for the root, "" for the current one.
std::string_view FolderKey(std::string_view hostDir) {
    while (hostDir.size() > 1 && hostDir.back() == '/') hostDir.remove_suffix(1);
    return hostDir;
}

struct SplitEntry {
    std::string folder;
    std::string name;
};

std::optional<SplitEntry> SplitHostPath(std::string_view hostPath) {
    while (hostPath.size() > 1 && hostPath.back() == '/') hostPath.remove_suffix(1);
    const std::size_t slash = hostPath.rfind('/');
    if (slash == std::string_view::npos) return SplitEntry{"", std::string(hostPath)};
    const std::string_view name = hostPath.substr(slash + 1);
    if (name.empty()) return std::nullopt;
    return SplitEntry{std::string(FolderKey(slash == 0 ? "/" : hostPath.substr(0, slash))),
                      std::string(name)};
}

// The marks hold 32-bit offsets into a folder's block of names.
constexpr std::size_t kMaxBlock = UINT32_MAX;

// Names one after another, and where each lies: a folder's names while
// they are put in order or changed.
struct NameBlock {
    struct Span {
        std::uint32_t offset;
        std::uint32_t size;
    };
    std::string bytes;
    std::vector<Span> spans;

    [[nodiscard]] bool Append(std::string_view name) {
        if (bytes.size() + name.size() > kMaxBlock) return false;
        spans.push_back(Span{static_cast<std::uint32_t>(bytes.size()),
                             static_cast<std::uint32_t>(name.size())});
        bytes.append(name);
        return true;
    }
    std::string_view Name(Span span) const {
        return std::string_view(bytes.data() + span.offset, span.size);
    }
    std::string_view At(std::size_t i) const { return Name(spans[i]); }
    void Sort() {
        // Most names differ in their first eight bytes: those, upper-cased
        // once, decide most compares as one number. The order is the plain
        // one, a std::sort of the spans by CompareLookUp, which is all that
        // is left when this goes (docs/performance.md, "Fast paths").
        struct Keyed {
            std::uint64_t prefix;
            Span span;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(spans.size());
        for (const Span span : spans) keyed.push_back({UpperPrefix(Name(span)), span});
        std::sort(keyed.begin(), keyed.end(), [this](const Keyed& a, const Keyed& b) {
            if (a.prefix != b.prefix) return a.prefix < b.prefix;
            return CompareLookUp(Name(a.span), Name(b.span)) < 0;
        });
        for (std::size_t i = 0; i < spans.size(); ++i) spans[i] = keyed[i].span;
    }
    // The place of the first name not below name in look-up order.
    std::size_t PlaceOf(std::string_view name) const {
        const auto at = std::partition_point(spans.begin(), spans.end(), [this, name](Span span) {
            return CompareLookUp(Name(span), name) < 0;
        });
        return static_cast<std::size_t>(at - spans.begin());
    }
};

// Looked up by a view of the path: no copy of it for each look-up.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const {
        return std::hash<std::string_view>{}(key);
    }
};

void Close(int fd) {
    if (fd >= 0) close(fd);
}

// A descriptor (O_PATH) of the folder at hostDir when it is still the one
// the map was listed from; -1 otherwise. A folder renamed or replaced since
// it was listed is not the one the map speaks of.
int OpenAsListed(const FolderListing& listing, std::string_view hostDir) {
    const std::string path = hostDir.empty() ? std::string(".") : std::string(hostDir);
    const int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !listing.SameFolder(static_cast<std::uint64_t>(st.st_dev),
                                                   static_cast<std::uint64_t>(st.st_ino))) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

template <typename NameAt>
bool FolderListing::Encode(std::size_t count, NameAt nameAt) {
    // Two passes: the block is made of its exact size, without the slack of
    // growing; a run keeps every map of the folders it looked in.
    auto shared = [&nameAt](std::size_t i) -> std::size_t {
        if (i % kEntriesPerMark == 0) return 0;
        const std::string_view a = nameAt(i - 1);
        const std::string_view b = nameAt(i);
        const std::size_t most = std::min(a.size(), b.size());
        std::size_t n = 0;
        while (n < most && a[n] == b[n]) ++n;
        return n;
    };
    std::size_t size = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (nameAt(i).size() > kMaxName) return false;
        size += nameAt(i).size() - shared(i) + 2;
    }
    if (size > kMaxBlock) return false;
    std::string block;
    block.reserve(size);
    std::vector<std::uint32_t> marks;
    marks.reserve((count + kEntriesPerMark - 1) / kEntriesPerMark);
    for (std::size_t i = 0; i < count; ++i) {
        if (i % kEntriesPerMark == 0) marks.push_back(static_cast<std::uint32_t>(block.size()));
        const std::size_t n = shared(i);
        const std::string_view rest = nameAt(i).substr(n);
        block.push_back(static_cast<char>(n));
        block.push_back(static_cast<char>(rest.size()));
        block.append(rest);
    }
    // Names that differ only in case stand next to each other.
    bool twins = false;
    for (std::size_t i = 1; i < count && !twins; ++i) twins = EqualNoCase(nameAt(i - 1), nameAt(i));
    names_.swap(block);
    marks_.swap(marks);
    count_ = count;
    hasTwins_ = twins;
    lastMark_ = 0;
    resume_.valid = false;
    return true;
}

bool FolderListing::Read(const std::string& hostDir) {
    FolderReader folder(hostDir);
    return Read(folder);
}

bool FolderListing::Read(FolderReader& folder) {
    names_.clear();
    marks_.clear();
    count_ = 0;
    hasTwins_ = false;
    lastMark_ = 0;
    resume_.valid = false;
    if (!folder.IsOpen()) return false;
    struct stat st;
    if (fstat(folder.Fd(), &st) != 0) return false;
    device_ = static_cast<std::uint64_t>(st.st_dev);
    inode_ = static_cast<std::uint64_t>(st.st_ino);
    // The names as listed, then put in look-up order into the block.
    NameBlock listed;
    while (const dirent* entry = folder.Next()) {
        if (!listed.Append(entry->d_name)) return false;
    }
    if (folder.error() != 0) return false;
    listed.Sort();
    return Encode(listed.spans.size(), [&listed](std::size_t i) { return listed.At(i); });
}

std::size_t FolderListing::Spell(std::size_t offset, Spelling& name) const {
    const auto shared = static_cast<unsigned char>(names_[offset]);
    const auto rest = static_cast<unsigned char>(names_[offset + 1]);
    std::memcpy(name.bytes.data() + shared, names_.data() + offset + 2, rest);
    name.size = shared + rest;
    return offset + 2 + rest;
}

std::pair<std::size_t, std::size_t> FolderListing::MarkBelow(std::string_view key) const {
    auto below = [this, key](std::uint32_t offset) {
        // A marked entry shares nothing: its rest is its name.
        const auto size = static_cast<unsigned char>(names_[offset + 1]);
        return UpperLess(std::string_view(names_.data() + offset + 2, size), key);
    };
    // The mark of the last look-up, or the one after it, is most likely the
    // mark of this one too.
    std::optional<std::size_t> first;  // the first mark not below key
    for (std::size_t at = lastMark_; at < marks_.size() && at <= lastMark_ + 1; ++at) {
        if (!below(marks_[at])) break;
        if (at + 1 == marks_.size() || !below(marks_[at + 1])) {
            first = at + 1;
            break;
        }
    }
    const auto above = first ? marks_.begin() + static_cast<std::ptrdiff_t>(*first)
                             : std::partition_point(marks_.begin(), marks_.end(), below);
    if (above == marks_.begin()) return {0, 0};
    return {static_cast<std::size_t>(above - marks_.begin()) - 1, *(above - 1)};
}

template <typename Visit>
void FolderListing::EachFrom(std::string_view wanted, Visit visit) const {
    // No entry's name is longer: none equals it, in any case.
    if (wanted.size() > kMaxName) return;
    // The wanted name's upper-case spelling, made once for every compare.
    Spelling upper;
    for (std::size_t i = 0; i < wanted.size(); ++i) upper.bytes[i] = UpperChar(wanted[i]);
    upper.size = wanted.size();
    const std::string_view key = upper.View();
    std::size_t mark = 0;    // the block the walk is in
    std::size_t offset = 0;  // of the entry the walk spells next
    Spelling name;
    // Names are mostly looked up in order, each a few entries after the one
    // before: when the last look-up's first entry lies below wanted, so does
    // every entry up to it, and the walk goes on from there, for a block's
    // worth of entries at most before it searches the marks after all.
    std::size_t stepsFromResume = 0;
    if (resume_.valid && UpperLess(resume_.name.View(), key)) {
        mark = resume_.mark;
        offset = resume_.next;
        std::memcpy(name.bytes.data(), resume_.name.bytes.data(), resume_.name.size);
        name.size = resume_.name.size;
        stepsFromResume = kEntriesPerMark;
    } else {
        std::tie(mark, offset) = MarkBelow(key);
    }
    bool visited = false;
    while (offset < names_.size()) {
        if (mark + 1 < marks_.size() && offset == marks_[mark + 1]) ++mark;
        offset = Spell(offset, name);
        const int order = CompareUpper(name.View(), key);
        if (order < 0) {
            if (stepsFromResume > 0 && --stepsFromResume == 0) {
                std::tie(mark, offset) = MarkBelow(key);
            }
            continue;
        }
        if (!visited) {
            visited = true;
            lastMark_ = mark;
            resume_.mark = mark;
            resume_.next = offset;
            std::memcpy(resume_.name.bytes.data(), name.bytes.data(), name.size);
            resume_.name.size = name.size;
            resume_.valid = true;
        }
        if (!visit(name.View(), order == 0)) return;
    }
}

bool FolderListing::HasExact(std::string_view name) const {
    bool found = false;
    EachFrom(name, [this, name, &found](std::string_view entry, bool sameNoCase) {
        found = sameNoCase && entry == name;
        return !found && sameNoCase && hasTwins_;
    });
    return found;
}

std::optional<std::string> FolderListing::EntryFor(std::string_view name) const {
    std::optional<std::string> taken;
    EachFrom(name, [this, name, &taken](std::string_view entry, bool sameNoCase) {
        if (!sameNoCase) return false;
        if (entry == name || !taken) taken = std::string(entry);
        // Without twins in the folder no other entry can be the name's.
        return entry != name && hasTwins_;
    });
    return taken;
}

template <typename Take>
void FolderListing::SpellEach(Take take) const {
    Spelling name;
    for (std::size_t offset = 0; offset < names_.size();) {
        offset = Spell(offset, name);
        take(name.View());
    }
}

void FolderListing::Add(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos || HasExact(name)) return;
    // A run creates a few files: the block and its marks are made afresh.
    // A map that cannot take the change must not answer: the caller drops
    // the maps when this throws.
    NameBlock all;
    all.spans.reserve(count_ + 1);
    bool fits = true;
    SpellEach([&all, &fits](std::string_view entry) { fits = all.Append(entry) && fits; });
    const std::size_t place = all.PlaceOf(name);
    if (!fits || !all.Append(name)) throw std::bad_alloc();
    std::rotate(all.spans.begin() + static_cast<std::ptrdiff_t>(place), all.spans.end() - 1,
                all.spans.end());
    if (!Encode(all.spans.size(), [&all](std::size_t i) { return all.At(i); })) {
        throw std::bad_alloc();
    }
}

void FolderListing::Remove(std::string_view name) {
    if (!HasExact(name)) return;
    NameBlock all;
    all.spans.reserve(count_);
    bool fits = true;
    SpellEach([&all, &fits, name](std::string_view entry) {
        if (entry != name) fits = all.Append(entry) && fits;
    });
    if (!fits || !Encode(all.spans.size(), [&all](std::size_t i) { return all.At(i); })) {
        throw std::bad_alloc();
    }
}

// A folder that could not be listed is kept as null, so that it is not
// tried again for every look-up.
struct FolderMaps::Table
    : std::unordered_map<std::string, std::unique_ptr<FolderListing>, KeyHash, std::equal_to<>> {};

FolderMaps::FolderMaps(Keep keep) {
    if (keep == Keep::Maps) maps_ = std::make_unique<Table>();
}

FolderMaps::~FolderMaps() {
    Close(handle_.fd);
}

// Every answer given so far may be wrong from now on.
void FolderMaps::NewVersion() {
    ++version_;
    Close(handle_.fd);
    handle_ = Handle();
}

void FolderMaps::DropMaps() {
    maps_->clear();
    NewVersion();
}

bool FolderMaps::IsOpenFor(const Handle& handle, const FolderListing& listing) const {
    return maps_ != nullptr && handle.fd >= 0 && handle.listing == &listing &&
           handle.version == version_;
}

int FolderMaps::OpenFolderHandle(const FolderListing& listing) const {
    return IsOpenFor(handle_, listing) ? handle_.fd : -1;
}

int FolderMaps::FolderHandle(const FolderListing& listing, std::string_view hostDir) {
    if (maps_ == nullptr) return -1;
    if (const int open = OpenFolderHandle(listing); open >= 0) return open;
    Close(handle_.fd);
    handle_ = Handle();
    try {
        // A folder no longer at its path has its entries looked at by path.
        const int fd = OpenAsListed(listing, hostDir);
        if (fd >= 0) handle_ = Handle{&listing, version_, fd};
        return fd;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

bool FolderMaps::ListingFailed(std::string_view hostDir) const {
    if (maps_ == nullptr) return false;
    try {
        const auto found = maps_->find(FolderKey(hostDir));
        return found != maps_->end() && found->second == nullptr;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

const FolderListing* FolderMaps::KnownFolder(std::string_view hostDir) const {
    if (maps_ == nullptr) return nullptr;
    try {
        const auto found = maps_->find(FolderKey(hostDir));
        return found != maps_->end() ? found->second.get() : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

const FolderListing* FolderMaps::MappedFolder(const std::string& hostDir) {
    if (maps_ == nullptr) return nullptr;
    // Without memory for a map the look-up simply goes to the host.
    try {
        const auto found = maps_->find(FolderKey(hostDir));
        if (found != maps_->end()) return found->second.get();
        std::string key(FolderKey(hostDir));
        auto listing = std::make_unique<FolderListing>();
        FolderReader folder(key);
        if (!listing->Read(folder)) listing.reset();
        const FolderListing* mapped =
            maps_->emplace(std::move(key), std::move(listing)).first->second.get();
        // The descriptor the folder was read through is the folder listed:
        // kept as the last folder's, its files are looked at without
        // opening it again (a folder is listed when its files are wanted).
        if (mapped != nullptr) {
            if (const int fd = folder.Release(); fd >= 0) {
                Close(handle_.fd);
                handle_ = Handle{mapped, version_, fd};
            }
        }
        return mapped;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool FolderMaps::EachEntryName(const std::string& hostDir,
                               const std::function<void(std::string_view)>& take) {
    if (maps_ != nullptr) {
        const FolderListing* listing = MappedFolder(hostDir);
        if (listing == nullptr) return false;
        listing->SpellEach(take);
        return true;
    }
    FolderReader folder(hostDir);
    while (const dirent* entry = folder.Next()) take(entry->d_name);
    return folder.IsOpen() && folder.error() == 0;
}

// Calls change with every map of the folder that holds a host path's entry,
// whatever path it was listed under.
template <typename Change>
void FolderMaps::ChangeMaps(const std::string& hostPath, Change change) {
    if (maps_ == nullptr || maps_->empty()) return;
    NewVersion();
    try {
        const std::optional<SplitEntry> entry = SplitHostPath(hostPath);
        if (!entry) return;
        struct stat st;
        if (stat(entry->folder.empty() ? "." : entry->folder.c_str(), &st) != 0) {
            // The folder cannot be looked at: no map of it can be trusted.
            DropMaps();
            return;
        }
        for (auto& [key, listing] : *maps_) {
            if (listing && listing->SameFolder(static_cast<std::uint64_t>(st.st_dev),
                                               static_cast<std::uint64_t>(st.st_ino))) {
                change(*listing, entry->name);
            }
        }
    } catch (const std::bad_alloc&) {
        // A map that cannot take the change would answer wrongly from now
        // on: the maps start again, each folder read afresh when next needed.
        DropMaps();
    }
}

void FolderMaps::NoteCreatedEntry(const std::string& hostPath) {
    ChangeMaps(hostPath,
               [](FolderListing& listing, const std::string& name) { listing.Add(name); });
}

void FolderMaps::NoteRemovedEntry(const std::string& hostPath, bool wasPlainFile) {
    if (!wasPlainFile) {
        if (maps_ != nullptr) DropMaps();
        return;
    }
    ChangeMaps(hostPath,
               [](FolderListing& listing, const std::string& name) { listing.Remove(name); });
}

}  // namespace kavro
