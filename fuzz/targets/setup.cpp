// The mailer's setup file SETUP.FD, found in the current directory, read for
// requesters of several zones and for both kinds of session.
#include "support.h"
#include "targets.h"

namespace kavro::fuzz::setup {

namespace {

void Load(const Address& requester, std::uint8_t secure, bool presetPaths) {
    TestConfig run;
    run->reqAddr = requester;
    run->secure = secure;
    if (presetPaths) {
        run->aliasPath = "C:\\ALIASES.LST";
        run->badReqPath = "";
    }
    if (LoadCtlInfo(run.get()) != 1) Fail("the setup file did not load");
    if (!run->aliasPath || !run->securityPath || !run->badReqPath) {
        Fail("a path from the setup file stayed absent");
    }
    if (run->matchLimit > 1) Fail("matchLimit beyond 1");
    if (presetPaths && (*run->aliasPath != "C:\\ALIASES.LST" || !run->badReqPath->empty())) {
        Fail("the setup file overrode a path set before it");
    }
    if (HasLowerCase(*run->securityPath) || HasLowerCase(*run->badReqPath)) {
        Fail("a path from the setup file not upper-cased");
    }
}

}  // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size) {
    Drive drive("setup");
    drive.Write("SETUP.FD", AsText(data, size));
    Load(Address{2, 250, 1, 0}, 0, false);
    Load(Address{1, 0, 0, 0}, 1, false);
    Load(Address{0, 0, 0, 0}, 0, true);
    // The requester's zone and net taken from the input's first bytes, so
    // that the matching table can be hit by more than the seeds' zones.
    if (size >= 4) {
        const auto zone = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
        const auto net = static_cast<std::uint16_t>(data[2] | (data[3] << 8));
        Load(Address{zone, net, 1, 0}, 1, true);
    }
    return 0;
}

}  // namespace kavro::fuzz::setup
