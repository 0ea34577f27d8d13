// Read-only mappings of whole files, and the watch for a file cut short
// under its mapping (see mapped_file.h).
#include "platform/mapped_file.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/host_calls.h"

namespace kavro {

MappedFile::~MappedFile() {
    if (bytes_ != nullptr) munmap(const_cast<unsigned char*>(bytes_), size_);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        MappedFile gone(std::move(*this));
        bytes_ = std::exchange(other.bytes_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

std::optional<std::uint64_t> MappableSize(std::FILE* stream) {
    const int fd = stream != nullptr ? fileno(stream) : -1;
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return {};
    return static_cast<std::uint64_t>(st.st_size);
}

MappedFile MapFilePart(std::FILE* stream, std::uint64_t offset, std::size_t size) {
    const int fd = stream != nullptr ? fileno(stream) : -1;
    if (fd < 0 || size == 0 || offset % kMappedPartAlignment != 0 ||
        offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return {};
    }
    int flags = 0;
#if defined(MAP_POPULATE)
    // Every page is read anyway: made present in one go, not one fault at
    // a time.
    flags |= MAP_POPULATE;
#endif
    void* bytes = MapReadOnly(fd, offset, size, flags);
    if (bytes == MAP_FAILED) return {};
    return MappedFile(static_cast<const unsigned char*>(bytes), size);
}

namespace {

// The mapping being read, where a fault in it returns to, and the handler
// that was there before.
struct Watch {
    std::uintptr_t begin;
    std::uintptr_t end;
    sigjmp_buf back;
    struct sigaction before;
};

// Set while the handler below is installed.
Watch* watched = nullptr;

void OnBusError(int, siginfo_t* info, void*) {
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    Watch* watch = watched;
    if (watch == nullptr) {
        signal(SIGBUS, SIG_DFL);  // cannot be: ends the process as unwatched
        return;
    }
    if (at >= watch->begin && at < watch->end) siglongjmp(watch->back, 1);
    // Not ours: the faulting read is made again under the handler that was
    // there before, which decides as it would have.
    sigaction(SIGBUS, &watch->before, nullptr);
}

// Installs the handler for one read and puts back what was there before, on
// every way out of it.
class WatchScope {
  public:
    explicit WatchScope(Watch& watch) : watch_(watch) {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        watched = &watch_;
        installed_ = sigaction(SIGBUS, &action, &watch_.before) == 0;
        if (!installed_) watched = nullptr;
    }
    ~WatchScope() {
        if (!installed_) return;
        sigaction(SIGBUS, &watch_.before, nullptr);
        watched = nullptr;
    }
    WatchScope(const WatchScope&) = delete;
    WatchScope& operator=(const WatchScope&) = delete;

    [[nodiscard]] bool installed() const { return installed_; }

  private:
    Watch& watch_;
    bool installed_ = false;
};

}  // namespace

bool ReadMapped(const MappedFile& map, void (*read)(void* context), void* context) {
    Watch watch{};
    watch.begin = reinterpret_cast<std::uintptr_t>(map.data());
    watch.end = watch.begin + map.size();
    const WatchScope scope(watch);
    // Without the watch a cut file would end the process: it counts as a
    // fault, and the caller reads the file no further.
    if (!scope.installed()) return false;
    // The signal mask is saved too: the handler's return by the jump must
    // leave SIGBUS unblocked, as it was.
    if (sigsetjmp(watch.back, 1) != 0) return false;
    read(context);
    return true;
}

}  // namespace kavro
