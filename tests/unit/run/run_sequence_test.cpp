#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/log.h"
#include "harness.h"
#include "run/run_sequence.h"

namespace kavro {
namespace {

// Where a run ends, and which of the front end's parts it called on the way.
struct SequenceCase {
    const char* name;
    bool begins;       // the front end's start succeeds
    bool callRead;     // its reading of the call gives the stages' parts
    bool setupPasses;  // the setup stage succeeds (the request list is then missing)
    bool hasLastStep;  // the front end has a step after the response
    std::vector<std::string> trace;
};

const SequenceCase kSequenceCases[] = {
    {"AFailedStartReadsNoCall", false, true, true, true, {"begin"}},
    {"AnUnreadCallRunsNoStage", true, false, true, true, {"begin", "readCall"}},
    {"AFailedSetupEndsTheStagesAndTheLastStepHearsIt",
     true,
     true,
     false,
     true,
     {"begin", "readCall", "setup", "afterResponse 0 ''"}},
    {"SecurityWaitsForTheRequestList",
     true,
     true,
     true,
     true,
     {"begin", "readCall", "setup", "afterResponse 0 ''"}},
    {"WithoutALastStepTheResponseDecides",
     true,
     true,
     false,
     false,
     {"begin", "readCall", "setup"}},
};

class RunSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(RunSequence, EndsWhereTheFirstPartFails) {
    const SequenceCase& c = GetParam();
    std::vector<std::string> trace;
    FrontEnd frontEnd;
    frontEnd.begin = [&] {
        trace.push_back("begin");
        return c.begins;
    };
    frontEnd.readCall = [&](Config*) -> std::optional<StageParts> {
        trace.push_back("readCall");
        if (!c.callRead) return std::nullopt;
        StageParts parts;
        parts.setup = [&](Config*) {
            trace.push_back("setup");
            return c.setupPasses;
        };
        parts.security = [&](Config*) {
            trace.push_back("security");
            return true;
        };
        if (c.hasLastStep) {
            parts.afterResponse = [&](bool written, const std::string& packet) {
                trace.push_back("afterResponse " + std::to_string(written) + " '" + packet + "'");
                return written;
            };
        }
        return parts;
    };

    ::testing::internal::CaptureStderr();
    const int status = RunFrontEnd(frontEnd);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(trace, c.trace);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunSequence, ::testing::ValuesIn(kSequenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A log the front end opened is closed when the run ends, also when the call
// could not be read or a stage failed: nothing later in the process reaches it.
TEST(RunSequence, ClosesTheLogItsFrontEndOpened) {
    for (const bool callRead : {false, true}) {
        testing::TempDir dir;
        const std::optional<std::string> logPath = dir.Path("run.log");
        FrontEnd frontEnd;
        frontEnd.readCall = [&](Config*) -> std::optional<StageParts> {
            StartLogging(logPath, "%s;\n", "TEST");
            if (!callRead) return std::nullopt;
            StageParts parts;
            parts.setup = [](Config*) { return false; };
            return parts;
        };
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(RunFrontEnd(frontEnd), 1);
        const std::string logged = dir.Read("run.log");
        LogErr("After the run.\n");
        ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(logged.empty()) << callRead;
        EXPECT_EQ(dir.Read("run.log"), logged) << callRead;
    }
}

}  // namespace
}  // namespace kavro
