// The log file and the two message channels. Each call builds its whole line
// in 256 bytes, stamp first: the start line and LogErr's in a buffer of
// their own, Log's where it is gathered. The start line and LogErr's lines go
// to the log at once; Log's outcome lines (one per file of a large answer)
// are gathered, whole, in a 4096-byte buffer that goes out in one write when
// the next line would not fit, before any other line and when the log ends.
// The log is opened for appending and every write holds whole lines, so runs
// that share a log never interleave inside a line, and the lines stand in
// the order of the calls; a run killed halfway loses at most the outcome
// lines still in the buffer.
#include "base/log.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include "base/text.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"

namespace kavro {

namespace {

constexpr std::size_t kLineSize = 256;
constexpr std::size_t kGatherSize = 4096;
constexpr std::size_t kStampSize = 12;

// A line as it goes to the file: DOS text at most doubles it.
constexpr std::size_t kFileLineSize = 2 * kLineSize;
static_assert(kFileLineSize <= kGatherSize, "a gathered line always fits an empty buffer");

// Writes all of bytes to the descriptor, taking up where a short write
// stopped. Errors are ignored; the run goes on without its log.
void WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

// The log of the run, absent before StartLogging, after EndLogging, and when
// the file could not be opened; and the outcome lines not yet written to it.
struct RunLog {
    File file;
    // The gathered lines, and behind them room for the next line, formed in
    // place before it is known whether it fits with them.
    char gathered[kGatherSize + kFileLineSize];
    std::size_t used = 0;

    // Whatever way the process ends, lines gathered are not lost with it.
    ~RunLog() { Flush(); }

    void Flush() {
        if (used == 0) return;
        if (file) WriteAll(fileno(file.get()), gathered, used);
        used = 0;
    }

    // Room for the next line, behind the gathered ones.
    char* Next() { return gathered + used; }

