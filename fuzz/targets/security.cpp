// The mailer's security file REQUEST.FD, applied to a fixed set of
// candidates; every outcome is checked against the rule it follows.
#include <cstring>
#include <string>

#include "base/text.h"
#include "checks/checks.h"
#include "support.h"
#include "targets.h"

namespace kavro::fuzz::security {

namespace {

constexpr std::size_t kRecordSize = 59;

std::string Field(std::string_view record, std::size_t offset, std::size_t width) {
    const std::string_view field = record.substr(offset, width);
    return std::string(field.substr(0, field.find('\0')));
}

// The status each candidate must have after the records of the file: a
// record in force guards every candidate whose path holds its name, and only
// the record's password (in any case) lets such a candidate through.
std::vector<std::uint8_t> Expected(std::string_view file, const std::vector<RspInfo*>& cands) {
    std::vector<std::uint8_t> status;
    for (const RspInfo* rsp : cands) status.push_back(rsp->status);
    for (std::size_t at = 0; at + kRecordSize <= file.size(); at += kRecordSize) {
        const std::string_view record = file.substr(at, kRecordSize);
        if (record[58] != 1) continue;
        const std::string name = UpperCase(Field(record, 0, 41));
        const std::string password = Field(record, 41, 17);
        for (std::size_t i = 0; i < cands.size(); ++i) {
            if (status[i] != Okay || cands[i]->path.find(name) == std::string::npos) continue;
            const ReqInfo* req = cands[i]->req;
            if (!req->password || !EqualNoCase(*req->password, password)) status[i] = BadPassword;
        }
    }
    return status;
}

}  // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::string_view file = AsText(data, size);
    Drive drive("security");
    drive.Write("REQUEST.FD", file);

    TestConfig run;
    ReqInfo* bare = run.AddRequest("A.ZIP");
    ReqInfo* zips = run.AddRequest("*.ZIP", "secret");
    ReqInfo* empty = run.AddRequest("README.TXT", "");
    ReqInfo* all = run.AddRequest("*", "Pass_Word");
    run.AddCandidate("C:\\FD\\FILES\\A.ZIP", bare);
    run.AddCandidate("C:\\MAX\\AB.ZIP", zips, 7, 1);
    run.AddCandidate("C:\\MAX\\B.ZIP", zips, 7, 2)->status = NoPrivilege;
    run.AddCandidate("README.TXT", empty, 3, 0);
    run.AddCandidate("C:\\MAX\\SECRET\\PASS.DOC", all, 2, 5);
    run->securityPath = "C:\\REQUEST.FD";

    const std::vector<std::uint8_t> expected = Expected(file, run.Candidates());
    if (CheckSecurity(run.get()) != 1) Fail("CheckSecurity did not return 1");
    const std::vector<RspInfo*> after = run.Candidates();
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i]->status != expected[i]) Fail("a candidate's status breaks the password rule");
    }
    return 0;
}

}  // namespace kavro::fuzz::security
