// The programs' definitions of the replaceable host calls: the plain calls.
// Nothing else may live in this file, or a test program's own definitions
// would meet these at the link.
#include "platform/host_calls.h"

#include <unistd.h>

namespace kavro {

std::FILE* OpenStream(int fd, const char* mode, std::string_view /*dosPath*/) {
    return fdopen(fd, mode);
}

ssize_t ReadAtOffset(int fd, void* buf, std::size_t size, std::uint64_t offset) {
    return pread(fd, buf, size, static_cast<off_t>(offset));
}

int RenameOver(const char* from, const char* to) {
    return std::rename(from, to);
}

}  // namespace kavro
