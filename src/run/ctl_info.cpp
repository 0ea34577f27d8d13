// The mailer's settings for this run: the alias list, the security file,
// the append file, the limits, and our own address as shown to this
// requester, all from the mailer's setup file SETUP.FD.
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "base/log.h"
#include "base/text.h"
#include "formats/setup_image.h"
#include "platform/env.h"
#include "platform/files.h"
#include "run/ctl_info.h"

namespace kavro {

namespace {

constexpr const char* kSetupName = "SETUP.FD";
constexpr const char* kSecurityName = "REQUEST.FD";

// The paths of the setup and security files are built in a buffer of 80
// bytes: at most 79 characters.
constexpr std::size_t kPathChars = 79;

// Opens the setup file from the current directory, else from the mailer's
// directory named by FD. tried is left holding the path last tried. An empty
// FD names no directory; a path that would not fit the path buffer is not
// opened (a shortened one could name another file) and is reported whole.
File OpenSetupFile(std::string& tried, HostFiles* files) {
    tried = kSetupName;
    if (File file = OpenFile(files, tried, "rb", Share::DenyWrite)) return file;
    const std::optional<std::string> dir = GetEnv("FD");
    if (!dir || dir->empty()) return {};
    tried = *dir;
    if (tried.back() != '\\') tried += '\\';
    tried += kSetupName;
    if (tried.size() > kPathChars) return {};
    return OpenFile(files, tried, "rb", Share::DenyWrite);
}

bool Matches(const Address& req, std::uint16_t zone, std::uint16_t net) {
    return zone == req.zone && (net == 0 || net == req.net);
}

// The main address, or the address that the matching table picks for the
// requester. The table's first entry never takes effect, and an entry whose
// address lies beyond the image counts as not matching.
Address PickOurAddress(const SetupImage& image, const Address& req) {
    const Address main = ReadAddress(image, 0);
    if (req.zone == 0) return main;
    for (std::size_t k = 1; k < setup::kMatchingEntries; ++k) {
        const SetupMatch match = ReadMatch(image, k);
        if (!Matches(req, match.zone, match.net)) continue;
        if (!HasAddressEntry(match.addressIndex)) continue;
        return ReadAddress(image, match.addressIndex);
    }
    return main;
}

// Steps 2 to the end; may throw std::bad_alloc.
int ApplySetupFile(Config* cfg) {
    auto image = std::make_unique<SetupImage>();  // zero-filled

    std::string path;
    File file = OpenSetupFile(path, cfg->files);
    if (!file) {
        LogErr("Error: Unable to open FrontDoor's (tm) setup file:\n");
        LogErr("       %s.\n", path.c_str());
        return 0;
    }
    // A short file is no error: the rest of the image stays zero. A failed
    // read is: a zeroed system folder would lose the security file, and with
    // it every file password.
    ReadBytes(file.get(), image->data(), image->size());
    if (ReadFailed(file.get())) {
        LogErr("Error: Unable to read FrontDoor's (tm) setup file:\n");
        LogErr("       %s.\n", path.c_str());
        return 0;
    }
    file.reset();

    if (!cfg->aliasPath) {
        cfg->aliasPath =
            ReadText(*image, cfg->secure == 1 ? setup::kSecuredAliasPath : setup::kAliasPath);
    }
    // Kept whole even beyond the path buffer: a shortened path would name
    // another file, and a security file that cannot be found lets files go
    // out without their passwords.
    cfg->securityPath = UpperCase(ReadText(*image, setup::kSystemDir) + kSecurityName);
    if (!cfg->badReqPath) cfg->badReqPath = UpperCase(ReadText(*image, setup::kBadReqPath));

    cfg->matchLimit = (ReadU8(*image, setup::kFlags) & setup::kOneFilePerName) != 0 ? 1 : 0;
    cfg->fileLimit = ReadU8(*image, setup::kFileLimit);
    cfg->timeLimit = ReadLe16(*image, setup::kTimeLimit);
    cfg->kbyteLimit = ReadLe16(*image, setup::kKbyteLimit);
    cfg->ourAddr = PickOurAddress(*image, cfg->reqAddr);
    return 1;
}

}  // namespace

int LoadCtlInfo(Config* cfg) {
    const Address& req = cfg->reqAddr;
    LogErr("Requester: %hu:%hu/%hu.%hu\n", req.zone, req.net, req.node, req.point);
    try {
        return ApplySetupFile(cfg);
    } catch (const std::bad_alloc&) {
        LogErr("Error: Insufficient memory.\n");
        return 0;
    }
}

}  // namespace kavro
