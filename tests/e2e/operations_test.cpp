// The operations examples the package installs (docs/operations.md tells
// how to use them): the drop-in for Debian's binkd.service, the units and
// the cron line of kavro-index, the users and folders, the logrotate file.
// Each is read as its program reads it: systemd-analyze verifies the units
// with the drop-in on Debian's own binkd.service; the units' settings are
// read as systemd merges them and held against the folders the example
// kavro.cfg names; and, as root, the users and folders are made in a scratch
// root by systemd-sysusers and systemd-tmpfiles, kavro-index runs as user
// kavro with the cron line's options, kavro-srif as user ftn in group kavro
// (as its membership gives binkd's service), and logrotate rotates the log
// they left.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "srif_writer.h"

namespace kavro::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string kIndexBinary = ProgramPath("KAVRO_INDEX_PROGRAM", KAVRO_INDEX_BINARY);
constexpr const char* kDebianBinkdUnit = "/lib/systemd/system/binkd.service";

std::string Example(const std::string& name) {
    std::ifstream in(std::string(KAVRO_SOURCE_DIR) + "/docs/examples/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Lines Words(const std::string& text) {
    Lines words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// A tool (or file) the test needs: there, else the test is skipped with the
// reason, except under CI=true, where its absence fails.
bool HaveTool(const std::string& path, int mode = X_OK) {
    if (access(path.c_str(), mode) == 0) return true;
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") {
        ADD_FAILURE() << path << " is missing (CI=true)";
    } else {
        std::printf("skipped: %s is not installed\n", path.c_str());
    }
    return false;
}

// ---- Units as systemd reads them ---------------------------------------------

// "Section.Key" to its values. A list setting (ReadWritePaths, PathChanged)
// gathers its words over every assignment, and an empty assignment clears
// it; any other setting keeps its last assignment. The unit file comes
// first, then its drop-ins, as systemd applies them.
using UnitSettings = std::map<std::string, Lines>;

void ReadUnit(const std::string& text, UnitSettings& settings) {
    static const std::regex section(R"(^\[(\w+)\]\s*$)");
    static const std::regex setting(R"(^(\w+)\s*=\s*(.*?)\s*$)");
    std::istringstream in(text);
    std::string current;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (std::regex_match(line, m, section)) {
            current = m[1];
        } else if (std::regex_match(line, m, setting)) {
            const std::string key = current + "." + m[1].str();
            const std::string value = m[2];
            const bool list = m[1] == "ReadWritePaths" || m[1] == "PathChanged";
            Lines& values = settings[key];
            if (!list || value.empty()) values.clear();
            for (const std::string& w : Words(value)) values.push_back(w);
        } else {
            ADD_FAILURE() << "not a unit line: " << line;
        }
    }
}

UnitSettings Unit(const Lines& texts) {
    UnitSettings settings;
    for (const std::string& text : texts) ReadUnit(text, settings);
    return settings;
}

// The folders a unit may write: ReadWritePaths without its "-" (missing is
// no fault) and without a closing "/".
Lines WritableFolders(const UnitSettings& unit) {
    Lines folders;
    const auto at = unit.find("Service.ReadWritePaths");
    if (at == unit.end()) return folders;
    for (std::string path : at->second) {
        if (!path.empty() && path[0] == '-') path.erase(0, 1);
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        folders.push_back(path);
    }
    return folders;
}

bool Under(const std::string& path, const std::string& folder) {
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

bool UnderAny(const std::string& path, const Lines& folders) {
    return std::any_of(folders.begin(), folders.end(),
                       [&](const std::string& f) { return Under(path, f); });
}

std::string Folder(const std::string& path) {
    return path.substr(0, path.find_last_of('/'));
}

// ---- The example configuration -----------------------------------------------

// Keyword to its values, in order, comments (a word from ";" on) left out.
std::multimap<std::string, Lines> ConfigLines(const std::string& text) {
    std::multimap<std::string, Lines> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        Lines words;
        for (const std::string& w : Words(line)) {
            if (w[0] == ';') break;
            words.push_back(w);
        }
        if (words.empty()) continue;
        const std::string keyword = words.front();
        words.erase(words.begin());
        lines.emplace(keyword, words);
    }
    return lines;
}

