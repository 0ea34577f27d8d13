// File passwords from the mailer's security file REQUEST.FD: a candidate
// whose path contains the name of a record in force is sent only when its
// request carried that record's password.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "base/text.h"
#include "checks/checks.h"
#include "checks/password_names.h"
#include "flexlist/flexlist.h"
#include "formats/request_fd.h"
#include "platform/files.h"
#include "request/request.h"

namespace kavro {

namespace {

bool PasswordFits(const RspInfo& rsp, std::string_view password) {
    return rsp.req != nullptr && rsp.req->password.has_value() &&
           EqualNoCase(*rsp.req->password, password);
}

File OpenSecurityFile(const Config& cfg) {
    if (!cfg.securityPath) return {};
    try {
        return OpenFile(cfg.files, *cfg.securityPath, "rb", Share::DenyNone);
    } catch (const std::bad_alloc&) {
        return {};  // as a failed open: the warning, and the run goes on
    }
}

}  // namespace

void ApplyFilePasswords(RspList* list, const std::vector<FilePassword>& passwords) {
    if (passwords.empty()) return;
    const PasswordNames names(passwords);
    FLeach<RspInfo>(list, [&names](RspInfo* rsp) {
        if (rsp->status != Okay) return;
        const bool refused = names.AnyContained(
            rsp->path, [rsp](const FilePassword& p) { return !PasswordFits(*rsp, p.password); });
        if (refused) rsp->status = BadPassword;
    });
}

int CheckSecurity(Config* cfg) {
    File file = OpenSecurityFile(*cfg);
    if (!file) {
        LogErr("Warning: Unable to open security file:\n");
        LogErr("         %s.\n", cfg->securityPath ? cfg->securityPath->c_str() : "(null)");
        return 1;
    }

    // The records in force first, then one pass over the candidates.
    bool readWhole = false;
    try {
        std::vector<FilePassword> inForce;
        std::array<char, formats::kRequestFdRecordSize> record;
        while (ReadBytes(file.get(), record.data(), record.size()) == record.size()) {
            const formats::RequestFdEntry entry = formats::DecodeRequestFdRecord(record.data());
            if (!entry.inForce) continue;
            FilePassword& p = inForce.emplace_back();
            p.name.reserve(entry.name.size());
            for (const char c : entry.name) p.name.push_back(UpperChar(c));
            p.password = entry.password;
        }
        readWhole = !ReadFailed(file.get());
        ApplyFilePasswords(cfg->rspList, inForce);
    } catch (const std::bad_alloc&) {
        readWhole = false;  // records not taken in are as records not read
    }
    // A record that could not be read may guard any candidate: none may go
    // out, so the run ends here and sends nothing.
    if (!readWhole) {
        LogErr("Error: Unable to read security file:\n");
        LogErr("       %s.\n", cfg->securityPath->c_str());
        return 0;
    }
    return 1;
}

}  // namespace kavro
