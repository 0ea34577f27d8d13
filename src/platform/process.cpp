// The process's standard descriptors and signals.
#include "platform/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace kavro {

void PrepareProcess() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) continue;
        // open takes the lowest free descriptor: this one, as all below it
        // are open by now. Should it fail, the descriptor stays closed and
        // nothing better can be done.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened > 2) close(opened);
    }
    std::signal(SIGPIPE, SIG_IGN);
    IgnoreFileSizeSignal();
}

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace kavro
