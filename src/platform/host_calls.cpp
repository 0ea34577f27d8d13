// The programs' definitions of the replaceable host calls: the plain calls.
// Nothing else may live in this file, or a test program's own definitions
// would meet these at the link.
#include "platform/host_calls.h"

namespace kavro {

std::FILE* OpenStream(int fd, const char* mode, std::string_view /*dosPath*/) {
    return fdopen(fd, mode);
}

int RenameOver(const char* from, const char* to) {
    return std::rename(from, to);
}

}  // namespace kavro
