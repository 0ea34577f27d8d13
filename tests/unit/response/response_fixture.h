// Test fixture of the response writer: a scratch directory as the current
// directory (where the packet goes), a fixed clock in UTC, a log, and a
// hand-built Config.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "harness.h"
#include "packet_file.h"
#include "platform/clock.h"
#include "response/report.h"
#include "response/response.h"
#include "test_config.h"

namespace kavro::testing {

using namespace formats;  // the fixture reads packets with the product's reader

// A candidate's table line into line, whose room is kept, as the report
// makes it.
inline void CandidateLine(const RspInfo& rsp, std::string& line) {
    const TableCells cells = CandidateCells(rsp);
    TableLine(line, cells.name, cells.result, cells.form);
}

// Wed 15 Dec 1993 14:30:05 UTC; its low 16 bits name KAVR1F6D.PKT.
inline constexpr std::int64_t k1993 = 0x2D0F1F6D;
// Mon 7 Mar 2005 08:09:10 UTC.
inline constexpr std::int64_t k2005 = 0x422C0C26;

inline std::int64_t fixedNow = k1993;
inline std::int64_t FixedClock() {
    return fixedNow;
}

// Decodes a packet file; a packet that does not decode fails the test.
inline Packet ReadPacket(const TempDir& where, const std::string& name) {
    Packet packet{};
    std::string error;
    EXPECT_TRUE(ReadPacketFile(where.Path(name), packet, error)) << name << ": " << error;
    return packet;
}

class ResponseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        oldCwd_ = here;
        ASSERT_EQ(chdir(dir.root().c_str()), 0);
        setenv("TZ", "UTC", 1);
        tzset();
        fixedNow = k1993;
        SetClockSource(&FixedClock);
        StartLogging(std::string("KAVRO.LOG"), "%s V%s;\n", "KAVRO", "1.00.0");
        cfg->rspListPath = "OUT.RSP";
        cfg->ourAddr = {2, 250, 10, 0};
        cfg->reqAddr = {1, 100, 200, 0};
    }

    void TearDown() override {
        EndLogging();
        SetClockSource(nullptr);
        if (!oldCwd_.empty()) {
            EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
        }
    }

    ReqInfo* Request(std::string_view name, std::uint8_t status) {
        ReqInfo* req = cfg.AddRequest(name);
        req->status = static_cast<ReqStatus>(status);
        return req;
    }

    RspInfo* Candidate(std::string_view path, ReqInfo* req, std::uint8_t status,
                       std::optional<std::string> desc = std::nullopt) {
        RspInfo* rsp = cfg.AddCandidate(path, req);
        rsp->status = static_cast<RspStatus>(status);
        rsp->desc = std::move(desc);
        return rsp;
    }

    // The reply packets in the directory.
    std::vector<std::string> Packets() const {
        std::vector<std::string> out;
        for (const std::string& name : dir.List()) {
            if (name.size() > 4 && name.substr(name.size() - 4) == ".PKT") out.push_back(name);
        }
        return out;
    }

    // The one packet of the run, decoded; empty without one.
    Packet OnePacket() const {
        const std::vector<std::string> names = Packets();
        EXPECT_EQ(names.size(), 1u);
        if (names.size() != 1) return {};
        return ReadPacket(dir, names[0]);
    }

    // The report: the message text behind the control lines.
    std::string Report() const {
        const std::string text = OnePacket().message.text;
        const std::size_t start = text.find("File ");
        return start == std::string::npos ? std::string() : text.substr(start);
    }

    // The log's message lines without their time stamps (the start line
    // left out).
    std::vector<std::string> LogMessages() {
        EndLogging();
        std::vector<std::string> out;
        for (const std::string& line : SplitCrLf(dir.Read("KAVRO.LOG"))) {
            if (line.rfind("  ", 0) == 0 && line.size() >= 12) out.push_back(line.substr(12));
        }
        return out;
    }

    TempDir dir;
    TestConfig cfg;

  private:
    std::string oldCwd_;
};

}  // namespace kavro::testing
