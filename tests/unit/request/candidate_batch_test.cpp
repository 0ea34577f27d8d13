// LoadAliases and LoadIndex, which offer names through the compiled requests
// and a batch of candidates, against the stepwise offering: every name
// handed to AddCandidates as it is read. On random alias lists, indexes,
// request lists, match limits, node limits and candidates already in the
// list, both must leave the same candidates in the same order with the same
// fields, the same request statuses and counts, the same list headers (but
// for the cursors, see State), and return and log the same.
#include "request/candidate_batch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "add_candidates.h"
#include "base/log.h"
#include "base/text.h"
#include "harness.h"
#include "log_lines.h"
#include "platform/files.h"
#include "platform/le_bytes.h"
#include "request/request.h"
#include "test_config.h"

namespace kavro {
namespace {

using kavro::testing::LogCapture;
using kavro::testing::TempDir;
using kavro::testing::TestConfig;

// ---- The stepwise stages -----------------------------------------------------------

int StepwiseLoadAliases(Config* cfg) {
    File file = OpenFile(*cfg->aliasPath, "r", Share::DenyNone);
    if (!file) return -1;
    FLsetCompare(cfg->reqList, CmpReqInfoToStr);
    FLsetCompare(cfg->rspList, CmpRspInfoToRspInfo);
    char line[256];
    while (ReadTextLine(file.get(), line, sizeof line, TextMode::Dos)) {
        Tokens tokens(line, kTokenDelims);
        const auto name = tokens.Next();
        if (!name || name->front() == ';') continue;
        const auto path = tokens.Next();
        if (!path) continue;
        if (!AddCandidates(cfg, std::string(*name).c_str(), std::string(*path).c_str(), kAliasArea,
                           kAliasArea)) {
            LogErr("Error: Insufficient memory.\n");
            return 0;
        }
    }
    return 1;
}

// Whether any request's pattern matches the name; the list's cursor stays.
bool AnyRequestMatches(const Config* cfg, const char* name) {
    for (FlexNode* n = cfg->reqList->head; n != nullptr; n = n->next) {
        if (CmpReqInfoToStr(FLitemOf(n), name) == 0) return true;
    }
    return false;
}

int StepwiseLoadIndex(Config* cfg) {
    File index = OpenFile(*cfg->indexPath, "rb", Share::DenyNone);
    if (!index) return -1;
    FLsetCompare(cfg->reqList, CmpReqInfoToStr);
    FLsetCompare(cfg->rspList, CmpRspInfoToRspInfo);
    unsigned char record[16];
    bool damaged = false;
    while (ReadBytes(index.get(), record, sizeof record) == sizeof record) {
        char name[13] = {};
        std::memcpy(name, record, 12);
        const std::uint16_t areaNum = ReadLe16(record + 12);
        if (areaNum == kAliasArea) continue;  // no file
        // A name that would leave its area is no file either, and a matching
        // one is reported once.
        const std::string_view text(name);
        if (text.find_first_of("\\/:") != std::string_view::npos || text == "..") {
            if (AnyRequestMatches(cfg, name)) damaged = true;
            continue;
        }
        if (!AddCandidates(cfg, name, name, areaNum, ReadLe16(record + 14))) {
            LogErr("Error: Insufficient memory.\n");
            return 0;
        }
    }
    if (damaged) {
        LogErr("Warning: Skipped damaged record in index file:\n");
        LogErr("         %s.\n", cfg->indexPath->c_str());
    }
    return 1;
}

// ---- Random systems -------------------------------------------------------------------

constexpr char kAlphabet[] = {'A', 'B', '.', '*', '?'};
// Bytes behind a short name's NUL, some of them hard on a test for zero bytes.
constexpr char kGarbage[] = {'A', '\x01', '\x80', '\xFF', '\0'};

struct Trial {
    std::vector<std::string> requests;
    std::uint8_t matchLimit = 0;
    std::vector<std::uint16_t> earlierAreas;  // candidates already in the list
    int extraRoom = -1;                       // node limit above the count; -1: none
    std::uint16_t reqCursor = 0;
    std::uint16_t rspCursor = 0;
    std::vector<std::size_t> refused;  // requests the wildcard limit refused
};

class Generator {
  public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    std::string Text(int maxLen) {
        std::string s(static_cast<std::size_t>(Pick(0, maxLen)), ' ');
        for (char& c : s) c = kAlphabet[Pick(0, sizeof kAlphabet - 1)];
        return s;
    }

    std::uint16_t Area() {
        const int r = Pick(0, 20);
        return r == 0 ? kAliasArea : r == 1 ? 65534 : static_cast<std::uint16_t>(Pick(0, 6));
    }