Lines ValuesOf(const std::multimap<std::string, Lines>& cfg, const std::string& keyword,
               std::size_t word = 0) {
    Lines values;
    const auto [from, to] = cfg.equal_range(keyword);
    for (auto it = from; it != to; ++it) {
        if (it->second.size() > word) values.push_back(it->second[word]);
    }
    return values;
}

// tmpfiles.d lines "d PATH MODE USER GROUP AGE": path to {mode, user, group}.
std::map<std::string, Lines> MadeFolders(const std::string& text) {
    std::map<std::string, Lines> folders;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const Lines w = Words(line);
        if (w.size() >= 5 && w[0] == "d") folders[w[1]] = {w[2], w[3], w[4]};
    }
    return folders;
}

TEST(OperationsExamples, TheMailersUnitLetsKavroSrifWriteWhatTheConfigurationNames) {
    const auto cfg = ConfigLines(Example("kavro.cfg"));
    const std::string debianText = access(kDebianBinkdUnit, R_OK) == 0
                                       ? ReadHostFile(kDebianBinkdUnit)
                                       // As Debian's binkd package ships it (bookworm).
                                       : "[Service]\nUser=ftn\nGroup=ftn\n"
                                         "ReadWritePaths=/var/log/binkd/\n"
                                         "ReadWritePaths=/var/spool/ftn/\nProtectHome=yes\n"
                                         "PrivateTmp=yes\nProtectSystem=strict\n";
    const UnitSettings debian = Unit({debianText});
    const UnitSettings binkd = Unit({debianText, Example("binkd.service.d/kavro.conf")});
    ASSERT_EQ(binkd.at("Service.ProtectSystem"), Lines{"strict"});
    ASSERT_EQ(binkd.at("Service.User"), Lines{"ftn"});

    // What kavro-srif writes: its log and its reply packets. Debian's unit
    // alone allows neither; with the drop-in both.
    const Lines written = {Folder(ValuesOf(cfg, "log").at(0)), ValuesOf(cfg, "packets").at(0)};
    for (const std::string& folder : written) {
        EXPECT_FALSE(UnderAny(folder, WritableFolders(debian))) << folder;
        EXPECT_TRUE(UnderAny(folder, WritableFolders(binkd))) << folder;
    }
    // ftn reads /etc/kavro as a member of group kavro; a SupplementaryGroups
    // line would keep binkd from starting while the group is missing.
    EXPECT_EQ(binkd.count("Service.SupplementaryGroups"), 0u);
    EXPECT_NE(Example("sysusers.d/kavro.conf").find("\nm ftn kavro\n"), std::string::npos);

    // What it reads is outside the folders ProtectHome hides and PrivateTmp
    // replaces.
    Lines read = {ValuesOf(cfg, "index").at(0), ValuesOf(cfg, "areas").at(0)};
    for (const char* keyword : {"alias", "secalias", "passwords"}) {
        for (const std::string& path : ValuesOf(cfg, keyword)) read.push_back(path);
    }
    for (const std::string& dir : ValuesOf(cfg, "filearea", 1)) read.push_back(dir);
    for (const std::string& bar : ValuesOf(cfg, "filearea", 3)) read.push_back(bar);
    EXPECT_EQ(binkd.at("Service.ProtectHome"), Lines{"yes"});
    for (const std::string& path : read) {
        EXPECT_FALSE(UnderAny(path, {"/home", "/root", "/run/user", "/tmp", "/var/tmp"})) << path;
    }

    // kavro-index's unit may write the file base and nothing else.
    const UnitSettings index = Unit({Example("systemd/kavro-index.service")});
    const Lines base = {Folder(ValuesOf(cfg, "index").at(0)), Folder(ValuesOf(cfg, "areas").at(0)),
                        ValuesOf(cfg, "catalogues").at(0)};
    for (const std::string& folder : base) {
        EXPECT_TRUE(UnderAny(folder, WritableFolders(index))) << folder;
        EXPECT_FALSE(UnderAny(folder, WritableFolders(binkd))) << folder;
    }
    EXPECT_EQ(WritableFolders(index), Lines{"/var/lib/kavro"});

    // Every folder a unit writes is made, owned by the unit's user.
    const auto made = MadeFolders(Example("tmpfiles.d/kavro.conf"));
    const std::vector<std::pair<Lines, std::string>> owners = {
        {WritableFolders(index), index.at("Service.User").at(0)},
        {{written}, "ftn"},
    };
    for (const auto& [folders, user] : owners) {
        for (const std::string& folder : folders) {
            ASSERT_TRUE(made.count(folder)) << folder;
            EXPECT_EQ(made.at(folder)[1], user) << folder;
        }
    }

    // The path unit watches every area and the configuration, and starts the
    // service, which runs as the user of the cron line and of sysusers.d.
    const UnitSettings watch = Unit({Example("systemd/kavro-index.path")});
    Lines watched = ValuesOf(cfg, "filearea", 1);
    watched.push_back("/etc/kavro/kavro.cfg");
    EXPECT_EQ(watch.at("Path.PathChanged"), watched);
    EXPECT_EQ(watch.at("Path.Unit"), Lines{"kavro-index.service"});
    Lines cron;
    for (const std::string& line : SplitLf(Example("cron.d/kavro"))) {
        if (!line.empty() && line[0] != '#') cron.push_back(line);
    }
    ASSERT_EQ(cron.size(), 1u);
    const Lines cronWords = Words(cron[0]);
    ASSERT_EQ(cronWords.size(), 10u) << cron[0];  // five times, the user, the command
    EXPECT_EQ(cronWords[5], "kavro");
    EXPECT_EQ(index.at("Service.User"), Lines{"kavro"});
    EXPECT_NE(Example("sysusers.d/kavro.conf").find("\nu kavro "), std::string::npos);
    const Lines exec = index.at("Service.ExecStart");
    EXPECT_EQ(Lines(cronWords.begin() + 6, cronWords.end()),
              (Lines{exec.at(0), "-q", exec.at(1), exec.at(2)}));
    EXPECT_EQ(exec, (Lines{"/usr/bin/kavro-index", "-C", "/etc/kavro/kavro.cfg"}));
}

