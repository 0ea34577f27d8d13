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
// after another in one array, chained by buckets, and their names in one
// block: admitting a file allocates nothing but when the table grows.
class AdmittedFiles {
  public:
    // Room for count files without growing; std::bad_alloc when there is
    // none (the table then grows as files are admitted).
    void Reserve(std::size_t count) {
        if (count > heads_.size()) Rebucket(BucketsFor(count));
        files_.reserve(count);
    }
    bool Contains(std::uint64_t device, std::uint64_t inode, std::string_view name) const {
        if (heads_.empty()) return false;
        for (std::uint32_t at = heads_[Bucket(device, inode)]; at != 0; at = files_[at - 1].next) {
            const Admitted& file = files_[at - 1];
            if (file.device == device && file.inode == inode && NameOf(file) == name) return true;
        }
        return false;
    }
    // Of a file not contained; std::bad_alloc when it cannot be taken.
    void Insert(std::uint64_t device, std::uint64_t inode, std::string_view name) {
        if (files_.size() >= std::numeric_limits<std::uint32_t>::max() - 1) throw std::bad_alloc();
        if (files_.size() + 1 > heads_.size()) Rebucket(BucketsFor(files_.size() + 1));
        // Doubled when full, so that a table that could not reserve its room
        // up front still grows in amortised constant time.
        if (files_.size() == files_.capacity()) files_.reserve(2 * files_.size() + 16);
        names_.append(name);
        files_.push_back(Admitted{device, inode, names_.size() - name.size(), name.size(), 0});
        Link(static_cast<std::uint32_t>(files_.size()));
    }

  private:
    struct Admitted {
        std::uint64_t device;
        std::uint64_t inode;
        std::size_t nameAt;  // in names_
        std::size_t nameSize;
        std::uint32_t next;  // the next file of the bucket, counted from 1; 0 for none
    };

    // A power of two, at least count.
    static std::size_t BucketsFor(std::size_t count) {
        if (count > std::numeric_limits<std::size_t>::max() / 4) throw std::bad_alloc();
        std::size_t size = 16;
        while (size < count) size *= 2;
        return size;
    }
    // Device and inode alone: they tell files apart but for the links of
    // one file under other names, which the name then tells apart. Mixed
    // by a multiplication whose high bits are kept: the inode numbers of a
    // file system come in runs at fixed strides (ext4 numbers each block
    // group's inodes from a multiple of its group size), and the low bits
    // of the number alone put the files of folders a stride apart into the
    // same buckets (chains of ten files on average for W4's base).
    std::size_t Bucket(std::uint64_t device, std::uint64_t inode) const {
        constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(((inode ^ device * kGolden) * kGolden) >> shift_);
    }
    std::string_view NameOf(const Admitted& file) const {
        return std::string_view(names_).substr(file.nameAt, file.nameSize);
    }
    // Puts the file counted at (from 1) at the head of its bucket.
    void Link(std::uint32_t at) {
        Admitted& file = files_[at - 1];
        std::uint32_t& head = heads_[Bucket(file.device, file.inode)];
        file.next = head;
        head = at;
    }
    void Rebucket(std::size_t size) {
        std::vector<std::uint32_t> heads(size, 0);
        heads_.swap(heads);
        shift_ = 64 - std::countr_zero(size);
        for (std::size_t at = 1; at <= files_.size(); ++at) Link(static_cast<std::uint32_t>(at));
    }

    std::vector<std::uint32_t> heads_;  // the first file of each bucket, counted from 1
    int shift_ = 64;                    // keeps the bits that number a bucket
    std::vector<Admitted> files_;
    std::string names_;  // the names of the files, one after another
};

}  // namespace kavro
