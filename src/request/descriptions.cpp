// The descriptions of the files sent, read once the checks have decided
// which files those are: a run whose candidates are mostly refused (files
// missing, wrong passwords, limits) reads no description for them, and the
// catalogues are read only where a file is sent.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "request/area_catalogue.h"
#include "request/request.h"

namespace kavro {

namespace {

// A file sent from an area shows its description in the reply.
bool Described(const RspInfo& rsp) {
    return rsp.status == Okay && rsp.areaNum != kAliasArea;
}

// How many candidates to describe, from the one at the cursor on, belong to
// its area: they stand together in the list. Read without moving the cursor.
std::size_t DescribedOfArea(const RspList* list, std::uint16_t n) {
    std::size_t count = 0;
    FLeachFromCursor<RspInfo>(list, [&](const RspInfo* rsp) {
        if (rsp->areaNum != n) return true;
        if (Described(*rsp)) ++count;
        return false;
    });
    return count;
}

bool AreaBefore(const OpenedCatalogue& catalogue, std::uint16_t n) {
    return catalogue.area < n;
}

// The catalogue of area n as the area search found it; null when it would
// not open (the search warned then) or no note of it could be kept.
const OpenedCatalogue* CatalogueOf(const std::vector<OpenedCatalogue>& byArea, std::uint16_t n) {
    const auto at = std::lower_bound(byArea.begin(), byArea.end(), n, AreaBefore);
    return at != byArea.end() && at->area == n ? &*at : nullptr;
}

void Describe(Config& cfg) {
    std::stable_sort(
        cfg.catalogues.begin(), cfg.catalogues.end(),
        [](const OpenedCatalogue& a, const OpenedCatalogue& b) { return a.area < b.area; });
    AreaCatalogue catalogue{};
    std::optional<std::uint16_t> area;  // whose catalogue is open, if any
    FLwalk<RspInfo>(cfg.rspList, [&](RspInfo* rsp) {
        if (!Described(*rsp)) return false;
        if (area != rsp->areaNum) {
            area = rsp->areaNum;
            CloseCatalogue(catalogue);
            if (const OpenedCatalogue* opened = CatalogueOf(cfg.catalogues, rsp->areaNum)) {
                // A description read where it lies costs a buffer's worth of
                // each file; a file no larger than that for every file sent
                // is read whole.
                const std::size_t wholeLimit =
                    std::min(kCatalogueWholeLimit,
                             DescribedOfArea(cfg.rspList, rsp->areaNum) * kStreamBufferSize);
                OpenCatalogue(catalogue, opened->listPath, wholeLimit, cfg.files);
            }
        }
        rsp->desc = ReadDescription(catalogue, rsp->fileNum);
        return false;
    });
}

}  // namespace

bool LoadDescriptions(Config* cfg) {
    if (!cfg->describe || cfg->catalogues.empty()) return true;
    try {
        Describe(*cfg);
    } catch (const std::bad_alloc&) {
        // The descriptions not read by then stay absent, as any that cannot
        // be read: the reply says "Ok" for those files.
    }
    return true;
}

}  // namespace kavro
