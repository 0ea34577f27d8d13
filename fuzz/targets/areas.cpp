// The file area search and the descriptions read after it: candidates from
// an index (the input's first part), then the areas file, one area's
// catalogue pair FILES.DAT and FILES.DMP and a barricade file (the following
// parts; a missing part is a missing file).
// The seeds' areas name C:\FILES.BBS as their file list and C:\BAR.LST as
// their barricade file.
#include "support.h"
#include "targets.h"

namespace kavro::fuzz::areas {

int FuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> parts = SplitParts(AsText(data, size), 5);
    Drive drive("areas");
    drive.Write("MAXFILES.IDX", parts[0]);
    drive.WriteIf("AREA.DAT", PartAt(parts, 1));
    drive.WriteIf("FILES.DAT", PartAt(parts, 2));
    drive.WriteIf("FILES.DMP", PartAt(parts, 3));
    drive.WriteIf("BAR.LST", PartAt(parts, 4));

    TestConfig run;
    run.AddRequest("*");
    run.AddRequest("*", "secret");
    run->indexPath = "C:\\MAXFILES.IDX";
    run->areasPath = "C:\\AREA.DAT";
    run->describe = 1;
    run->barricade = 1;
    run->secure = 1;
    run->priv = 2;
    run->sysopName = "Remote Sysop";
    if (LoadIndex(run.get()) != 1) Fail("the index did not load");

    const int loaded = LoadAreas(run.get());
    if (loaded == 0 && !PartAt(parts, 1)) return 0;  // no areas file: nothing more to check
    if (loaded == 1 && !LoadDescriptions(run.get())) Fail("the descriptions ended the run");
    CheckLists(run);
    for (const RspInfo* rsp : run.Candidates()) {
        if (rsp->status != Okay && rsp->status != NoPrivilege && rsp->status != Missing) {
            Fail("the area search gave a status of a later stage");
        }
        if (loaded == 1 && rsp->status == Okay && rsp->path.size() > 79) {
            Fail("a full path longer than DOS takes");
        }
        if (rsp->status != Okay && rsp->desc) Fail("a refused candidate has a description");
    }
    return 0;
}

}  // namespace kavro::fuzz::areas
