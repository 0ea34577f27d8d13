// What a run needs from its process before it opens anything.
#pragma once

namespace kavro {

// Opens /dev/null onto each of the standard descriptors 0, 1 and 2 that is
// closed, so that no file the run opens later takes their place and console
// text never lands in it. Ignores SIGPIPE, so that a console whose reader is
// gone only makes console writes fail instead of ending the run.
void PrepareProcess();

}  // namespace kavro
