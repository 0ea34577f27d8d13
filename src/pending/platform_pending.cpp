// Placeholders for functions not built yet; the owner deletes each one as
// the real definition lands, and this file with the last one.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "platform/console.h"
#include "platform/clock.h"
#include "platform/env.h"

namespace kavro {
std::optional<std::string> MapDosPath(std::string_view dosPath, PathUse use) { return {}; }
File OpenFile(std::string_view dosPath, const char* mode, Share share) { return {}; }
bool ReadTextLine(std::FILE* f, char* buf, std::size_t size, TextMode mode) { return false; }
std::size_t ReadBytes(std::FILE* f, void* buf, std::size_t size) { return 0; }
std::optional<FileStatus> StatFile(std::string_view dosPath) { return {}; }
bool RemoveFile(std::string_view dosPath) { return false; }
void ConsoleSetAttr(int attr) {}
void ConsoleWrite(std::string_view text) {}
std::int64_t ClockNow() { return 0; }
void SetClockSource(ClockSource source) {}
LocalTime ToLocalTime(std::int64_t t) { return {}; }
std::optional<std::string> GetEnv(std::string_view name) { return {}; }
}  // namespace kavro
