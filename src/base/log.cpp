// The log file and the two message channels. Each call builds its whole line
// in one 256-byte buffer, stamp first, and writes it to the log as DOS text.
#include "base/log.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"

namespace kavro {

namespace {

constexpr std::size_t kLineSize = 256;

// The log of the run; absent before StartLogging, after EndLogging, and when
// the file could not be opened.
File logFile;

LogText logText = LogText::Dos;

// Formats the message behind the `used` characters already in the line. A
// message too long for the line is cut, and its last character becomes the
// line end, so that the next line still starts on a line of its own.
// Returns the length of the whole line.
std::size_t AppendMessage(char* line, std::size_t used, const char* fmt, std::va_list args) {
    const std::size_t room = kLineSize - used;
    const int n = std::vsnprintf(line + used, room, fmt, args);
    if (n < 0) {
        line[used] = '\0';
        return used;
    }
    if (static_cast<std::size_t>(n) < room) return used + static_cast<std::size_t>(n);
    line[kLineSize - 2] = '\n';
    line[kLineSize - 1] = '\0';
    return kLineSize - 1;
}

// Clamps a formatting result to what actually stands in the line.
std::size_t Written(int n) {
    if (n < 0) return 0;
    return static_cast<std::size_t>(n) < kLineSize ? static_cast<std::size_t>(n) : kLineSize - 1;
}

// "  HH:MM:SS  ", 12 characters.
std::size_t FormatStamp(char* line) {
    const LocalTime t = ToLocalTime(ClockNow());
    return Written(
        std::snprintf(line, kLineSize, "  %02d:%02d:%02d  ", t.hour, t.minute, t.second));
}

// The log is written as DOS text (every line feed becomes CR LF) unless Unix
// text was asked for. Write
// errors are ignored; the run goes on without its log.
void WriteToLog(std::string_view text) {
    if (!logFile) return;
    if (logText == LogText::Unix) {
        std::fwrite(text.data(), 1, text.size(), logFile.get());
        return;
    }
    // Written a piece at a time rather than a character at a time.
    char dos[2 * kLineSize];
    while (!text.empty()) {
        std::size_t n = 0;
        const std::string_view piece = text.substr(0, kLineSize);
        for (const char c : piece) {
            if (c == '\n') dos[n++] = '\r';
            dos[n++] = c;
        }
        std::fwrite(dos, 1, n, logFile.get());
        text.remove_prefix(piece.size());
    }
}

}  // namespace

void StartLogging(const std::optional<std::string>& path, const char* fmt, ...) {
    logFile = path ? OpenFile(*path, "a", Share::Plain) : File{};

    const LocalTime t = ToLocalTime(ClockNow());
    // Our own name tables, not the C locale's, and the year as two digits.
    const char* day = kDayAbbrev[static_cast<std::size_t>(((t.weekday % 7) + 7) % 7)];
    const char* month = kMonthAbbrev[static_cast<std::size_t>(((t.month % 12) + 12) % 12)];
    const int year = ((t.year % 100) + 100) % 100;

    char line[kLineSize];
    const std::size_t used = Written(std::snprintf(
        line, sizeof line, "\n----------  %s %02d %s %02d, ", day, t.day, month, year));
    std::va_list args;
    va_start(args, fmt);
    const std::size_t len = AppendMessage(line, used, fmt, args);
    va_end(args);
    WriteToLog(std::string_view(line, len));
}

void SetLogText(LogText form) {
    logText = form;
}

void EndLogging() {
    logFile.reset();
}

void LogErr(const char* fmt, ...) {
    char line[kLineSize];
    const std::size_t stamp = FormatStamp(line);
    std::va_list args;
    va_start(args, fmt);
    const std::size_t len = AppendMessage(line, stamp, fmt, args);
    va_end(args);

    ConsoleSetAttr(kAttrLightRed);
    ConsoleWrite(std::string_view(line + stamp, len - stamp));
    ConsoleWrite("\r");
    ConsoleSetAttr(kAttrCyan);
    WriteToLog(std::string_view(line, len));
}

void Log(const char* fmt, ...) {
    char line[kLineSize];
    const std::size_t stamp = FormatStamp(line);
    std::va_list args;
    va_start(args, fmt);
    const std::size_t len = AppendMessage(line, stamp, fmt, args);
    va_end(args);
    WriteToLog(std::string_view(line, len));
}

}  // namespace kavro
