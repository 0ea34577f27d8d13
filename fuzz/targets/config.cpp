// KAVRO's configuration file, read for a session without and with a
// password, the second time behind a command line that already set the
// paths the file could set.
#include "support.h"
#include "targets.h"

namespace kavro::fuzz::config {

namespace {

constexpr const char* kConfigPath = "C:\\KAVRO.CFG";

// True when the file was taken; a file with a level beyond the privilege
// field is refused, whatever the session.
bool Load(std::uint8_t secure, bool presetPaths) {
    TestConfig run;
    run->cfgPath = kConfigPath;
    run->secure = secure;
    if (presetPaths) {
        run->logPath = "C:\\KAVRO.LOG";
        run->badReqPath = "";
    }
    const int loaded = LoadConfig(run.get());
    if (run->cfgPath) Fail("cfgPath survived LoadConfig");
    if (loaded != 1) return false;
    if (presetPaths && (*run->logPath != "C:\\KAVRO.LOG" || !run->badReqPath->empty())) {
        Fail("the file overrode a path set before it");
    }
    return true;
}

}  // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size) {
    Drive drive("config");
    drive.Write("KAVRO.CFG", AsText(data, size));
    if (Load(0, false) != Load(1, true)) Fail("the file was refused for one kind of session only");
    return 0;
}

}  // namespace kavro::fuzz::config
