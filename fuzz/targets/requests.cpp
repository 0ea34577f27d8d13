// The mailer's request list: read into the ReqList and deleted.
#include <string_view>

#include "support.h"
#include "targets.h"

namespace kavro::fuzz::requests {

namespace {

// Gives LoadRequests the whole input as the request list file, then checks that the file is gone,
// that the lists are well formed and that each request is as new and free of delimiters as reading
// alone should leave it.
constexpr std::string_view kDelims = " \t\r\n";

}  // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size) {
    Drive drive("requests");
    drive.Write("FILES.REQ", AsText(data, size));

    TestConfig run;
    run->reqListPath = "C:\\FILES.REQ";
    if (LoadRequests(run.get()) != 1) Fail("the request list did not load");
    if (drive.Read("FILES.REQ")) Fail("the request list was not deleted");

    CheckLists(run);
    for (const ReqInfo* req : run.Requests()) {
        if (req->status != NoFiles || req->matches != 0) Fail("a new request is not fresh");
        // CheckLists has already ended the process on an empty name, so name[0] reads a real
        // character.
        if (req->name.find_first_of(kDelims) != std::string_view::npos || req->name[0] == ';') {
            Fail("a request name holds a delimiter or starts a comment");
        }
        if (req->password && (*req->password).find_first_of(kDelims) != std::string_view::npos) {
            Fail("a password holds a delimiter");
        }
    }
    return 0;
}

}  // namespace kavro::fuzz::requests
