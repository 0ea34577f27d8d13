// The BBS's master file index, offered to a list of requests: the input's
// first part is the request list when it has two parts, else fixed patterns
// apply.
#include "support.h"
#include "targets.h"

namespace kavro::fuzz::index {

int FuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> parts = SplitParts(AsText(data, size), 2);
    const std::optional<std::string_view> requests =
        parts.size() == 2 ? PartAt(parts, 0) : std::nullopt;
    const std::string_view index = parts.back();

    for (std::uint8_t matchLimit = 0; matchLimit <= 1; ++matchLimit) {
        Drive drive("index");
        drive.Write("MAXFILES.IDX", index);
        TestConfig run;
        AddRequests(drive, run, requests);
        run->matchLimit = matchLimit;
        run->indexPath = "C:\\MAXFILES.IDX";
        if (LoadIndex(run.get()) != 1) Fail("the index did not load");
        CheckLists(run);
        for (const RspInfo* rsp : run.Candidates()) {
            if (rsp->path.size() > 12 || rsp->status != Okay) {
                Fail("an index candidate is not a fresh bare name");
            }
        }
    }
    return 0;
}

}  // namespace kavro::fuzz::index
