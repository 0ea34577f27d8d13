// The lines of a log file as it lies on disk: plain text, or compressed by
// gzip (told by its first bytes, whatever its name), a rotated log either
// way. A line is cut into no more memory than kMaxLogLine: a longer one is
// none the program writes, and is handed on cut.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kavro::stats {

inline constexpr std::size_t kMaxLogLine = 4096;

using LineSink = std::function<void(std::string_view line)>;

// Splits text that comes in pieces into lines at LF (the CR of a DOS line
// stays at its end), each line cut to kMaxLogLine bytes.
class LineSplitter {
  public:
    explicit LineSplitter(const LineSink& sink) : sink_(sink) {}
    void Feed(std::string_view piece);
    // A last line without its line end.
    void Finish();

  private:
    const LineSink& sink_;
    std::string line_;
    bool cut_ = false;  // the line has passed kMaxLogLine; the rest of it is dropped
};

// Reads the log at path and hands each line to sink. Nothing when the file
// was read whole; else why not (it cannot be opened, a read failed, its
// compressed data is cut short or damaged), after the lines before the
// fault have been handed on.
std::optional<std::string> ReadLogFile(const std::string& path, const LineSink& sink);

}  // namespace kavro::stats
