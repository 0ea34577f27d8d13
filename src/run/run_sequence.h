// The run sequence of one file request.
#pragma once

namespace kavro {

// The whole run sequence of one request; returns the exit status.
int RunKavro(int argc, char** argv);

}  // namespace kavro