    Trial MakeTrial() {
        Trial t;
        for (int i = Pick(0, 8); i > 0; --i) t.requests.push_back(Text(6));
        t.matchLimit = static_cast<std::uint8_t>(Pick(0, 2) == 0 ? 1 : 0);
        for (int i = Pick(0, 4); i > 0; --i) t.earlierAreas.push_back(Area());
        if (Pick(0, 3) == 0) t.extraRoom = Pick(0, 40);
        t.reqCursor = static_cast<std::uint16_t>(Pick(0, static_cast<int>(t.requests.size())));
        t.rspCursor = static_cast<std::uint16_t>(Pick(0, static_cast<int>(t.earlierAreas.size())));
        return t;
    }

    // Records with garbage behind a short name's NUL, names of all twelve
    // characters, sometimes a partial record at the end; long enough now
    // and then to span several blocks of the reading.
    std::string Index() {
        const int records = Pick(0, 9) == 0 ? Pick(4000, 9000) : Pick(0, 200);
        std::string bytes;
        for (int i = 0; i < records; ++i) {
            std::string name = Text(12);
            std::string record(16, '\0');
            for (std::size_t k = 0; k < 12; ++k) {
                record[k] = k < name.size()    ? name[k]
                            : k == name.size() ? '\0'
                                               : kGarbage[Pick(0, sizeof kGarbage - 1)];
            }
            const std::uint16_t area = Area();
            const auto file = static_cast<std::uint16_t>(Pick(0, 65535));
            record[12] = static_cast<char>(area & 0xFF);
            record[13] = static_cast<char>(area >> 8);
            record[14] = static_cast<char>(file & 0xFF);
            record[15] = static_cast<char>(file >> 8);
            bytes += record;
        }
        if (Pick(0, 3) == 0) bytes += std::string(static_cast<std::size_t>(Pick(1, 15)), 'A');
        return bytes;
    }

    // Lines with and without a path, comments, blank lines and names longer
    // than a line buffer.
    std::string Aliases() {
        std::string text;
        for (int i = Pick(0, 30); i > 0; --i) {
            switch (Pick(0, 9)) {
                case 0:
                    text += "; comment\r\n";
                    break;
                case 1:
                    text += "\r\n";
                    break;
                case 2:
                    text += Text(6) + "\r\n";
                    break;
                case 3:
                    text += std::string(static_cast<std::size_t>(Pick(250, 300)), 'A') +
                            " C:\\LONG.ZIP\r\n";
                    break;
                default:
                    text += "  " + Text(8) + "\tC:\\FILES\\" + std::to_string(i) + ".ZIP extra\r\n";
                    break;
            }
        }
        return text;
    }

