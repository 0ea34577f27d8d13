// The files a call's candidates have been admitted as so far (the limits'
// bookkeeping): one file is never counted twice.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace kavro {

// Which files the candidates admitted so far are: a file is known by its
// device, inode and name, so one folder configured as two areas, or a name
// that both an alias and the index give, is one file. The files stand one
// after another in one array and their names in one block; a table of
// slots, at most half of them taken, finds them: admitting a file
// allocates nothing but when the table grows.
class AdmittedFiles {
  public:
    // Room for count files without growing; std::bad_alloc when there is
    // none (the table then grows as files are admitted).
    void Reserve(std::size_t count) {
        if (SlotsFor(count) > slots_.size()) Reslot(SlotsFor(count));
        files_.reserve(count);
    }
    bool Contains(std::uint64_t device, std::uint64_t inode, std::string_view name) const {
        if (slots_.empty()) return false;
        const std::uint32_t tag = Tag(device, inode);
        for (std::size_t at = Home(device, inode); slots_[at].file != 0; at = Next(at)) {
            if (slots_[at].tag != tag) continue;
            const Admitted& file = files_[slots_[at].file - 1];
            if (file.device == device && file.inode == inode && NameOf(file) == name) return true;
        }
        return false;
    }
    // Of a file not contained; std::bad_alloc when it cannot be taken.
    void Insert(std::uint64_t device, std::uint64_t inode, std::string_view name) {
        if (files_.size() >= std::numeric_limits<std::uint32_t>::max() - 1) throw std::bad_alloc();
        if (SlotsFor(files_.size() + 1) > slots_.size()) Reslot(SlotsFor(files_.size() + 1));
        // Doubled when full, so that a table that could not reserve its room
        // up front still grows in amortised constant time.
        if (files_.size() == files_.capacity()) files_.reserve(2 * files_.size() + 16);
        names_.append(name);
        files_.push_back(Admitted{device, inode, names_.size() - name.size(), name.size()});
        Place(static_cast<std::uint32_t>(files_.size()));
    }

  private:
    struct Admitted {
        std::uint64_t device;
        std::uint64_t inode;
        std::size_t nameAt;  // in names_
        std::size_t nameSize;
    };
    // A file of the array (counted from 1; 0 for a free slot) and a tag of
    // its device and inode, so that most files a look-up passes by are told
    // apart without reading them.
    struct Slot {
        std::uint32_t file = 0;
        std::uint32_t tag = 0;
    };

    // Inodes that follow one another keep their order over this many
    // neighbouring slots (one cache line of them).
    static constexpr int kRunBits = 3;

    // A power of two, at least twice count and at least 64.
    static std::size_t SlotsFor(std::size_t count) {
        if (count > std::numeric_limits<std::size_t>::max() / 8) throw std::bad_alloc();
        std::size_t size = 64;
        while (size < 2 * count) size *= 2;
        return size;
    }
    // Where the look-up for a file starts. Device and inode alone: they tell
    // files apart but for the links of one file under other names, which the
    // name then tells apart. A folder's files are mostly made one after
    // another and get neighbouring inodes, and its candidates come in that
    // order: the lowest bits of the inode stay in place, so that they take
    // neighbouring slots. The rest is mixed by a multiplication whose high
    // bits are kept: the inode numbers of a file system come in runs at
    // fixed strides (ext4 numbers each block group's inodes from a multiple
    // of its group size), and the bits of the number as they stand would put
    // the files of folders a stride apart on the same slots.
    std::size_t Home(std::uint64_t device, std::uint64_t inode) const {
        constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
        const std::uint64_t run = ((inode >> kRunBits) ^ device * kGolden) * kGolden >> shift_;
        return static_cast<std::size_t>(run << kRunBits | (inode & ((1u << kRunBits) - 1)));
    }
    static std::uint32_t Tag(std::uint64_t device, std::uint64_t inode) {
        return static_cast<std::uint32_t>(inode ^ inode >> 32 ^ device);
    }
    std::size_t Next(std::size_t at) const { return (at + 1) & (slots_.size() - 1); }
    std::string_view NameOf(const Admitted& file) const {
        return std::string_view(names_).substr(file.nameAt, file.nameSize);
    }
    // Puts the file counted at (from 1) into the first free slot from its home.
    void Place(std::uint32_t at) {
        const Admitted& file = files_[at - 1];
        std::size_t slot = Home(file.device, file.inode);
        while (slots_[slot].file != 0) slot = Next(slot);
        slots_[slot] = Slot{at, Tag(file.device, file.inode)};
    }
    void Reslot(std::size_t size) {
        std::vector<Slot> slots(size);
        slots_.swap(slots);
        shift_ = 64 - (std::countr_zero(size) - kRunBits);
        for (std::size_t at = 1; at <= files_.size(); ++at) Place(static_cast<std::uint32_t>(at));
    }

    std::vector<Slot> slots_;
    int shift_ = 64;  // keeps the bits that number a run of slots
    std::vector<Admitted> files_;
    std::string names_;  // the names of the files, one after another
};

}  // namespace kavro
