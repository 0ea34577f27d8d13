// The programs' definitions of the replaceable host calls: the plain calls.
// Nothing else may live in this file, or a test program's own definitions
// would meet these at the link.
#include "platform/host_calls.h"

#include <sys/mman.h>
#include <unistd.h>

namespace kavro {

std::FILE* OpenStream(int fd, const char* mode, std::string_view /*dosPath*/) {
    return fdopen(fd, mode);
}

ssize_t ReadAtOffset(int fd, void* buf, std::size_t size, std::uint64_t offset) {
    return pread(fd, buf, size, static_cast<off_t>(offset));
}

void* MapReadOnly(int fd, std::uint64_t offset, std::size_t size, int flags) {
    return mmap(nullptr, size, PROT_READ, MAP_PRIVATE | flags, fd, static_cast<off_t>(offset));
}

int RenameOver(const char* from, const char* to) {
    return std::rename(from, to);
}

}  // namespace kavro
