// Reading KAVRO's log.
#include "log_lines.h"

#include <regex>
#include <string>

#include "base/log.h"

namespace kavro::testing {

namespace {

// The pattern is compiled on the first call and shared by later ones, since building a regex costs
// far more than matching with it.
const std::regex& StampedLine() {
    static const std::regex re("  ([0-2][0-9]:[0-5][0-9]:[0-6][0-9])  (.*)");
    return re;
}

}  // namespace

std::vector<LogLine> ParseLogLines(std::string_view log) {
    std::vector<LogLine> lines;
    for (const std::string& line : SplitCrLf(log)) {
        std::smatch m;
        // The whole line has to match: "  12:34:56  Done" gives stamp "12:34:56" and text "Done",
        // while a line with one leading space is kept whole as text.
        if (std::regex_match(line, m, StampedLine())) {
            lines.push_back({m[1].str(), m[2].str()});
        } else {
            lines.push_back({"", line});
        }
    }
    return lines;
}

std::vector<std::string> LogMessages(std::string_view log) {
    std::vector<std::string> messages;
    for (const LogLine& line : ParseLogLines(log)) {
        if (!line.stamp.empty()) messages.push_back(line.text);
    }
    return messages;
}

LogCapture::LogCapture() {
    // Logging through the program's own path mapping: an absolute host path.
    StartLogging(dir_.Path("TEST.LOG"), "%s", "capture;\n");
}

LogCapture::~LogCapture() {
    if (open_) EndLogging();
}

std::vector<std::string> LogCapture::Finish() {
    if (open_) EndLogging();
    // Clearing the flag keeps the destructor, or a second Finish, from ending the log again.
    open_ = false;
    return LogMessages(dir_.Read("TEST.LOG"));
}

}  // namespace kavro::testing
