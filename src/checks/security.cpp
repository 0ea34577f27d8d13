// File passwords from the mailer's security file REQUEST.FD: a candidate
// whose path contains the name of a record in force is sent only when its
// request carried that record's password.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "base/text.h"
#include "checks/checks.h"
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
        return OpenFile(*cfg.securityPath, "rb", Share::DenyNone);
    } catch (const std::bad_alloc&) {
        return {};  // as a failed open: the warning, and the run goes on
    }
}

// The names of the passwords by their first byte, so that one pass over a
// path finds every name it contains. Most places of a path start no name:
// a table of the pairs of bytes that can start one turns them away before
// any name is looked at.
class NameFinder {
  public:
    explicit NameFinder(const std::vector<FilePassword>& passwords) {
        for (const FilePassword& p : passwords) {
            if (p.name.empty()) {
                everywhere_.push_back(&p);
            } else {
                ++from_[FirstByte(p.name) + 1];
                MarkStarts(p.name);
            }
        }
        for (std::size_t b = 1; b < from_.size(); ++b) from_[b] += from_[b - 1];
        byFirst_.resize(passwords.size() - everywhere_.size());
        std::array<std::uint32_t, 256> next;
        std::copy_n(from_.begin(), next.size(), next.begin());
        for (const FilePassword& p : passwords) {
            if (!p.name.empty()) byFirst_[next[FirstByte(p.name)]++] = &p;
        }
    }

    // True when test is true for one of the passwords whose name path
    // contains (an empty name is contained in every path). The pair at the
    // last byte takes in the terminator.
    template <typename Test>
    bool AnyContained(const std::string& path, Test&& test) const {
        for (const FilePassword* p : everywhere_) {
            if (test(*p)) return true;
        }
        for (std::size_t at = 0; at < path.size(); ++at) {
            if (!MayStart(PairAt(path.c_str() + at))) continue;
            const std::size_t b = static_cast<unsigned char>(path[at]);
            const std::string_view rest = std::string_view(path).substr(at);
            for (std::uint32_t k = from_[b]; k < from_[b + 1]; ++k) {
                const FilePassword& p = *byFirst_[k];
                if (rest.starts_with(p.name) && test(p)) return true;
            }
        }
        return false;
    }

  private:
    static std::size_t FirstByte(const std::string& name) {
        return static_cast<unsigned char>(name.front());
    }

    // The two bytes at text as one number; names and paths are read alike,
    // so the byte order of the host does not matter.
    static std::uint16_t PairAt(const char* text) {
        std::uint16_t pair;
        std::memcpy(&pair, text, sizeof pair);
        return pair;
    }

    // A name of one byte starts wherever that byte stands, whatever follows
    // it (the terminator too, at the path's end); a longer one only where
    // its first two bytes stand.
    void MarkStarts(const std::string& name) {
        if (name.size() >= 2) {
            Mark(PairAt(name.data()));
            return;
        }
        for (std::size_t second = 0; second < 256; ++second) {
            const char pair[2] = {name.front(), static_cast<char>(second)};
            Mark(PairAt(pair));
        }
    }

    void Mark(std::uint16_t pair) { starts_[pair / 64] |= std::uint64_t{1} << (pair % 64); }

    bool MayStart(std::uint16_t pair) const { return (starts_[pair / 64] >> (pair % 64)) & 1; }

    std::vector<const FilePassword*> everywhere_;
    std::vector<const FilePassword*> byFirst_;
    // The names starting with byte b are byFirst_[from_[b]] to byFirst_[from_[b + 1]].
    std::array<std::uint32_t, 257> from_{};
    // One bit for each pair of bytes: set when a name may start with it.
    std::array<std::uint64_t, 65536 / 64> starts_{};
};

}  // namespace

void ApplyFilePasswords(RspList* list, const std::vector<FilePassword>& passwords) {
    if (passwords.empty()) return;
    const NameFinder names(passwords);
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