// systemd itself reads the drop-in on Debian's binkd.service, and the units
// of kavro-index, and finds nothing to say.
TEST(OperationsExamples, SystemdVerifiesTheUnitsAndTheDropIn) {
    const std::string analyze = "/usr/bin/systemd-analyze";
    if (!HaveTool(analyze) || !HaveTool(kDebianBinkdUnit, R_OK)) return;
    TempDir dir;
    dir.Write("units/binkd.service", ReadHostFile(kDebianBinkdUnit));
    dir.Write("units/binkd.service.d/kavro.conf", Example("binkd.service.d/kavro.conf"));
    // systemd checks that the program is there: the one under test.
    std::string service = Example("systemd/kavro-index.service");
    service = std::regex_replace(service, std::regex("/usr/bin/kavro-index"), kIndexBinary);
    dir.Write("units/kavro-index.service", service);
    dir.Write("units/kavro-index.timer", Example("systemd/kavro-index.timer"));
    dir.Write("units/kavro-index.path", Example("systemd/kavro-index.path"));
    Lines args = {"verify", "--man=no"};
    for (const char* unit :
         {"binkd.service", "kavro-index.service", "kavro-index.timer", "kavro-index.path"}) {
        args.push_back(dir.Path(std::string("units/") + unit));
    }
    const ProcessResult r =
        RunProcess(analyze, args, dir.root(),
                   {{"SYSTEMD_UNIT_PATH", dir.Path("units") + ":"}, {"PATH", "/usr/bin:/bin"}});
    EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
    EXPECT_EQ(r.stderrText, "");
    EXPECT_EQ(r.stdoutText, "");

    // And says so when a line is wrong: the check is not blind.
    dir.Write("units/binkd.service.d/kavro.conf",
              Example("binkd.service.d/kavro.conf") + "ReadWritePath=/var/log/kavro/\n");
    const ProcessResult wrong =
        RunProcess(analyze, {"verify", "--man=no", dir.Path("units/binkd.service")}, dir.root(),
                   {{"SYSTEMD_UNIT_PATH", dir.Path("units") + ":"}, {"PATH", "/usr/bin:/bin"}});
    EXPECT_NE(wrong.stderrText.find("Unknown key"), std::string::npos) << wrong.stderrText;
}

// ---- The users at work, in a scratch root ----------------------------------------

// Every absolute path of an example, moved below root.
std::string Rooted(const std::string& text, const std::string& root) {
    static const std::regex absolute(R"((^|[\s=])/(srv|etc|var)/)");
    return std::regex_replace(text, absolute, "$1" + root + "/$2/");
}

struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
};

