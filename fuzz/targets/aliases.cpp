// The alias name list, offered to a list of requests: the input's first part
// is the request list when it has two parts, else fixed patterns apply.
#include "support.h"
#include "targets.h"

namespace kavro::fuzz::aliases {

int FuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> parts = SplitParts(AsText(data, size), 2);
    const std::optional<std::string_view> requests =
        parts.size() == 2 ? PartAt(parts, 0) : std::nullopt;
    const std::string_view list = parts.back();

    for (std::uint8_t matchLimit = 0; matchLimit <= 1; ++matchLimit) {
        Drive drive("aliases");
        drive.Write("ALIASES.LST", list);
        TestConfig run;
        AddRequests(drive, run, requests);
        run->matchLimit = matchLimit;
        run->aliasPath = "C:\\ALIASES.LST";
        if (LoadAliases(run.get()) != 1) Fail("the alias list did not load");
        CheckLists(run);
        for (const RspInfo* rsp : run.Candidates()) {
            if (rsp->areaNum != kAliasArea || rsp->fileNum != kAliasArea || rsp->status != Okay) {
                Fail("an alias candidate is not fresh");
            }
        }
    }
    return 0;
}

}  // namespace kavro::fuzz::aliases
