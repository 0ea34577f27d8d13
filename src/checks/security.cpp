// File passwords from the mailer's security file REQUEST.FD: a candidate
// whose path contains the name of a record in force is sent only when its
// request carried that record's password.
#include <array>
#include <cstddef>
#include <new>
#include <string_view>

#include "base/log.h"
#include "base/text.h"
#include "checks/checks.h"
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
        return OpenFile(*cfg.securityPath, "rb", Share::DenyNone);
    } catch (const std::bad_alloc&) {
        return {};  // as a failed open: the warning, and the run goes on
    }
}

}  // namespace

// Applies one record in force to every candidate whose path contains name.
// An empty name is contained in every path, so such a record guards every
// file: it can only refuse, never admit.
void ApplyFilePassword(RspList* list, const char* name, std::string_view password) {
    for (void* item = FLscanFirstD(list, CmpRspInfoToPath, name); item != nullptr;
         item = FLscanNextD(list, CmpRspInfoToPath, name)) {
        RspInfo* rsp = FLrecordOf<RspInfo>(item);
        if (rsp->status == Okay && !PasswordFits(*rsp, password)) rsp->status = BadPassword;
    }
}

int CheckSecurity(Config* cfg) {
    File file = OpenSecurityFile(*cfg);
    if (!file) {
        LogErr("Warning: Unable to open security file:\n");
        LogErr("         %s.\n", cfg->securityPath ? cfg->securityPath->c_str() : "(null)");
        return 1;
    }

    std::array<char, formats::kRequestFdRecordSize> record;
    while (ReadBytes(file.get(), record.data(), record.size()) == record.size()) {
        const formats::RequestFdEntry entry = formats::DecodeRequestFdRecord(record.data());
        if (!entry.inForce) continue;
        // The name, upper-cased and terminated, as the search key.
        std::array<char, formats::kRequestFdNameWidth + 1> name{};
        for (std::size_t i = 0; i < entry.name.size(); ++i) name[i] = UpperChar(entry.name[i]);
        ApplyFilePassword(cfg->rspList, name.data(), entry.password);
    }
    // A record that could not be read may guard any candidate: none may go
    // out, so the run ends here and sends nothing.
    if (ReadFailed(file.get())) {
        LogErr("Error: Unable to read security file:\n");
        LogErr("       %s.\n", cfg->securityPath->c_str());
        return 0;
    }
    return 1;
}

}  // namespace kavro
