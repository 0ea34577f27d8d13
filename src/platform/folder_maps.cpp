// The run's folder maps (see folder_maps.h).
#include "platform/folder_maps.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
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

// Only the case-blind part of the order.
bool UpperLess(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ua = static_cast<unsigned char>(UpperChar(a[i]));
        const auto ub = static_cast<unsigned char>(UpperChar(b[i]));
        if (ua != ub) return ua < ub;
    }
    return a.size() < b.size();
}

// The folder a host path's last entry lies in, spelt as the path mapping
// spells folders: no trailing "/" but for the root, "" for the current one.
std::string FolderKey(std::string_view hostDir) {
    while (hostDir.size() > 1 && hostDir.back() == '/') hostDir.remove_suffix(1);
    return std::string(hostDir);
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
    return SplitEntry{FolderKey(slash == 0 ? "/" : hostPath.substr(0, slash)), std::string(name)};
}

// A folder that could not be listed is remembered as null, so that it is
// not tried again for every look-up.
using FolderMaps = std::unordered_map<std::string, std::unique_ptr<FolderListing>>;

FolderMaps* g_maps = nullptr;
int g_scopes = 0;

}  // namespace

std::string_view FolderListing::NameAt(std::uint32_t offset) const {
    return std::string_view(names_.c_str() + offset);
}

bool FolderListing::Read(const std::string& hostDir) {
    names_.clear();
    order_.clear();
    FolderReader folder(hostDir);
    if (!folder.IsOpen()) return false;
    struct stat st;
    if (fstat(folder.Fd(), &st) != 0) return false;
    device_ = static_cast<std::uint64_t>(st.st_dev);
    inode_ = static_cast<std::uint64_t>(st.st_ino);
    while (const dirent* entry = folder.Next()) {
        const std::string_view name(entry->d_name);
        order_.push_back(static_cast<std::uint32_t>(names_.size()));
        names_.append(name);
        names_.push_back('\0');
    }
    if (folder.error() != 0) return false;
    std::sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return CompareLookUp(NameAt(a), NameAt(b)) < 0;
    });
    // Grown by doubling, each could hold up to twice what it needs; a run
    // keeps every map of the folders it looked in.
    names_.shrink_to_fit();
    order_.shrink_to_fit();
    return true;
}

std::vector<std::uint32_t>::const_iterator FolderListing::FirstTwin(std::string_view name) const {
    return std::lower_bound(order_.begin(), order_.end(), name,
                            [this](std::uint32_t offset, std::string_view wanted) {
                                return UpperLess(NameAt(offset), wanted);
                            });
}

bool FolderListing::HasExact(std::string_view name) const {
    for (auto it = FirstTwin(name); it != order_.end(); ++it) {
        const std::string_view entry = NameAt(*it);
        if (!EqualNoCase(entry, name)) return false;
        if (entry == name) return true;
    }
    return false;
}

std::optional<std::string_view> FolderListing::FirstNoCase(std::string_view name) const {
    const auto it = FirstTwin(name);
    if (it == order_.end() || !EqualNoCase(NameAt(*it), name)) return std::nullopt;
    return NameAt(*it);
}

void FolderListing::Add(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos || HasExact(name)) return;
    const auto offset = static_cast<std::uint32_t>(names_.size());
    names_.append(name);
    names_.push_back('\0');
    const auto at = std::lower_bound(order_.begin(), order_.end(), name,
                                     [this](std::uint32_t entry, std::string_view wanted) {
                                         return CompareLookUp(NameAt(entry), wanted) < 0;
                                     });
    order_.insert(at, offset);
}

void FolderListing::Remove(std::string_view name) {
    // The name's bytes stay in names_; only its place in the order goes.
    for (auto it = FirstTwin(name); it != order_.end(); ++it) {
        const std::string_view entry = NameAt(*it);
        if (!EqualNoCase(entry, name)) return;
        if (entry == name) {
            order_.erase(it);
            return;
        }
    }
}

FolderMapScope::FolderMapScope() {
    if (g_scopes++ == 0) g_maps = new (std::nothrow) FolderMaps;
}

FolderMapScope::~FolderMapScope() {
    if (--g_scopes == 0) {
        delete g_maps;
        g_maps = nullptr;
    }
}

const FolderListing* KnownFolder(const std::string& hostDir) {
    if (g_maps == nullptr) return nullptr;
    try {
        const auto found = g_maps->find(FolderKey(hostDir));
        return found != g_maps->end() ? found->second.get() : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

const FolderListing* MappedFolder(const std::string& hostDir) {
    if (g_maps == nullptr) return nullptr;
    // Without memory for a map the look-up simply goes to the host.
    try {
        std::string key = FolderKey(hostDir);
        const auto found = g_maps->find(key);
        if (found != g_maps->end()) return found->second.get();
        auto listing = std::make_unique<FolderListing>();
        if (!listing->Read(key)) listing.reset();
        return g_maps->emplace(std::move(key), std::move(listing)).first->second.get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

// Calls change with every map of the folder that holds a host path's entry,
// whatever path it was listed under.
template <typename Change>
void ChangeMaps(const std::string& hostPath, Change change) {
    if (g_maps == nullptr || g_maps->empty()) return;
    try {
        const std::optional<SplitEntry> entry = SplitHostPath(hostPath);
        if (!entry) return;
        struct stat st;
        if (stat(entry->folder.empty() ? "." : entry->folder.c_str(), &st) != 0) {
            // The folder cannot be looked at: no map of it can be trusted.
            g_maps->clear();
            return;
        }
        for (auto& [key, listing] : *g_maps) {
            if (listing && listing->SameFolder(static_cast<std::uint64_t>(st.st_dev),
                                               static_cast<std::uint64_t>(st.st_ino))) {
                change(*listing, entry->name);
            }
        }
    } catch (const std::bad_alloc&) {
        // A map that cannot take the change would answer wrongly from now
        // on: the maps start again, each folder read afresh when next needed.
        g_maps->clear();
    }
}

}  // namespace

void NoteCreatedEntry(const std::string& hostPath) {
    ChangeMaps(hostPath,
               [](FolderListing& listing, const std::string& name) { listing.Add(name); });
}

void NoteRemovedEntry(const std::string& hostPath, bool wasPlainFile) {
    if (!wasPlainFile) {
        if (g_maps != nullptr) g_maps->clear();
        return;
    }
    ChangeMaps(hostPath,
               [](FolderListing& listing, const std::string& name) { listing.Remove(name); });
}

}  // namespace kavro
