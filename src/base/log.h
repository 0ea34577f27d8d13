// The two message channels: LogErr (console and log) and Log (log only),
// and the log file's lifetime.
#pragma once

#include <optional>
#include <string>

namespace kavro {

// Opens the log in append mode (when a path is given) and writes the start
// line: "\n----------  %a %d %b %y, " and the formatted start text.
void StartLogging(const std::optional<std::string>& path, const char* fmt, ...)
    __attribute__((format(printf, 2, 3)));

// The line ends of the log: DOS text for FrontDoor's system, Unix text for
// the SRIF front end's. DOS text until told otherwise, and again after
// EndLogging.
enum class LogText { Dos, Unix };
void SetLogText(LogText form);

// Closes the log if it is open; the log text is DOS text again.
void EndLogging();

// Shows the message on the console in light red and appends it, behind a
// "  HH:MM:SS  " stamp, to the log.
void LogErr(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Appends the stamped message to the log only.
void Log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kavro
