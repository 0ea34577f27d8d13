// Per-node rules and daily quotas, through kavro-srif as binkd runs it: a
// rule raises a level only where the mailer checked the address, tightens
// limits everywhere, and the day's quota holds across calls, also calls at
// the same time, and is never counted for a call that sent nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "bbs.h"
#include "harness.h"
#include "packet_file.h"
#include "srif_writer.h"

namespace kavro::testing {

namespace {

using Lines = std::vector<std::string>;
using formats::Packet;
using formats::ReadPacketFile;

constexpr std::int64_t kFileTime = 740000000;

struct Caller {
    std::string address = "2:5020/1";
    bool protectedSession = false;
};

struct CallResult {
    ProcessResult process;
    Lines sent;          // bare names of the files in the response list
    std::string report;  // the reply's text
};

class QuotaSystem {
  public:
    QuotaSystem() {
        std::vector<BbsFile> files;
        for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP", "E.ZIP", "F.ZIP"}) {
            files.push_back({name, 2048, kFileTime, std::string("File ") + name});
        }
        bbs_ = BuildBbs(dir_, {
                                  {.dir = "C:\\PUB\\", .priv = 2, .files = files},
                                  {.dir = "C:\\HUB\\",
                                   .priv = 3,  // WORTHY
                                   .files = {{"HUB.ZIP", 100, kFileTime, "For hubs"}}},
                              });
        config = {
            "index " + bbs_.indexPath,
            "areas " + bbs_.areasPath,
            "log " + dir_.Path("etc/kavro.log"),
            "priv NORMAL",
            "secpriv NORMAL",
            "address 2:250/10",
            "node 2:5020/1 priv WORTHY dayfiles 3",
            "node 2:5020/* filelimit 2",
            "node unprotected dayfiles 4",
            "quota " + dir_.Path("state/quota"),
        };
        dir_.MakeDir("state");
        dir_.MakeDir("work");
    }

    void WriteConfig() const {
        std::string cfg;
        for (const std::string& line : config) cfg += line + "\n";
        dir_.Write("etc/kavro.cfg", cfg);
    }

    CallResult Call(const Caller& caller, const Lines& requests, int n = 0) const {
        WriteConfig();
        return CallAsConfigured(caller, requests, n);
    }

    // n numbers the call's own folder, so calls may run at once.
    CallResult CallAsConfigured(const Caller& caller, const Lines& requests, int n) const {
        const std::string tag = "call" + std::to_string(n);
        std::string req;
        for (const std::string& line : requests) req += line + "\r\n";
        dir_.Write(tag + "/in.req", req);
        dir_.Write(tag + "/call.srf",
                   srif::SrifText({.sysop = "Sam Caller",
                                   .akas = {caller.address + "@fidonet"},
                                   .baud = 115200,
                                   .minutes = -1,
                                   .requestList = dir_.Path(tag + "/in.req"),
                                   .responseList = dir_.Path(tag + "/out.rsp"),
                                   .protectedSession = caller.protectedSession}));
        CallResult result;
        result.process =
            RunKavroSrifProcess({"-C", dir_.Path("etc/kavro.cfg"), dir_.Path(tag + "/call.srf")},
                                dir_.Path("work"), bbs_.env);
        for (const std::string& line : SplitLf(dir_.Read(tag + "/out.rsp"))) {
            if (line.empty()) continue;
            const std::string name = line.substr(line.find_last_of('/') + 1);
            if (line[0] == '+') {
                result.sent.push_back(name);
            } else if (line[0] == '-') {
                Packet packet;
                std::string error;
                if (ReadPacketFile(line.substr(1), packet, error)) {
                    result.report = packet.message.text;
                }
            }
        }
        std::sort(result.sent.begin(), result.sent.end());
        return result;
    }

    std::string Log() const { return dir_.Read("etc/kavro.log"); }
    std::string Quota() const { return dir_.Read("state/quota"); }
    const TempDir& dir() const { return dir_; }
    const BbsPaths& bbs() const { return bbs_; }

    Lines config;

