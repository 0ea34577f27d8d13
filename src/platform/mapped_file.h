// A regular file's bytes seen through read-only mappings, for a file that is
// read once from end to end (the BBS's master index): its pages are read
// where the host keeps them, with no copy into a buffer of ours. The file is
// mapped a part at a time, so that no more of it than one part is ever
// counted as the program's memory.
//
// A mapping has one hazard that reading has not: when another program cuts
// the file short while it is mapped (a BBS rewriting its index in place),
// the pages beyond the new end go away and the host answers a read of them
// with SIGBUS, which would end the process. ReadMapped turns that fault into
// a result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace kavro {

class MappedFile {
  public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    explicit operator bool() const { return bytes_ != nullptr; }
    [[nodiscard]] const unsigned char* data() const { return bytes_; }
    [[nodiscard]] std::size_t size() const { return size_; }

  private:
    friend MappedFile MapFilePart(std::FILE* stream, std::uint64_t offset, std::size_t size);
    MappedFile(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    const unsigned char* bytes_ = nullptr;
    std::size_t size_ = 0;
};

// Mapped parts start at multiples of this size, which is a multiple of every
// host's page size.
inline constexpr std::size_t kMappedPartAlignment = std::size_t{1} << 16;

// The size of the regular file open in stream (as OpenFile gives it) as the
// host tells it now; nothing when the stream has no descriptor of its own (a
// test's faulty stream) or it is no regular file: it is to be read instead.
std::optional<std::uint64_t> MappableSize(std::FILE* stream);

// Maps size bytes (1 or more) of the file open in stream from offset (a
// multiple of kMappedPartAlignment), whatever the stream's position.
// Unmapped when the host will not map them (a file system without
// mappings, no room in the address space): the stream is to be read
// instead, from offset on.
MappedFile MapFilePart(std::FILE* stream, std::uint64_t offset, std::size_t size);

// Calls read(context), which reads map's bytes, and returns true; false when
// a read of the mapping faulted because the file was cut short meanwhile,
// in which case read was abandoned at the faulting read. So that nothing is
// left half done, read must do no more than read the mapping and write
// into memory made beforehand: no allocation, no object with a destructor
// of its own, no lock, no call but plain computations and memcpy (the index
// scan, ScanRecords, is such a read). A fault outside map's bytes is
// handled as if no one watched.
// One read at a time: the program has a single thread.
bool ReadMapped(const MappedFile& map, void (*read)(void* context), void* context);

// The same for a callable.
template <class Read>
bool ReadMapped(const MappedFile& map, Read& read) {
    return ReadMapped(
        map, [](void* context) { (*static_cast<Read*>(context))(); }, &read);
}

}  // namespace kavro