// A user of the scratch root's passwd file.
std::optional<Account> AccountIn(const std::string& root, const std::string& name) {
    for (const std::string& line : SplitLf(ReadHostFile(root + "/etc/passwd"))) {
        std::vector<std::string> f;
        std::stringstream in(line);
        for (std::string field; std::getline(in, field, ':');) f.push_back(field);
        if (f.size() >= 4 && f[0] == name)
            return Account{static_cast<uid_t>(std::stoul(f[2])),
                           static_cast<gid_t>(std::stoul(f[3]))};
    }
    return std::nullopt;
}

// As root: the folders and users made as docs/operations.md says, then
// kavro-index run by cron as user kavro, a call answered by kavro-srif as
// binkd's user ftn in group kavro, and the log rotated.
TEST(OperationsExamples, EachUserDoesItsPartInTheFoldersMade) {
    if (geteuid() != 0) {
        std::printf("skipped: making users and running as them needs root\n");
        return;
    }
    for (const char* tool : {"/usr/bin/systemd-sysusers", "/usr/bin/systemd-tmpfiles",
                             "/usr/bin/setpriv", "/usr/sbin/logrotate"}) {
        if (!HaveTool(tool)) return;
    }
    // logrotate's "su ftn ftn" asks the host for ftn: the scratch root gets
    // the host's ftn (Debian's binkd package makes it), so both agree.
    const passwd* hostFtn = getpwnam("ftn");
    const group* hostFtnGroup = getgrnam("ftn");
    if (hostFtn == nullptr || hostFtnGroup == nullptr) {
        if (!HaveTool("/usr/sbin/binkd")) return;
        FAIL() << "binkd is installed but there is no user ftn";
    }
    umask(022);
    TempDir dir;
    const std::string root = dir.root();
    chmod(root.c_str(), 0755);
    dir.Write("etc/passwd",
              "root:x:0:0:root:/root:/bin/sh\nftn:x:" + std::to_string(hostFtn->pw_uid) + ":" +
                  std::to_string(hostFtnGroup->gr_gid) + "::/var/spool/ftn:/bin/sh\n");
    dir.Write("etc/group", "root:x:0:\nftn:x:" + std::to_string(hostFtnGroup->gr_gid) + ":\n");
    dir.Write("conf/sysusers.conf", Example("sysusers.d/kavro.conf"));
    dir.Write("conf/tmpfiles.conf", Example("tmpfiles.d/kavro.conf"));
    const ProcessResult users =
        RunProcess("/usr/bin/systemd-sysusers", {"--root=" + root, dir.Path("conf/sysusers.conf")},
                   root, {{"PATH", "/usr/bin:/bin"}});
    ASSERT_EQ(users.exitStatus, 0) << users.stderrText;
    const ProcessResult made = RunProcess(
        "/usr/bin/systemd-tmpfiles", {"--create", "--root=" + root, dir.Path("conf/tmpfiles.conf")},
        root, {{"PATH", "/usr/bin:/bin"}});
    ASSERT_EQ(made.exitStatus, 0) << made.stderrText;
    const std::optional<Account> kavro = AccountIn(root, "kavro");
    ASSERT_TRUE(kavro.has_value()) << dir.Read("etc/passwd");
    EXPECT_NE(dir.Read("etc/group").find("kavro:x:" + std::to_string(kavro->gid) + ":ftn\n"),
              std::string::npos)
        << dir.Read("etc/group");
    const Account ftn{hostFtn->pw_uid, hostFtnGroup->gr_gid};

    // The sysop's part: the configuration readable by group kavro only, the
    // file areas readable by all, binkd's inbound its own.
    const std::map<std::string, std::string> etc = {
        {"kavro.cfg", Rooted(Example("kavro.cfg"), root)},
        {"alias.lst", Rooted(Example("alias.lst"), root)},
        {"passwords", Example("passwords")},
        {"members.bar", "SECRET EXTRA\n"}};
    for (const auto& [name, text] : etc) {
        const std::string path = dir.Path("etc/kavro/" + name);
        dir.Write("etc/kavro/" + name, text);
        ASSERT_EQ(chown(path.c_str(), 0, kavro->gid), 0);
        chmod(path.c_str(), 0640);
    }
    dir.Write("srv/fido/files/nodelist/NODELIST.Z50", "the nodelist");
    dir.Write("srv/fido/files/public/policy4.txt", "the policy");
    dir.Write("srv/fido/files/public/FILES.BBS", "policy4.txt  FidoNet policy, version 4\n");
    dir.Write("srv/fido/files/members/MEMBERS.ZIP", "for members");
    dir.MakeDir("var/spool/ftn/inb");
    ASSERT_EQ(chown(dir.Path("var/spool/ftn/inb").c_str(), ftn.uid, ftn.gid), 0);
    const std::string cfg = dir.Path("etc/kavro/kavro.cfg");

    // cron's line, as user kavro: nothing to say, the base made.
    Lines cron = Words(SplitLf(Example("cron.d/kavro")).back());
    ASSERT_EQ(cron.at(6), "/usr/bin/kavro-index");
    Lines asKavro = {"--reuid=" + std::to_string(kavro->uid),
                     "--regid=" + std::to_string(kavro->gid), "--clear-groups", "--", kIndexBinary};
    for (std::size_t i = 7; i < cron.size(); ++i) asKavro.push_back(Rooted(cron[i], root));
    const ProcessResult index =
        RunProcess("/usr/bin/setpriv", asKavro, root, {{"PATH", "/usr/bin:/bin"}});
    EXPECT_EQ(index.exitStatus, 0) << index.stderrText;
    EXPECT_EQ(index.stderrText, "");
    EXPECT_EQ(index.stdoutText, "");
    struct stat st {};
    ASSERT_EQ(stat(dir.Path("var/lib/kavro/maxfiles.idx").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kavro->uid);

    // A call, as binkd's user in its groups: its own and kavro.
    const std::string inb = "var/spool/ftn/inb/";
    dir.Write(inb + "0002ff01.req", "NODELIST\r\nPOLICY4.TXT\r\nMEMBERS.ZIP !secret\r\n");
    dir.Write(inb + "call.srf", srif::SrifText({.sysop = "Ann Requester",
                                                .akas = {"2:5020/1@fidonet"},
                                                .baud = 115200,
                                                .minutes = -1,
                                                .requestList = dir.Path(inb + "0002ff01.req"),
                                                .responseList = dir.Path(inb + "call.rsp"),
                                                .protectedSession = true}));
    for (const char* name : {"0002ff01.req", "call.srf"})
        ASSERT_EQ(chown(dir.Path(inb + name).c_str(), ftn.uid, ftn.gid), 0);
    const ProcessResult srif =
        RunProcess("/usr/bin/setpriv",
                   {"--reuid=" + std::to_string(ftn.uid), "--regid=" + std::to_string(ftn.gid),
                    "--groups=" + std::to_string(kavro->gid), "--", KavroSrifBinary(), "-C", cfg,
                    dir.Path(inb + "call.srf")},
                   dir.Path("var/spool/ftn/inb"), {{"PATH", "/usr/bin:/bin"}});
    EXPECT_EQ(srif.exitStatus, 0) << srif.stderrText;
    EXPECT_EQ(srif.stderrText.find("Warning"), std::string::npos) << srif.stderrText;
    Lines sent;
    for (const std::string& line : SplitLf(dir.Read(inb + "call.rsp"))) {
        if (!line.empty() && line[0] == '+') sent.push_back(line);
    }
    EXPECT_EQ(sent.size(), 3u) << dir.Read(inb +
                                           "call.rsp");  // the alias, the file, the barricaded
    EXPECT_EQ(dir.List("var/spool/kavro").size(), 1u);
    ASSERT_TRUE(dir.Exists("var/log/kavro/kavro.log"));

    // The weekly rotation, forced: the log moves aside, a new one is made
    // for ftn.
    dir.Write("conf/logrotate.conf", Rooted(Example("logrotate.d/kavro"), root));
    const ProcessResult rotated =
        RunProcess("/usr/sbin/logrotate",
                   {"-f", "-s", dir.Path("conf/logrotate.state"), dir.Path("conf/logrotate.conf")},
                   root, {{"PATH", "/usr/bin:/bin:/usr/sbin:/sbin"}});
    EXPECT_EQ(rotated.exitStatus, 0) << rotated.stderrText;
    EXPECT_EQ(dir.List("var/log/kavro"), (Lines{"kavro.log", "kavro.log.1"}));
    ASSERT_EQ(stat(dir.Path("var/log/kavro/kavro.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ftn.uid);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace kavro::testing
