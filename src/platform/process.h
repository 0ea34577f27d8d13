// What a run needs from its process before it opens anything.
#pragma once

namespace kavro {

// Opens /dev/null onto each of the standard descriptors 0, 1 and 2 that is
// closed, so that no file the run opens later takes their place and console
// text never lands in it. Ignores SIGPIPE, so that a console whose reader is
// gone only makes console writes fail instead of ending the run, and SIGXFSZ
// (IgnoreFileSizeSignal).
void PrepareProcess();

// Ignores SIGXFSZ: past a file size limit a write then fails with EFBIG and
// is handled as any failed write, instead of the signal ending the program
// half-way with its outputs cut.
void IgnoreFileSizeSignal();

}  // namespace kavro
