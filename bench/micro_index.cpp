// Micro-benchmarks of the index scan: LoadIndex over a generated index with
// the W1 (literal) and W2 (wildcard) request lists, next to the bare reading
// of the same file, in one 4096-byte read at a time and in 16-byte records.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "bbs.h"
#include "file_base.h"
#include "harness.h"
#include "platform/files.h"
#include "request/request.h"
#include "test_config.h"

namespace kavro::bench {

namespace {

struct GeneratedIndex {
    kavro::testing::TempDir dir;
    FileBase base;
};

// One generated system per size, made on first use and kept for the run.
const FileBase& BaseOf(std::uint32_t files) {
    static std::map<std::uint32_t, std::unique_ptr<GeneratedIndex>> bases;
    auto& slot = bases[files];
    if (!slot) {
        slot = std::make_unique<GeneratedIndex>();
        slot->base = GenerateFileBase(slot->dir.Path("base"), files,
                                      {WorkloadKind::Literal, WorkloadKind::Wildcard}, 1);
    }
    // Every size lives in its own folder; the drive follows the one in use.
    setenv("KAVRO_DRIVE_C", (slot->base.root + "/C").c_str(), 1);
    return slot->base;
}

void ResetLists(Config* cfg) {
    RspInfo* rsp = nullptr;
    while (FLpopD(cfg->rspList, &rsp)) DestroyRspInfo(rsp);
    FLmkcur(cfg->reqList, 0);
    ReqInfo* req = nullptr;
    while (FLnextD(cfg->reqList, &req) != nullptr) {
        req->matches = 0;
        req->status = NoFiles;
    }
}

// range(0): indexed files; range(1): 0 for W1's names, 1 for W2's patterns.
void BM_LoadIndex(benchmark::State& state) {
    const auto files = static_cast<std::uint32_t>(state.range(0));
    const FileBase& base = BaseOf(files);
    const Workload& w = base.workloads[static_cast<std::size_t>(state.range(1))];
    kavro::testing::TestConfig cfg;
    for (const std::string& r : w.requests) cfg.AddRequest(r);
    cfg->indexPath = std::string(kavro::testing::kBbsIndexPath);
    for (auto _ : state) {
        if (LoadIndex(cfg.get()) == 0) {
            state.SkipWithError("LoadIndex failed");
            break;
        }
        state.PauseTiming();
        ResetLists(cfg.get());
        state.ResumeTiming();
    }
    state.SetLabel(w.id);
    state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_LoadIndex)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The file read through the program's stream, 4096 bytes a call: what the
// scan costs without records or matching.
void BM_ReadIndexBlocks(benchmark::State& state) {
    const auto files = static_cast<std::uint32_t>(state.range(0));
    BaseOf(files);
    for (auto _ : state) {
        File f = OpenFile(kavro::testing::kBbsIndexPath, "rb", Share::DenyNone);
        char block[4096];
        std::size_t total = 0;
        while (std::size_t n = ReadBytes(f.get(), block, sizeof block)) total += n;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_ReadIndexBlocks)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same file one 16-byte record a call, as the scan reads it.
void BM_ReadIndexRecords(benchmark::State& state) {
    const auto files = static_cast<std::uint32_t>(state.range(0));
    BaseOf(files);
    for (auto _ : state) {
        File f = OpenFile(kavro::testing::kBbsIndexPath, "rb", Share::DenyNone);
        unsigned char record[16];
        std::size_t count = 0;
        while (ReadBytes(f.get(), record, sizeof record) == sizeof record) ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_ReadIndexRecords)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace kavro::bench
