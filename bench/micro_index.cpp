// Micro-benchmarks of the index scan: LoadIndex over a generated index with
// the W1 (literal), W2 (wildcard) and W5 (usual wildcards) request lists,
// next to the bare reading of the same file, in one 4096-byte read at a time
// and in 16-byte records.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "bbs.h"
#include "file_base.h"
#include "formats/master_index.h"
#include "harness.h"
#include "platform/files.h"
#include "request/compiled_requests.h"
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
        slot->base = GenerateFileBase(
            slot->dir.Path("base"), files,
            {WorkloadKind::Literal, WorkloadKind::Wildcard, WorkloadKind::Usual}, 1);
    }
    // Every size lives in its own folder; the drive follows the one in use.
    setenv("KAVRO_DRIVE_C", (slot->base.root + "/C").c_str(), 1);
    return slot->base;
}

void ResetLists(Config* cfg) {
    ClearRspList(cfg->rspList);
    FLmkcur(cfg->reqList, 0);
    ReqInfo* req = nullptr;
    while (FLnextD(cfg->reqList, &req) != nullptr) {
        req->matches = 0;
        req->status = NoFiles;
    }
}

// range(0): indexed files; range(1): 0 for W1's names, 1 for W2's patterns,
// 2 for W5's.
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
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// The quick test over the records from records to end, one record at a
// time; how many pass it. Out of line, so that a profiler can tell it from
// the copy.
[[gnu::noinline]] std::size_t QuickTestBlock(const CompiledRequests& reqs,
                                             const unsigned char* records,
                                             const unsigned char* end) {
    std::size_t passed = 0;
    for (const unsigned char* r = records; r != end; r += formats::kIndexRecordBytes) {
        const bool may = reqs.LiteralsOnly() ? reqs.MayBeLiteral(r)
                                             : reqs.MayMatchPadded(r, formats::IndexNameLength(r));
        passed += may ? 1 : 0;
    }
    return passed;
}

// The same as the scan of the index takes it for wildcard requests: four
// records a step (NextPassing), by the given way.
[[gnu::noinline]] std::size_t QuickTestSteps(const CompiledRequests& reqs,
                                             CompiledRequests::Steps steps,
                                             const unsigned char* records,
                                             const unsigned char* end) {
    std::size_t passed = 0;
    for (auto passing = reqs.NextPassingBy(steps, records, end); passing.records != 0;
         passing = reqs.NextPassingBy(steps, passing.next, end)) {
        passed += static_cast<std::size_t>(std::popcount(passing.records));
    }
    return passed;
}

// The quick test of the scan alone, over the index's records in memory, as
// LoadIndex sees them: each block of 4096 records copied into one buffer
// first, as the reading does. range(2) 0 copies only: the floor; 1 tests
// record by record, 2 the way the list takes (AVX2's steps of four records
// where the machine and the list have them). The counter passed is the
// share of records that go on to the full match.
void BM_QuickTest(benchmark::State& state) {
    const auto files = static_cast<std::uint32_t>(state.range(0));
    const FileBase& base = BaseOf(files);
    const Workload& w = base.workloads[static_cast<std::size_t>(state.range(1))];
    const auto test = state.range(2);
    kavro::testing::TestConfig cfg;
    for (const std::string& r : w.requests) cfg.AddRequest(r);
    const CompiledRequests reqs(cfg->reqList);
    const CompiledRequests::Steps way = reqs.StepsTaken();
    std::ifstream in(base.indexHost, std::ios::binary);
    const std::vector<unsigned char> index{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    constexpr std::size_t kBlock = 4096 * formats::kIndexRecordBytes;
    std::vector<unsigned char> block(kBlock);
    std::size_t passed = 0;
    for (auto _ : state) {
        passed = 0;
        for (std::size_t at = 0; at < index.size(); at += kBlock) {
            const std::size_t size = std::min(kBlock, index.size() - at) /
                                     formats::kIndexRecordBytes * formats::kIndexRecordBytes;
            std::memcpy(block.data(), index.data() + at, size);
            benchmark::ClobberMemory();
            if (test == 1) passed += QuickTestBlock(reqs, block.data(), block.data() + size);
            if (test >= 2) passed += QuickTestSteps(reqs, way, block.data(), block.data() + size);
        }
        benchmark::DoNotOptimize(passed);
    }
    state.SetLabel(w.id);
    state.SetItemsProcessed(state.iterations() * files);
    state.counters["passed"] = static_cast<double>(passed) / files;
}
BENCHMARK(BM_QuickTest)
    ->Args({1000000, 0, 0})
    ->ArgsProduct({{1000000}, {0, 1, 2}, {1, 2}})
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
