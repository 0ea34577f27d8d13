// The alias name list, offered to a list of requests: the input's first part
// is the request list when it has two parts, else fixed patterns apply. The
// same text is read as the list of long names too.
#include "request/area_file_name.h"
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

    // The same text as the list of long names: every candidate is a file of
    // an area whose name cannot leave the area's folder.
    Drive drive("longnames");
    drive.Write("LONGNAME.LST", list);
    TestConfig run;
    AddRequests(drive, run, requests);
    run->longnamesPath = "C:\\LONGNAME.LST";
    if (LoadAliases(run.get()) != 1) Fail("the list of long names did not load");
    CheckLists(run);
    for (const RspInfo* rsp : run.Candidates()) {
        if (rsp->areaNum == kAliasArea || rsp->status != Okay ||
            LeavesArea(rsp->path.c_str(), rsp->path.size())) {
            Fail("a long name is no fresh file of an area");
        }
    }
    return 0;
}

}  // namespace kavro::fuzz::aliases
