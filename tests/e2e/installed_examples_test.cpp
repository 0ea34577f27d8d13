// The examples the package installs, used as a sysop would use them: the
// configuration for plain folders, its alias list and its passwords file,
// moved below a scratch root, then kavro-index builds the base and
// kavro-srif answers a protected caller from it. An example with a keyword
// the programs do not know, or paths that do not fit together, fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "srif_writer.h"

namespace kavro::testing {
namespace {

using Lines = std::vector<std::string>;

std::string Example(const std::string& name) {
    std::ifstream in(std::string(KAVRO_SOURCE_DIR) + "/docs/examples/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every absolute path of the examples, moved below root.
std::string Rooted(const std::string& text, const std::string& root) {
    static const std::regex absolute(R"((^|\s)/(srv|etc|var)/)");
    return std::regex_replace(text, absolute, "$1" + root + "/$2/");
}

TEST(InstalledExamplesTest, IndexAndSrifServeACallerFromThem) {
    TempDir dir;
    const std::string root = dir.root();
    for (const char* folder : {"var/lib/kavro/catalogues", "var/log/kavro", "var/spool/kavro",
                               "srv/fido/files/public", "srv/fido/files/members", "in", "out"}) {
        dir.MakeDir(folder);
    }
    dir.Write("etc/kavro/kavro.cfg", Rooted(Example("kavro.cfg"), root));
    dir.Write("etc/kavro/alias.lst", Rooted(Example("alias.lst"), root));
    dir.Write("etc/kavro/passwords", Example("passwords"));
    dir.Write("etc/kavro/members.bar", "SECRET EXTRA\n");
    dir.Write("srv/fido/files/nodelist/NODELIST.Z50", "the nodelist");
    dir.Write("srv/fido/files/public/policy4.txt", "the policy");
    dir.Write("srv/fido/files/public/FILES.BBS", "policy4.txt  FidoNet policy, version 4\n");
    dir.Write("srv/fido/files/members/MEMBERS.ZIP", "for members");
    const std::string cfg = dir.Path("etc/kavro/kavro.cfg");

    const ProcessResult index =
        RunProcess(ProgramPath("KAVRO_INDEX_PROGRAM", KAVRO_INDEX_BINARY), {"-C", cfg}, root, {});
    ASSERT_EQ(index.exitStatus, 0) << index.stderrText;

    dir.Write("in/request.req", "NODELIST\r\nPOLICY4.TXT\r\nMEMBERS.ZIP !secret\r\n");
    dir.Write("out/call.srf", srif::SrifText({.sysop = "Ann Requester",
                                              .akas = {"2:5020/1@fidonet"},
                                              .baud = 115200,
                                              .minutes = -1,
                                              .requestList = dir.Path("in/request.req"),
                                              .responseList = dir.Path("out/call.rsp"),
                                              .protectedSession = true}));
    const ProcessResult srif = RunKavroSrifProcess({"-C", cfg, dir.Path("out/call.srf")}, root);
    ASSERT_EQ(srif.exitStatus, 0) << srif.stderrText;
    // Every line of the configuration was understood, every file found.
    EXPECT_EQ(srif.stderrText.find("Warning"), std::string::npos) << srif.stderrText;

    Lines sent;
    std::istringstream list(dir.Read("out/call.rsp"));
    for (std::string line; std::getline(list, line);) {
        if (line.front() == '+') sent.push_back(line);
    }
    std::sort(sent.begin(), sent.end());
    // The alias, the indexed file by its name, and the members' file through
    // the barricade (level EXTRA) and its file password.
    EXPECT_EQ(sent, (Lines{"+" + dir.Path("srv/fido/files/members/MEMBERS.ZIP"),
                           "+" + dir.Path("srv/fido/files/nodelist/NODELIST.Z50"),
                           "+" + dir.Path("srv/fido/files/public/policy4.txt")}));
    // The reply packet went to the example's packets folder.
    EXPECT_EQ(dir.List("var/spool/kavro").size(), 1u);
}

}  // namespace
}  // namespace kavro::testing
