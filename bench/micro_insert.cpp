// Micro-benchmark of ordered insertion into the candidate list: FLinsSortD
// under CmpRspInfoToRspInfo with area numbers in random order, as the index
// (sorted by name) hands them over. One iteration builds the whole list.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "flexlist/flexlist.h"
#include "request/request.h"

namespace kavro::bench {

namespace {

std::vector<RspInfo> RandomAreaRecords(std::size_t count) {
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<std::uint16_t> area(0, 199);
    std::vector<RspInfo> records(count);
    for (std::size_t i = 0; i < count; ++i) {
        records[i].areaNum = area(rng);
        records[i].fileNum = static_cast<std::uint16_t>(i);
    }
    return records;
}

long g_compares = 0;

int CountingCompare(const void* a, const void* b) {
    ++g_compares;
    return CmpRspInfoToRspInfo(a, b);
}

// Builds the list once with a counting compare, outside the timing.
double ComparesPerInsert(std::vector<RspInfo>& records) {
    FlexList list{};
    FLfixed(&list, sizeof(RspInfo*));
    FLsetCompare(&list, CountingCompare);
    g_compares = 0;
    for (RspInfo& r : records) {
        RspInfo* item = &r;
        FLinsSortD(&list, &item);
    }
    FLclear(&list);
    return static_cast<double>(g_compares) / static_cast<double>(records.size());
}

void BM_InsSortRandomAreas(benchmark::State& state) {
    std::vector<RspInfo> records = RandomAreaRecords(static_cast<std::size_t>(state.range(0)));
    const double compares = ComparesPerInsert(records);
    FlexList list{};
    FLfixed(&list, sizeof(RspInfo*));
    for (auto _ : state) {
        FLsetCompare(&list, CmpRspInfoToRspInfo);
        for (RspInfo& r : records) {
            RspInfo* item = &r;
            if (FLinsSortD(&list, &item) == nullptr) {
                state.SkipWithError("FLinsSortD failed");
                break;
            }
        }
        state.PauseTiming();
        FLclear(&list);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["compares/insert"] = compares;
}
BENCHMARK(BM_InsSortRandomAreas)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Arg(32000)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace kavro::bench
