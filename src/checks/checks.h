// Admission checks: the mailer's file passwords and the limits of a call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/config.h"

namespace kavro {

struct RspInfo;

int CheckSecurity(Config* cfg);

// The last decisions on every candidate still Okay: the file must be a
// regular file the program can read, newer or older as its request asks,
// and within the call's limits. Each file is looked up once. A later
// candidate for a file already admitted stays Okay, marked `again`: it is
// reported but not listed again, and costs nothing against the limits.
int CheckLimits(Config* cfg);

// What a mailer that is given host paths adds to the limits stage.
struct HostPathHooks {
    // Its own test of the host path of a file that was found, before the
    // file is counted; false refuses the file as Missing (the test says why).
    // Unset: the mailer is handed the candidate's path, so a path the sysop
    // wrote (Config::writtenPaths) must lead upper-cased to the same file.
    std::function<bool(const RspInfo& rsp, const std::string& hostPath)> test;
    // Told the host path and the size in bytes of each file admitted (not
    // of a file admitted again).
    std::function<void(const RspInfo& rsp, const std::string& hostPath, std::int64_t bytes)>
        admitted;
};
int CheckLimits(Config* cfg, const HostPathHooks& hooks);

// One file password: every candidate whose path contains name is sent only
// when its request carried password.
struct FilePassword {
    std::string name;  // upper case
    std::string password;
};

// The rule of the file passwords, all in one pass over the candidates: every
// candidate still Okay whose path contains the name of one of passwords
// becomes BadPassword unless its request carried that one's password (case
// ignored). A status only goes from Okay to BadPassword, so this is the
// same as applying the passwords one after another, in any order. The list
// is read by its links: its order, compare function and cursor stay.
void ApplyFilePasswords(RspList* list, const std::vector<FilePassword>& passwords);

}  // namespace kavro
