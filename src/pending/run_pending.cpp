// Placeholders for functions not built yet; the owner deletes each one as
// the real definition lands, and this file with the last one.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "run/kavro.h"
#include "getopt/getopt.h"

namespace kavro {
std::int16_t optind = 1;
std::int16_t clusterPos = 1;
char* optarg = nullptr;
std::int16_t optopt = 0;
std::int16_t opterr = 1;
int CreateConfig(Config** out) { return 0; }
void DestroyConfig(Config* cfg) {}
int RunKavro(int argc, char** argv) { return 0; }
int ParseCommandLine(int argc, char** argv, Config* cfg) { return 0; }
int LoadConfig(Config* cfg) { return 0; }
Priv StrToPriv(Priv def, const char* name) { return 0; }
void StartLogging(const std::optional<std::string>& path, const char* fmt, ...) {}
void EndLogging() {}
void LogErr(const char* fmt, ...) {}
void Log(const char* fmt, ...) {}
std::int16_t getopt(int argc, char** argv, const char* optstring) { return 0; }
void ResetOptionScanner() {}
}  // namespace kavro
