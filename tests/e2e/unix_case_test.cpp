// A file base kept in lower case on a Unix disk answers exactly as the same
// base in upper case: the folder maps that find its names change no output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "bbs.h"
#include "harness.h"
#include "mailer.h"
#include "packet_file.h"
#include "request_list_writer.h"
#include "setup_fd_writer.h"

namespace kavro::testing {

using namespace formats;
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr std::int64_t kTime = 740000000;

// What a caller and the sysop see of a run, but for the packet's name and
// the moment of the run.
struct Answer {
    Lines listed;      // the response list without its packet line
    Lines log;         // the log's messages
    std::string text;  // the reply's text without its control lines
};

Answer RunAndRead(MailerSystem& sys, const std::string& requests) {
    fs::remove(sys.HostPath(sys.paths.responseList));
    fs::remove(sys.HostPath(sys.paths.log));
    const MailerResult r = sys.Run(requests);
    EXPECT_EQ(r.exitStatus, 0) << r.console;
    Answer a;
    std::string packetName;
    for (const std::string& line : r.ResponseLines()) {
        if (!line.empty() && line[0] == '-') {
            packetName = line.substr(1);
        } else {
            a.listed.push_back(line);
        }
    }
    a.log = r.LogMessages();
    Packet packet{};
    std::string error;
    EXPECT_TRUE(ReadPacketFile(sys.HostPath(sys.paths.workDir + "\\" + packetName), packet, error))
        << error;
    std::size_t pos = 0;
    const std::string& text = packet.message.text;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find('\r', pos), text.size());
        if (text[pos] != '\x01') a.text += text.substr(pos, end - pos) + "\n";
        pos = end + 1;
    }
    return a;
}

// Renames the folder and every entry below it to lower case, deepest first.
void LowerCaseTree(const std::string& folder) {
    std::vector<fs::path> entries = {folder};
    for (const auto& e : fs::recursive_directory_iterator(folder)) entries.push_back(e.path());
    std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
        return a.string().size() > b.string().size();
    });
    for (const fs::path& p : entries) {
        std::string name = p.filename().string();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        fs::rename(p, p.parent_path() / name);
    }
}

TEST(UnixCase, ALowerCaseBaseAnswersByteForByteAsAnUpperCaseOne) {
    MailerSystem sys;
    sys.SetBbs({
        {.dir = "C:\\MAX\\FILES\\MISC\\",
         .priv = 0,
         .files = {{"README.TXT", 300, kTime, "Read me"},
                   {"NODELIST.Z47", 90000, kTime, "The nodelist"},
                   {"FIDOPOL4.ZIP", 20000, kTime, "Policy"}}},
        {.dir = "C:\\MAX\\FILES\\UTIL\\",
         .priv = 0,
         .files = {{"PKZ204G.EXE", 2000, kTime, "Zip"},
                   {"ARJ.EXE", 3000, kTime, "Arj"},
                   {"README.TXT", 100, kTime, "Another"}},
         .barricadePath = "C:\\MAX\\FILES\\UTIL\\UTIL.BAR",
         .barricadeText = "GOLD NORMAL\r\n"},
    });
    sys.setup->fileLimit = 4;
    sys.config.describe = true;
    sys.config.barricade = true;
    sys.setup->aliasPath = "C:\\FD\\ALIAS.LST";
    sys.WriteFile(sys.setup->aliasPath,
                  AliasListText({{"FILES", "C:\\MAX\\FILES\\MISC\\README.TXT"},
                                 {"GONE", "C:\\MAX\\FILES\\MISC\\GONE.ZIP"}}));
    const std::string requests = RequestListText({{"FILES"},
                                                  {"*.TXT"},
                                                  {"NODELIST.*"},
                                                  {"PKZ*.EXE"},
                                                  {"GONE"},
                                                  {"NOPE.ZIP"},
                                                  {"*"},
                                                  {"ARJ.EXE", "gold", std::nullopt}});

    const Answer upper = RunAndRead(sys, requests);
    LowerCaseTree(sys.HostPath("C:\\MAX\\FILES"));
    ASSERT_TRUE(sys.dir().Exists("C/MAX/files/misc/nodelist.z47"));
    const Answer lower = RunAndRead(sys, requests);

    EXPECT_EQ(lower.listed, upper.listed);
    EXPECT_EQ(lower.log, upper.log);
    EXPECT_EQ(lower.text, upper.text);
    EXPECT_FALSE(upper.listed.empty());
    EXPECT_NE(upper.text.find("PKZ204G.EXE    Zip."), std::string::npos)
        << upper.text;  // catalogues read
}

}  // namespace
}  // namespace kavro::testing