    std::mt19937 rng_;
};

// ---- Running both ------------------------------------------------------------------

void Prepare(TestConfig& cfg, const Trial& t) {
    ReqInfo* first = nullptr;
    for (const std::string& r : t.requests) {
        ReqInfo* req = cfg.AddRequest(r);
        if (first == nullptr) first = req;
    }
    for (std::size_t i : t.refused) {
        ReqInfo* req = nullptr;
        std::memcpy(&req, FLmkcur(cfg->reqList, static_cast<std::uint16_t>(i + 1)), sizeof req);
        req->status = WildcardLimit;
    }
    cfg->matchLimit = t.matchLimit;
    for (std::uint16_t area : t.earlierAreas) cfg.AddCandidate("EARLIER", first, area, 1);
    if (t.extraRoom >= 0) {
        FLsetMaxNodes(cfg->rspList, static_cast<std::uint16_t>(cfg->rspList->count + t.extraRoom));
    }
    FLmkcur(cfg->reqList, t.reqCursor);
    FLmkcur(cfg->rspList, t.rspCursor);
    cfg->aliasPath = "C:\\ALIAS.LST";
    cfg->indexPath = "C:\\MAX\\FILES.IDX";
}

std::uint32_t PositionOf(const Config* cfg, const ReqInfo* req) {
    std::uint32_t position = 1;
    for (FlexNode* n = cfg->reqList->head; n != nullptr; n = n->next, ++position) {
        ReqInfo* r = nullptr;
        std::memcpy(&r, FLitemOf(n), sizeof r);
        if (r == req) return position;
    }
    return 0;
}

// Everything the stage leaves behind that a later stage can see, as text.
// The lists' cursors are not part of it: every later stage sets a list's
// cursor before it reads it (LoadAreas, CheckLimits and WriteResponse with
// FLmkcur, CheckSecurity's search from the head of a list whose compare
// function it has just set, LoadIndex's insertions by their own search), so
// the batch no longer puts them where the item-by-item offering leaves them.
std::string State(const Config* cfg) {
    std::string s;
    auto header = [&s](const char* what, const FlexList* l) {
        s += std::string(what) + " count " + std::to_string(l->count) + " sorted " +
             std::to_string(l->sorted) + " max " + std::to_string(l->maxNodes) + "\n";
    };
    header("requests", cfg->reqList);
    header("candidates", cfg->rspList);
    for (FlexNode* n = cfg->reqList->head; n != nullptr; n = n->next) {
        ReqInfo* r = nullptr;
        std::memcpy(&r, FLitemOf(n), sizeof r);
        s += r->name + " status " + std::to_string(r->status) + " matches " +
             std::to_string(r->matches) + "\n";
    }
    for (FlexNode* n = cfg->rspList->head; n != nullptr; n = n->next) {
        RspInfo* r = nullptr;
        std::memcpy(&r, FLitemOf(n), sizeof r);
        s += r->path + " req " + std::to_string(PositionOf(cfg, r->req)) + " area " +
             std::to_string(r->areaNum) + " file " + std::to_string(r->fileNum) + " status " +
             std::to_string(r->status) + (r->desc ? " desc" : "") + "\n";
    }
    return s;
}

// The results and states after the alias list and after the index, and
// the messages of both stages.
struct Outcome {
    int aliasesResult;
    std::string afterAliases;
    int indexResult;
    std::string afterIndex;
    std::vector<std::string> log;
};

Outcome RunStages(int (*loadAliases)(Config*), int (*loadIndex)(Config*), Config* cfg) {
    LogCapture capture;
    Outcome out{};
    out.aliasesResult = loadAliases(cfg);
    out.afterAliases = State(cfg);
    out.indexResult = loadIndex(cfg);
    out.afterIndex = State(cfg);
    out.log = capture.Finish();
    return out;
}

TEST(CandidateBatch, StagesMatchTheStepwiseOffering) {
    TempDir dir;
    setenv("KAVRO_DRIVE_C", dir.root().c_str(), 1);
    Generator gen(3);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        const Trial trial = gen.MakeTrial();
        dir.Write("ALIAS.LST", gen.Aliases());
        dir.Write("MAX/FILES.IDX", gen.Index());

        TestConfig fast;
        TestConfig ref;
        Prepare(fast, trial);
        Prepare(ref, trial);
        ASSERT_EQ(State(fast.get()), State(ref.get()));

        const Outcome got = RunStages(LoadAliases, LoadIndex, fast.get());
        const Outcome want = RunStages(StepwiseLoadAliases, StepwiseLoadIndex, ref.get());
        ASSERT_EQ(got.aliasesResult, want.aliasesResult);
        ASSERT_EQ(got.afterAliases, want.afterAliases);
        ASSERT_EQ(got.indexResult, want.indexResult);
        ASSERT_EQ(got.afterIndex, want.afterIndex);
        ASSERT_EQ(got.log, want.log);
    }
    unsetenv("KAVRO_DRIVE_C");
}

// Lists of many copies of a few patterns, as a hostile caller sends them,
// with refused requests among them: the copies are matched once and share
// the result, and a group that the match limit stopped is matched no more;
// neither may change what the stepwise offering leaves.
TEST(CandidateBatch, ManyCopiesMatchTheStepwiseOffering) {
    TempDir dir;
    setenv("KAVRO_DRIVE_C", dir.root().c_str(), 1);
    Generator gen(5);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        Trial trial = gen.MakeTrial();
        std::vector<std::string> few = {"*.*.*", "*", "A*", "*B*"};
        for (const std::string& r : trial.requests) few.push_back(r);
        trial.requests.clear();
        for (int i = gen.Pick(0, round % 10 == 0 ? 300 : 40); i > 0; --i) {
            trial.requests.push_back(
                few[static_cast<std::size_t>(gen.Pick(0, static_cast<int>(few.size()) - 1))]);
            if (gen.Pick(0, 9) == 0) trial.refused.push_back(trial.requests.size() - 1);
        }
        trial.reqCursor =
            static_cast<std::uint16_t>(gen.Pick(0, static_cast<int>(trial.requests.size())));
        dir.Write("ALIAS.LST", gen.Aliases());
        // Short enough for the stepwise offering of many copies of "*".
        dir.Write("MAX/FILES.IDX", gen.Index().substr(0, 16 * 150 + 7));

        TestConfig fast;
        TestConfig ref;
        Prepare(fast, trial);
        Prepare(ref, trial);
        ASSERT_EQ(State(fast.get()), State(ref.get()));

        const Outcome got = RunStages(LoadAliases, LoadIndex, fast.get());
        const Outcome want = RunStages(StepwiseLoadAliases, StepwiseLoadIndex, ref.get());
        ASSERT_EQ(got.aliasesResult, want.aliasesResult);
        ASSERT_EQ(got.afterAliases, want.afterAliases);
        ASSERT_EQ(got.indexResult, want.indexResult);
        ASSERT_EQ(got.afterIndex, want.afterIndex);
        ASSERT_EQ(got.log, want.log);
    }
    unsetenv("KAVRO_DRIVE_C");
}

}  // namespace
}  // namespace kavro
