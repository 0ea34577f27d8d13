// Reading KAVRO's log: its lines split into time stamp and message, and a
// capture of the program's log into a scratch file for in-process tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

namespace kavro::testing {

// One line of the log. A message line is "  HH:MM:SS  " and the message;
// every other line (the empty line and the start line of a run) has no stamp.
struct LogLine {
    std::string stamp;  // "HH:MM:SS"; empty for a line without one
    std::string text;   // the message, or the whole line without a stamp
};

// The lines of a log written as DOS text (CR LF); a line without its CR keeps
// whatever it holds.
std::vector<LogLine> ParseLogLines(std::string_view log);

// The messages of the stamped lines, in order.
std::vector<std::string> LogMessages(std::string_view log);

// Sends the program's log to a file in its own scratch directory from
// construction until Finish (or destruction).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Ends the capture and returns the messages logged since it began.
    std::vector<std::string> Finish();

  private:
    TempDir dir_;
    bool open_ = true;
};

}  // namespace kavro::testing
