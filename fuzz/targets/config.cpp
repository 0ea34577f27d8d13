// KAVRO's configuration file, read for a session without and with a
// password, the second time behind a command line that already set the
// paths the file could set.
#include "support.h"
#include "targets.h"

namespace kavro::fuzz::config {

namespace {

constexpr const char* kConfigPath = "C:\\KAVRO.CFG";

void Load(std::uint8_t secure, bool presetPaths) {
    TestConfig run;
    run->cfgPath = kConfigPath;
    run->secure = secure;
    if (presetPaths) {
        run->logPath = "C:\\KAVRO.LOG";
        run->badReqPath = "";
    }
    if (LoadConfig(run.get()) != 1) Fail("the configuration file did not load");
    if (run->cfgPath) Fail("cfgPath survived LoadConfig");
    if (presetPaths && (*run->logPath != "C:\\KAVRO.LOG" || !run->badReqPath->empty())) {
        Fail("the file overrode a path set before it");
    }
}

}  // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size) {
    Drive drive("config");
    drive.Write("KAVRO.CFG", AsText(data, size));
    Load(0, false);
    Load(1, true);
    return 0;
}

}  // namespace kavro::fuzz::config