  private:
    TempDir dir_;
    BbsPaths bbs_;
};

TEST(NodeRules, ALevelIsRaisedOnlyWhereTheMailerCheckedTheAddress) {
    QuotaSystem sys;
    const CallResult hub = sys.Call({"2:5020/1", true}, {"HUB.ZIP"});
    ASSERT_EQ(hub.process.exitStatus, 0) << hub.process.stderrText;
    EXPECT_EQ(hub.sent, Lines{"HUB.ZIP"});

    // The same address claimed without the session password.
    const CallResult claim = sys.Call({"2:5020/1", false}, {"HUB.ZIP"}, 1);
    ASSERT_EQ(claim.process.exitStatus, 0) << claim.process.stderrText;
    EXPECT_TRUE(claim.sent.empty());
    EXPECT_NE(claim.report.find("[ Insufficient security ]"), std::string::npos) << claim.report;
    EXPECT_NE(sys.Log().find("Node rule: node 2:5020/1 priv WORTHY dayfiles 3"), std::string::npos);
}

TEST(NodeRules, ANetIsHeldToSmallerLimitsTheNarrowestRuleDeciding) {
    QuotaSystem sys;
    const CallResult net = sys.Call({"2:5020/7", false}, {"A.ZIP", "B.ZIP", "C.ZIP"});
    ASSERT_EQ(net.process.exitStatus, 0) << net.process.stderrText;
    EXPECT_EQ(net.sent, (Lines{"A.ZIP", "B.ZIP"}));
    EXPECT_NE(net.report.find("[ File limit exceeded ]"), std::string::npos);
    // 2:5020/1's own rule is the narrower one: no file limit there.
    const CallResult node = sys.Call({"2:5020/1", true}, {"A.ZIP", "B.ZIP", "C.ZIP"}, 1);
    EXPECT_EQ(node.sent, (Lines{"A.ZIP", "B.ZIP", "C.ZIP"}));
}

TEST(NodeRules, TheDailyQuotaHoldsAcrossCallsPerAddressAndSessionKind) {
    QuotaSystem sys;
    EXPECT_EQ(sys.Call({"2:5020/1", true}, {"A.ZIP", "B.ZIP"}).sent, (Lines{"A.ZIP", "B.ZIP"}));
    const CallResult second = sys.Call({"2:5020/1", true}, {"C.ZIP", "D.ZIP"}, 1);
    ASSERT_EQ(second.process.exitStatus, 0) << second.process.stderrText;
    EXPECT_EQ(second.sent, Lines{"C.ZIP"});
    EXPECT_NE(second.report.find("D.ZIP          [ Daily quota exceeded ]"), std::string::npos)
        << second.report;
    EXPECT_NE(sys.Log().find(sys.dir().Path("C/PUB/D.ZIP") + " - Daily quota."), std::string::npos)
        << sys.Log();

    // A caller claiming the address without its password has a count of its
    // own: the real node's quota is not its to use up, nor is its own.
    EXPECT_EQ(sys.Call({"2:5020/1", false}, {"E.ZIP"}, 2).sent, Lines{"E.ZIP"});
    const std::string quota = sys.Quota();
    EXPECT_NE(quota.find(" P 2:5020/1.0 3 6\n"), std::string::npos) << quota;
    EXPECT_NE(quota.find(" U 2:5020/1.0 1 2\n"), std::string::npos) << quota;
    EXPECT_NE(quota.find(" U * 1 2\n"), std::string::npos) << quota;
}

TEST(NodeRules, UnprotectedSessionsShareOnePoolWhateverAddressTheyClaim) {
    QuotaSystem sys;
    EXPECT_EQ(sys.Call({"3:1/1", false}, {"A.ZIP", "B.ZIP", "C.ZIP"}).sent.size(), 3u);
    const CallResult other = sys.Call({"1:2/3", false}, {"D.ZIP", "E.ZIP"}, 1);
    EXPECT_EQ(other.sent, Lines{"D.ZIP"});
    EXPECT_NE(other.report.find("[ Daily quota exceeded ]"), std::string::npos);
    // A protected session is outside the pool.
    EXPECT_EQ(sys.Call({"3:1/1", true}, {"E.ZIP", "F.ZIP"}, 2).sent.size(), 2u);
}

TEST(NodeRules, CallsAtTheSameTimeNeverLoseOrDoubleCountOneAnother) {
    QuotaSystem sys;
    constexpr int kCalls = 8;
    std::vector<CallResult> results(kCalls);
    std::vector<std::thread> calls;
    sys.WriteConfig();
    // Each caller asks for one file; the pool has room for four.
    for (int i = 0; i < kCalls; ++i) {
        calls.emplace_back([&sys, &results, i] {
            results[i] =
                sys.CallAsConfigured({"3:1/" + std::to_string(i + 1), false}, {"A.ZIP"}, i);
        });
    }
    for (std::thread& call : calls) call.join();
    int sent = 0;
    for (const CallResult& r : results) {
        EXPECT_EQ(r.process.exitStatus, 0) << r.process.stderrText;
        sent += static_cast<int>(r.sent.size());
    }
    EXPECT_EQ(sent, 4);
    EXPECT_NE(sys.Quota().find(" U * 4 8\n"), std::string::npos) << sys.Quota();
}

TEST(NodeRules, ACallThatSendsNothingIsNotCountedAndABrokenQuotaSendsNothing) {
    QuotaSystem sys;
    // The response list cannot be written (a folder stands where its
    // scratch copy goes), after the limits admitted the file: nothing went
    // out, so the count is taken back.
    sys.dir().MakeDir("call0/out.rsp.tmp/in-the-way");
    const CallResult failed = sys.Call({"3:1/1", false}, {"A.ZIP"});
    EXPECT_EQ(failed.process.exitStatus, 1);
    EXPECT_NE(failed.process.stderrText.find("Unable to open/create response list file"),
              std::string::npos)
        << failed.process.stderrText;
    EXPECT_EQ(sys.Quota().find(" U * "), std::string::npos) << sys.Quota();

    // The counts cannot be read: the quota guards files, so none is sent.
    sys.dir().Write("state/quota", "2027-01-05 U * many 1\n");
    const CallResult broken = sys.Call({"3:1/1", false}, {"A.ZIP"}, 1);
    EXPECT_EQ(broken.process.exitStatus, 1);
    EXPECT_TRUE(broken.sent.empty());
    EXPECT_NE(sys.Log().find("Error: Unable to read the daily quota file:"), std::string::npos);

    // A quota without its file, or a rule that does not read: no call is
    // answered rather than one answered without its rule.
    for (const std::string& line : {std::string("quota"), std::string("node 2:* priv WORTHYY")}) {
        QuotaSystem other;
        if (line == "quota") {
            other.config.pop_back();
        } else {
            other.config.push_back(line);
        }
        const CallResult run = other.Call({"3:1/1", false}, {"A.ZIP"});
        EXPECT_EQ(run.process.exitStatus, 1) << line;
        EXPECT_TRUE(run.sent.empty()) << line;
    }
}

TEST(NodeRules, TheTestModeReadsTheQuotaButNeverCountsIt) {
    QuotaSystem sys;
    ASSERT_EQ(sys.Call({"3:1/1", false}, {"A.ZIP", "B.ZIP", "C.ZIP"}).sent.size(), 3u);
    const std::string before = sys.Quota();
    const ProcessResult test = RunKavroSrifProcess(
        {"--test", "-C", sys.dir().Path("etc/kavro.cfg"), "-A", "1:2/3", "D.ZIP", "E.ZIP"},
        sys.dir().Path("work"), sys.bbs().env);
    ASSERT_EQ(test.exitStatus, 0) << test.stderrText;
    EXPECT_NE(test.stdoutText.find("D.ZIP        sent"), std::string::npos) << test.stdoutText;
    EXPECT_NE(test.stdoutText.find("E.ZIP        quota"), std::string::npos) << test.stdoutText;
    EXPECT_EQ(sys.Quota(), before);
}

}  // namespace

}  // namespace kavro::testing