    // Counts in the next line, of size bytes: when it does not fit in the
    // buffer with the lines gathered before it, those go out first and it
    // moves to the front.
    void Took(std::size_t size) {
        if (kGatherSize - used < size) {
            char* line = Next();
            Flush();
            std::memmove(gathered, line, size);
        }
        used += size;
    }
};

RunLog runLog;

LogText logText = LogText::Dos;

// Formats with no conversion but %s and %%, the formats of nearly every
// line (one a file of a large answer), without vsnprintf's machinery: the
// same bytes in out, cut to room with its NUL, and the same result, the
// length of the whole text. Absent for any other format and for a null
// text; args is read through a copy, so the caller can still hand it on.
// The literal pieces of these formats are a few bytes (" - ", ".\n"), so
// they are copied a byte at a time rather than found and copied by calls.
std::optional<std::size_t> FormatPlain(char* out, std::size_t room, const char* fmt,
                                       std::va_list args) {
    // Bytes up to kept stand in out; those beyond only count.
    const std::size_t kept = room > 0 ? room - 1 : 0;
    std::size_t n = 0;
    std::va_list texts;
    va_copy(texts, args);
    bool plain = true;
    for (const char* p = fmt; *p != '\0'; ++p) {
        if (*p == '%') {
            ++p;
            if (*p == 's') {
                const char* text = va_arg(texts, const char*);
                if (text == nullptr) {
                    plain = false;
                    break;
                }
                const std::size_t len = std::strlen(text);
                if (n < kept) std::memcpy(out + n, text, std::min(len, kept - n));
                n += len;
                continue;
            }
            if (*p != '%') {
                plain = false;
                break;
            }
        }
        if (n < kept) out[n] = *p;
        ++n;
    }
    va_end(texts);
    if (!plain || n > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    if (room > 0) out[std::min(n, kept)] = '\0';
    return n;
}

// Formats the message behind the `used` characters already in the line. A
// message too long for the line is cut, and its last character becomes the
// line end, so that the next line still starts on a line of its own.
// Returns the length of the whole line.
std::size_t AppendMessage(char* line, std::size_t used, const char* fmt, std::va_list args) {
    const std::size_t room = kLineSize - used;
    const std::optional<std::size_t> plain = FormatPlain(line + used, room, fmt, args);
    const int n = plain ? static_cast<int>(*plain) : std::vsnprintf(line + used, room, fmt, args);
    if (n < 0) {
        line[used] = '\0';
        return used;
    }
    // A plain format's pieces hold no NUL, so its text is as long as what
    // stands of it; vsnprintf's may end early at a NUL of its own making.
    const std::size_t written = plain ? std::min(*plain, room - 1) : std::strlen(line + used);
    BlankControlBytes(line + used, written);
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

// The stamp of the last second a line was stamped in: a large answer logs
// thousands of lines a second, and the zone rule of the clock (which looks
// at TZ) need not be asked again for each. A new log starts afresh.
struct StampOfSecond {
    std::int64_t second = 0;
    bool known = false;
    std::size_t len = 0;
    char text[kLineSize];
};

StampOfSecond lastStamp;

// The stamp of a line written now: "  HH:MM:SS  ", kStampSize characters.
std::string_view StampNow() {
    const std::int64_t now = ClockNow();
    if (!lastStamp.known || lastStamp.second != now) {
        const LocalTime t = ToLocalTime(now);
        lastStamp.len = Written(std::snprintf(lastStamp.text, kLineSize, "  %02d:%02d:%02d  ",
                                              t.hour, t.minute, t.second));
        lastStamp.second = now;
        lastStamp.known = true;
    }
    return std::string_view(lastStamp.text, lastStamp.len);
}

// Puts the stamp at the start of the line; returns its length.
std::size_t FormatStamp(char* line) {
    const std::string_view stamp = StampNow();
    return stamp.copy(line, stamp.size());
}

// The line as it goes to the file: as DOS text (every line feed becomes
// CR LF) unless Unix text was asked for. Returns its length.
std::size_t FileForm(std::string_view line, char* out) {
    std::size_t n = 0;
    if (logText == LogText::Dos) {
        for (std::size_t lf; (lf = line.find('\n')) != std::string_view::npos;) {
            std::memcpy(out + n, line.data(), lf);
            n += lf;
            out[n++] = '\r';
            out[n++] = '\n';
            line.remove_prefix(lf + 1);
        }
    }
    if (!line.empty()) std::memcpy(out + n, line.data(), line.size());
    return n + line.size();
}

// Writes the line to the log at once, behind the lines gathered before it.
void WriteToLog(std::string_view line) {
    if (!runLog.file) return;
    runLog.Flush();
    char out[kFileLineSize];
    WriteAll(fileno(runLog.file.get()), out, FileForm(line, out));
}

// Adds the line to the gathered ones, writing those out first when it would
// not fit behind them.
void GatherForLog(std::string_view line) {
    if (!runLog.file) return;
    runLog.Took(FileForm(line, runLog.Next()));
}

// A line of a plain format that needs no cut, no blank and no line feed but
// its last byte, as nearly every outcome line is: formed straight behind
// the gathered lines in its file form, the same bytes AppendMessage and
// GatherForLog make of it, without copying it from one buffer to the next.
// False, with nothing gathered, for any other line; args is read through a
// copy, so the caller can still hand it on.
bool GatherPlainLine(std::string_view stamp, const char* fmt, std::va_list args) {
    if (!runLog.file) return false;
    char* line = runLog.Next();
    // A stamp of the usual size is copied as a block of that size, not by a
    // call; only a clock gone astray makes it longer.
    if (stamp.size() == kStampSize) {
        std::memcpy(line, stamp.data(), kStampSize);
    } else {
        stamp.copy(line, stamp.size());
    }
    const std::size_t room = kLineSize - stamp.size();
    const std::optional<std::size_t> n = FormatPlain(line + stamp.size(), room, fmt, args);
    if (!n || *n >= room) return false;
    std::size_t len = stamp.size() + *n;
    const bool lineEnd = *n > 0 && line[len - 1] == '\n';
    const std::string_view text(line + stamp.size(), *n - (lineEnd ? 1 : 0));
    const auto anyControl = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    };
    if (std::any_of(text.begin(), text.end(), anyControl)) return false;
    if (lineEnd && logText == LogText::Dos) {
        line[len - 1] = '\r';
        line[len++] = '\n';
    }
    runLog.Took(len);
    return true;
}

}  // namespace

void StartLogging(const std::optional<std::string>& path, const char* fmt, ...) {
    runLog.Flush();
    errno = 0;
    runLog.file = path ? OpenFile(*path, "a", Share::Plain) : File{};
    const int openError = errno != 0 ? errno : ENOENT;
    lastStamp.known = false;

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
    // The run goes on and the call is answered, but a call that leaves no
    // trace must say so where the mailer records it: on the console.
    if (path && !runLog.file) {
        LogErr("Warning: Unable to open log file:\n");
        LogErr("         %s: %s.\n", path->c_str(), std::strerror(openError));
    }
}

void SetLogText(LogText form) {
    logText = form;
}

void EndLogging() {
    runLog.Flush();
    runLog.file.reset();
    // The form belongs to the log just ended: the next run starts from DOS text.
    logText = LogText::Dos;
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
    const std::string_view stamp = StampNow();
    std::va_list args;
    va_start(args, fmt);
    if (!GatherPlainLine(stamp, fmt, args)) {
        char line[kLineSize];
        const std::size_t len = AppendMessage(line, stamp.copy(line, stamp.size()), fmt, args);
        GatherForLog(std::string_view(line, len));
    }
    va_end(args);
}

}  // namespace kavro
