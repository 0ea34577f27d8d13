// What kavro admits for sending, run as the mailer runs it: each file once
// per call however many requests name it, and never a file it cannot read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bbs.h"
#include "config_file_writer.h"
#include "harness.h"
#include "mailer.h"
#include "request_fd_writer.h"
#include "request_list_writer.h"
#include "setup_fd_writer.h"

namespace kavro::testing {

using namespace formats;
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kFileDir = "C:\\MAX\\FILES\\";

// Two areas of one folder (a sysop's slip the index then carries twice),
// with three files of 2 KiB.
struct AdmissionSystem {
    AdmissionSystem() {
        sys.SetBbs({{.dir = kFileDir,
                     .files = {{"README.TXT", 2048, 740000000, "Read me"},
                               {"A.TXT", 2048, 740000000, "A"},
                               {"B.TXT", 2048, 740000000, "B"}}},
                    {.dir = kFileDir, .files = {{"README.TXT", 2048, 740000000, "Again"}}}});
        sys.WriteFile(sys.paths.setup, SetupFdBytes(*sys.setup));
    }

    // The "+" lines of the response list.
    Lines Sent(const MailerResult& r) const {
        Lines sent;
        for (const std::string& line : r.ResponseLines()) {
            if (!line.empty() && line[0] == '+') sent.push_back(line);
        }
        return sent;
    }

    MailerSystem sys;
};

TEST(Admission, AFileIsListedOncePerCallAndCountedOnce) {
    struct Case {
        const char* name;
        std::uint8_t fileLimit;
        Lines requests;
        Lines sent;
        Lines log;  // the result lines, as today
    };
    const std::string readme = std::string(kFileDir) + "README.TXT";
    const std::string a = std::string(kFileDir) + "A.TXT";
    const std::string b = std::string(kFileDir) + "B.TXT";
    const std::vector<Case> cases = {
        // Two copies and a wildcard, and the index's second area of the same
        // folder: four candidates, one file.
        {"copies and a wildcard",
         0,
         {"README.TXT", "README.TXT", "READ*"},
         {"+" + readme},
         {readme + " - Okay.", readme + " - Okay.", readme + " - Okay.", readme + " - Okay.",
          readme + " - Okay.", readme + " - Okay."}},
        // The second A.TXT costs nothing: B.TXT still fits the two files.
        {"file limit 2",
         2,
         {"A.TXT", "A.TXT", "B.TXT"},
         {"+" + a, "+" + b},
         {a + " - Okay.", a + " - Okay.", b + " - Okay."}},
    };
    for (const Case& c : cases) {
        AdmissionSystem s;
        s.sys.setup->fileLimit = c.fileLimit;
        s.sys.WriteFile(s.sys.paths.setup, SetupFdBytes(*s.sys.setup));
        std::vector<RequestEntry> requests;
        for (const std::string& r : c.requests) requests.push_back({r, std::nullopt, std::nullopt});
        const MailerResult r = s.sys.Run(RequestListText(requests));
        ASSERT_EQ(r.exitStatus, 0) << c.name << "\n" << r.console;
        EXPECT_EQ(s.Sent(r), c.sent) << c.name << "\n" << r.responseList;
        Lines results;
        for (const std::string& m : r.LogMessages()) {
            if (m.rfind(kFileDir, 0) == 0) results.push_back(m);
        }
        EXPECT_EQ(results, c.log) << c.name << "\n" << r.log;
    }
}

// A file refused for one request (its password not given) is still sent
// for another that gives it.
TEST(Admission, AFileRefusedForOneRequestIsAdmittedForAnother) {
    AdmissionSystem s;
    s.sys.WriteFile(s.sys.paths.security, RequestFdFile({{"A.TXT", "SESAME", 1}}));
    const MailerResult r = s.sys.Run(RequestListText(
        {{"A.TXT", std::nullopt, std::nullopt}, {"A.TXT", "sesame", std::nullopt}}));
    ASSERT_EQ(r.exitStatus, 0) << r.console;
    EXPECT_EQ(s.Sent(r), (Lines{"+" + std::string(kFileDir) + "A.TXT"}));
    EXPECT_NE(r.log.find("A.TXT - Password."), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("A.TXT - Okay."), std::string::npos) << r.log;
}

// A file the program cannot open for reading would be promised to the
// mailer, which then fails on it: it is Missing. Root reads every file, so
// the run is started without the capabilities that let it.
TEST(Admission, AFileThatCannotBeReadIsMissing) {
    AdmissionSystem s;
    ASSERT_EQ(chmod(s.sys.HostPath(std::string(kFileDir) + "A.TXT").c_str(), 0), 0);
    s.sys.WriteFile(s.sys.paths.config, ConfigFileText(s.sys.config));
    s.sys.dir().MakeDir(DriveCRel(s.sys.paths.workDir));
    s.sys.WriteFile(s.sys.paths.requestList,
                    RequestListText({{"A.TXT", std::nullopt, std::nullopt},
                                     {"B.TXT", std::nullopt, std::nullopt}}));
    Lines args;
    if (geteuid() == 0) {
        args = {"--bounding-set=-dac_override,-dac_read_search", KavroBinary()};
    } else {
        args = {"--", KavroBinary()};
    }
    const Lines mailer = s.sys.Arguments();
    args.insert(args.end(), mailer.begin(), mailer.end());
    const ProcessResult r = RunProcess("/usr/bin/setpriv", args,
                                       s.sys.HostPath(s.sys.paths.workDir), s.sys.Environment());
    ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
    const Lines response = SplitCrLf(s.sys.ReadFile(s.sys.paths.responseList));
    ASSERT_EQ(response.size(), 2u);
    EXPECT_EQ(response[0], "+" + std::string(kFileDir) + "B.TXT");
    const std::string log = s.sys.ReadFile(s.sys.paths.log);
    EXPECT_NE(log.find("A.TXT - Missing."), std::string::npos) << log;
}

}  // namespace
}  // namespace kavro::testing
