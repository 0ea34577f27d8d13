// kavro-index --check against the programs themselves, over a table of
// configurations: each goes through the check and through kavro-index (when
// it has file areas), kavro (a FrontDoor call) and kavro-srif (a binkd call,
// when it has kavro-srif's keywords). Where a program refuses the file or
// fails the call, the check reports an error; where the check reports an
// error, a program refuses or fails, or the line the case names is one every
// program passes over: the calls are answered exactly as without it. Run as
// the user running the tests, and as nobody (when that user is root), since
// the check judges files for the user who runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "mailer.h"
#include "setup_fd_writer.h"
#include "srif_writer.h"

namespace kavro::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr const char* kSetpriv = "/usr/bin/setpriv";

// A system on drive C: with a file area of plain folders, the mailer's
// setup file for kavro, and folders for the base, the log and the packets.
class AgreementSystem {
  public:
    explicit AgreementSystem(bool asNobody) : asNobody_(asNobody) {
        sys_.WriteFile(sys_.paths.setup, SetupFdBytes(*sys_.setup));
        sys_.WriteFile("C:\\FILES\\PUB\\README.TXT", "read me");
        sys_.WriteFile("C:\\FILES\\PUB\\FILES.BBS", "README.TXT  Read this first\r\n");
        sys_.WriteFile("C:\\FILES\\SYSOP\\SYSOP.ZIP", "for the sysop");
        sys_.WriteFile("C:\\ETC\\ALIAS.LST", "FILES C:\\NODES\\NODELIST.Z01\r\n");
        sys_.WriteFile("C:\\ETC\\PASSWORDS", "SYSOP.ZIP word\n");
        sys_.WriteFile("C:\\NODES\\NODELIST.Z01", "list");
        for (const char* folder : {"C:\\BASE", "C:\\OUT", "C:\\KAVRO", "C:\\SRIF", "C:\\FD\\WORK"})
            sys_.dir().MakeDir(DriveCRel(folder));
        lines = {
            "index C:\\BASE\\MAXFILES.IDX",
            "areas C:\\BASE\\AREA.DAT",
            "catalogues C:\\BASE\\CAT",
            "log C:\\KAVRO\\KAVRO.LOG",
            "describe",
            "priv NORMAL",
            "secpriv WORTHY",
            "address 2:250/10",
            "alias C:\\ETC\\ALIAS.LST",
            "passwords C:\\ETC\\PASSWORDS",
            "packets " + Host("C:\\OUT"),
            "filelimit 10",
            "filearea 1 C:\\FILES\\PUB NORMAL",
            "filearea 2 C:\\FILES\\SYSOP SYSOP",
        };
    }

    const TempDir& dir() const { return sys_.dir(); }
    std::string Host(std::string_view dosPath) const { return sys_.HostPath(dosPath); }

    // Everything readable and writable for every user, so that nobody can
    // run the system too; a case then takes away what it means to.
    void OpenToAll() const {
        fs::permissions(dir().root(), fs::perms::all, fs::perm_options::add);
        for (const auto& entry : fs::recursive_directory_iterator(dir().root())) {
            if (entry.is_symlink()) continue;
            fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
        }
    }

    // The first (or last) line of a keyword (its first word), or -1.
    int LineOf(const std::string& keyword, bool last = false) const {
        int found = -1;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].substr(0, lines[i].find(' ')) != keyword) continue;
            found = static_cast<int>(i);
            if (!last) break;
        }
        return found;
    }

    struct Outcome {
        ProcessResult firstCheck, check;
        std::optional<ProcessResult> index, kavro, srif;
        Lines kavroSent, srifSent;                     // the "+" lines of the response lists
        bool kavroPacket = false, srifPacket = false;  // a reply packet listed

        // A call without its reply packet is not answered as configured.
        bool AProgramFails() const {
            for (const std::optional<ProcessResult>* run : {&index, &kavro, &srif}) {
                if (*run && (*run)->exitStatus != 0) return true;
            }
            return !kavroPacket || (srif && !srifPacket);
        }
        std::string Shown() const {
            std::string text =
                "check before the build (exit " + std::to_string(firstCheck.exitStatus) + "):\n" +
                firstCheck.stdoutText + "check (exit " + std::to_string(check.exitStatus) + "):\n" +
                check.stdoutText + check.stderrText;
            const auto show = [&text](const char* name, const std::optional<ProcessResult>& r) {
                if (!r) return;
                text += std::string(name) + " (exit " + std::to_string(r->exitStatus) + "):\n" +
                        r->stderrText;
            };
            show("kavro-index", index);
            show("kavro", kavro);
            show("kavro-srif", srif);
            return text;
        }
    };

    // The check, then each program the file is meant for.
    Outcome Run() const {
        std::string text;
        bool forIndex = false, forSrif = false;
        for (const std::string& line : lines) {
            text += line + "\r\n";
            const std::string word = line.substr(0, line.find(' '));
            forIndex = forIndex || word == "filearea" || word == "catalogues" || word == "filelist";
            forSrif = forSrif || word == "address" || word == "packets" || word == "passwords";
        }
        sys_.WriteFile(sys_.paths.config, text);
        const std::string cfg = sys_.paths.config;
        Outcome out;
        // Before the first build, as a sysop checks a new file; and once
        // the base is there, as before a call.
        out.firstCheck = Start(IndexBinary(), {"--check", "-C", cfg});
        if (forIndex) out.index = Start(IndexBinary(), {"-C", cfg});
        out.check = Start(IndexBinary(), {"--check", "-C", cfg});

        sys_.WriteFile(sys_.paths.requestList, "README.TXT\r\nFILES\r\nSYSOP.ZIP\r\n");
        fs::remove(Host(sys_.paths.responseList));
        out.kavro = Start(KavroBinary(), sys_.Arguments());
        out.kavroSent = Sent(sys_.ReadFile(sys_.paths.responseList));
        out.kavroPacket = ListsAPacket(sys_.ReadFile(sys_.paths.responseList));

        if (forSrif) {
            sys_.WriteFile("C:\\SRIF\\CALL.REQ", "README.TXT\r\nFILES\r\nSYSOP.ZIP\r\n");
            fs::remove(Host("C:\\SRIF\\CALL.RSP"));
            sys_.WriteFile("C:\\SRIF\\CALL.SRF",
                           srif::SrifText({.sysop = "Ann Requester",
                                           .akas = {"2:5020/1"},
                                           .baud = 9600,
                                           .requestList = Host("C:\\SRIF\\CALL.REQ"),
                                           .responseList = Host("C:\\SRIF\\CALL.RSP")}));
            out.srif = Start(KavroSrifBinary(), {"-C", cfg, Host("C:\\SRIF\\CALL.SRF")});
            out.srifSent = Sent(sys_.ReadFile("C:\\SRIF\\CALL.RSP"));
            out.srifPacket = ListsAPacket(sys_.ReadFile("C:\\SRIF\\CALL.RSP"));
        }
        return out;
    }

    Lines lines;

  private:
    static std::string IndexBinary() {
        return ProgramPath("KAVRO_INDEX_PROGRAM", KAVRO_INDEX_BINARY);
    }

    // The files a response list sends, by the bare name (the packet line
    // left out: its name changes from run to run).
    static Lines Sent(const std::string& list) {
        Lines sent;
        std::istringstream in(list);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line.front() != '+') continue;
            sent.push_back(line.substr(line.find_last_of("\\/") + 1));
        }
        std::sort(sent.begin(), sent.end());
        return sent;
    }

    static bool ListsAPacket(const std::string& list) {
        return (!list.empty() && list.front() == '-') || list.find("\n-") != std::string::npos;
    }

    ProcessResult Start(const std::string& binary, const Lines& args) const {
        const std::string cwd = Host(sys_.paths.workDir);
        if (!asNobody_) return RunProcess(binary, args, cwd, sys_.Environment());
        Lines words = {"--reuid=65534", "--regid=65534", "--clear-groups", binary};
        words.insert(words.end(), args.begin(), args.end());
        return RunProcess(kSetpriv, words, cwd, sys_.Environment());
    }

    MailerSystem sys_;
    bool asNobody_;
};

std::string Example(const std::string& name) {
    std::ifstream in(std::string(KAVRO_SOURCE_DIR) + "/docs/examples/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of a text, every absolute path of the examples moved below root.
Lines RootedLines(const std::string& text, const std::string& root) {
    static const std::regex absolute(R"((^|\s)/(srv|etc|var)/)");
    std::istringstream in(std::regex_replace(text, absolute, "$1" + root + "/$2/"));
    Lines lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

using Edit = std::function<void(AgreementSystem&)>;

// What the case is about, held beside the agreement so that a case cannot
// pass by agreeing on something else.
enum class Expect {
    Sound,           // the check finds no error and every program answers
    Fails,           // a program refuses the file or fails the call
    PassedOver,      // every program answers as without the line the case names
    FailsForNobody,  // sound for root, who reads and writes anything
};

struct AgreementCase {
    const char* name;
    Expect expect;
    Edit edit;  // changes the lines and lays files
    // The keyword of a line every program passes over (its last line), where
    // the check's error is for that: the calls are answered as without it.
    const char* passedOver = nullptr;
    Edit takeAway = nullptr;  // permissions taken once the system is open to all
};

void PrintTo(const AgreementCase& c, std::ostream* out) {
    *out << c.name;
}

// Replaces the line of a keyword; an empty replacement removes it.
Edit Replace(std::string keyword, std::string replacement) {
    return [keyword, replacement](AgreementSystem& s) {
        const int at = s.LineOf(keyword);
        ASSERT_GE(at, 0) << keyword;
        if (replacement.empty()) {
            s.lines.erase(s.lines.begin() + at);
        } else {
            s.lines[static_cast<std::size_t>(at)] = replacement;
        }
    };
}

Edit Add(std::string line) {
    return [line](AgreementSystem& s) { s.lines.push_back(line); };
}

Edit Both(Edit a, Edit b) {
    return [a, b](AgreementSystem& s) {
        a(s);
        b(s);
    };
}

// The configuration the package installs, its folders and files laid below
// the system's folder.
void InstalledExample(AgreementSystem& s) {
    const std::string root = s.dir().root();
    for (const char* folder : {"var/lib/kavro/catalogues", "var/log/kavro", "var/spool/kavro",
                               "srv/fido/files/public", "srv/fido/files/members"}) {
        s.dir().MakeDir(folder);
    }
    s.lines = RootedLines(Example("kavro.cfg"), root);
    std::string aliases;
    for (const std::string& line : RootedLines(Example("alias.lst"), root)) aliases += line + "\n";
    s.dir().Write("etc/kavro/alias.lst", aliases);
    s.dir().Write("etc/kavro/passwords", Example("passwords"));
    s.dir().Write("etc/kavro/members.bar", "SECRET EXTRA\n");
    s.dir().Write("srv/fido/files/nodelist/NODELIST.Z50", "the nodelist");
    s.dir().Write("srv/fido/files/public/policy4.txt", "the policy");
    s.dir().Write("srv/fido/files/public/FILES.BBS", "policy4.txt  FidoNet policy, version 4\n");
    s.dir().Write("srv/fido/files/members/MEMBERS.ZIP", "for members");
}

// The demo's system of plain folders (its file list and long names written
// by kavro-index and served as magic names), below the system's folder.
void DemoPlainSystem(AgreementSystem& s) {
    const std::string root = s.dir().root();
    s.dir().Write("srv/files/new/fidonet-policy4.txt", "the policy");
    s.dir().Write("srv/files/nodes/NODELIST.Z44", "a nodelist");
    s.dir().Write("srv/files/nodes/FILES.BBS", "NODELIST.Z44 The FidoNet nodelist, day 344\n");
    s.dir().Write("srv/files/members/UTILDISK.ZIP", "utilities");
    s.dir().MakeDir("srv/base");
    s.dir().MakeDir("nodes/pkt");
    s.lines = {
        "; A system of plain folders: kavro-index builds the file base, the file",
        "; list and the long names; kavro-srif answers binkd's requests",
        "index " + root + "/srv/base/maxfiles.idx",
        "areas " + root + "/srv/base/area.dat",
        "catalogues " + root + "/srv/base/catalogues",
        "filelist " + root + "/srv/base/files.txt",
        "longnames " + root + "/srv/base/longnames.lst",
        "log " + root + "/nodes/kavro-srif.log",
        "describe",
        "priv NORMAL ; sessions without a password, and the file list",
        "secpriv WORTHY ; sessions with one",
        "filearea 0 " + root + "/srv/files/new NORMAL",
        "filearea 1 " + root + "/srv/files/nodes NORMAL",
        "filearea 2 " + root + "/srv/files/members WORTHY ; so not in the file list",
        "magic FILES " + root + "/srv/base/files.txt",
        "magic NODELIST " + root + "/srv/files/nodes/NODELIST.Z??",
        "address 2:250/40",
        "packets " + root + "/nodes/pkt",
    };
}

// A Maximus base of its own: no file areas, the index and areas file the
// BBS keeps.
void MaximusBase(AgreementSystem& s) {
    s.lines = {"index C:\\MAX\\MAXFILES.IDX", "areas C:\\MAX\\AREA.DAT", "log C:\\KAVRO\\KAVRO.LOG",
               "priv NORMAL", "secpriv WORTHY"};
}

void Nothing(AgreementSystem&) {}

const std::vector<AgreementCase>& Cases() {
    using enum Expect;
    static const std::vector<AgreementCase> cases = {
        {"TheSoundSystem", Sound, Nothing},
        {"DriveRoots", Sound,
         Both(Replace("index", "index C:\\MAXFILES.IDX"),
              Both(Replace("areas", "areas C:\\AREA.DAT"),
                   Replace("catalogues", "catalogues C:\\CAT")))},
        {"InstalledExample", Sound, InstalledExample},
        {"DemoPlainSystem", Sound, DemoPlainSystem},
        {"MaximusBase", Sound, MaximusBase},
        {"MaximusBaseWithoutItsIndex", Fails,
         Both(MaximusBase, Replace("index", "index C:\\MAX\\NONE.IDX"))},
        {"MaximusBaseWithoutItsAreasFile", Fails,
         Both(MaximusBase, Replace("areas", "areas C:\\MAX\\NONE.DAT"))},
        {"NoIndexLine", Fails, Replace("index", "")},
        {"NoAreasLine", Fails, Replace("areas", "")},
        {"NoIndexLineInAMaximusBase", Fails, Both(MaximusBase, Replace("index", ""))},
        // A misspelt or renamed area folder.
        {"MissingAreaFolder", Fails, Replace("filearea", "filearea 1 C:\\FILES\\PBU NORMAL")},
        {"AreaFolderIsAFile", Fails,
         Replace("filearea", "filearea 1 C:\\FILES\\PUB\\README.TXT NORMAL")},
        {"FilesBbsIsAFifo", Fails,
         [](AgreementSystem& s) {
             fs::remove(s.Host("C:\\FILES\\PUB\\FILES.BBS"));
             ASSERT_EQ(mkfifo(s.Host("C:\\FILES\\PUB\\FILES.BBS").c_str(), 0666), 0);
         }},
        {"FilesBbsIsAFolder", Fails,
         [](AgreementSystem& s) {
             fs::remove(s.Host("C:\\FILES\\PUB\\FILES.BBS"));
             s.dir().MakeDir(DriveCRel("C:\\FILES\\PUB\\FILES.BBS"));
         }},
        // Only the file list's heading: the base is built all the same.
        {"DirBbsIsAFifo", Sound,
         [](AgreementSystem& s) {
             ASSERT_EQ(mkfifo(s.Host("C:\\FILES\\PUB\\DIR.BBS").c_str(), 0666), 0);
         }},
        // Only nobody is kept out; root reads and writes them all the same.
        {"FilesBbsThatCannotBeRead", FailsForNobody, Nothing, nullptr,
         [](AgreementSystem& s) {
             fs::permissions(s.Host("C:\\FILES\\PUB\\FILES.BBS"), fs::perms::none);
         }},
        {"BaseFolderThatTakesNoFiles", FailsForNobody, Nothing, nullptr,
         [](AgreementSystem& s) {
             fs::permissions(s.Host("C:\\BASE"), fs::perms::others_write | fs::perms::group_write,
                             fs::perm_options::remove);
         }},
        {"PacketsFolderThatTakesNoFiles", FailsForNobody, Nothing, nullptr,
         [](AgreementSystem& s) {
             fs::permissions(s.Host("C:\\OUT"), fs::perms::others_write | fs::perms::group_write,
                             fs::perm_options::remove);
         }},
        {"PasswordsThatCannotBeRead", FailsForNobody, Nothing, nullptr,
         [](AgreementSystem& s) {
             fs::permissions(s.Host("C:\\ETC\\PASSWORDS"), fs::perms::owner_read);
         }},
        // Kept to 16 bits, 65546 read as SYSOP; now every program refuses.
        {"PrivBeyondTheField", Fails, Replace("priv", "priv 65546")},
        {"PrivThatWrappedNegative", Fails, Replace("priv", "priv 40000")},
        {"SecprivBeyondTheField", Fails, Replace("secpriv", "secpriv 65535")},
        {"SecprivBeyondTheFieldInAMaximusBase", Fails,
         Both(MaximusBase, Replace("secpriv", "secpriv 65535"))},
        {"AddressWithZoneZero", Fails, Replace("address", "address 0:250/1")},
        {"AddressWithAPartBeyond16Bits", Fails, Replace("address", "address 2:70000/1")},
        {"AnotherAddressWithZoneZero", PassedOver, Add("address 0:250/1"), "address"},
        {"NoAddress", Fails, Replace("address", "")},
        {"AddressWithoutNode", Fails, Replace("address", "address 2:250")},
        // kavro takes the word for the log's name, and writes that log.
        {"LogWithATrailingNote", Sound, Replace("log", "log ;trailing")},
        {"MagicNodelistWithATrailingNote", Sound, Add("magic NODELIST ; the newest nodelist")},
        // Before the first build the file list is not there; kavro-index
        // writes it before any call.
        {"MagicTargetIsTheFileList", Sound,
         Both(Add("filelist C:\\BASE\\FILES.TXT"), Add("magic FILES C:\\BASE\\FILES.TXT"))},
        {"MagicTargetIsTheLongNames", Sound,
         Both(Add("longnames C:\\BASE\\LONGNAMES.LST"), Add("magic LONG C:\\BASE\\LONGNAMES.LST"))},
        {"MagicWildcardInAFolder", PassedOver, Add("magic NODELIST C:\\NO?ES\\NODELIST.Z01"),
         "magic"},
        {"MagicWithoutPath", PassedOver, Add("magic NODELIST"), "magic"},
        {"MisspeltKeyword", PassedOver, Replace("describe", "descibe"), "descibe"},
        {"UnknownPrivilegeName", PassedOver, Replace("priv", "priv NORMALL"), "priv"},
        {"KeywordWithoutValue", PassedOver, Add("wildcards"), "wildcards"},
        {"LimitInWords", PassedOver, Replace("filelimit", "filelimit ten"), "filelimit"},
        {"MissingAliasList", PassedOver, Replace("alias", "alias C:\\ETC\\NONE.LST"), "alias"},
        {"PasswordsFileIsAFolder", Fails, Replace("passwords", "passwords C:\\ETC")},
        {"MissingAppendText", PassedOver, Add("badfreq C:\\ETC\\NONE.TXT"), "badfreq"},
        {"MissingPacketsFolder", Fails, Replace("packets", "packets /nonexistent/kavro/pkt")},
        {"PacketsFolderIsAFile", Fails,
         [](AgreementSystem& s) {
             Replace("packets", "packets " + s.Host("C:\\ETC\\PASSWORDS"))(s);
         }},
        // kavro-srif takes the packets folder as a host path.
        {"PacketsFolderOnADrive", Fails, Replace("packets", "packets C:\\OUT")},
        {"CataloguesWithoutParent", Fails, Replace("catalogues", "catalogues C:\\NONE\\CAT")},
        {"LogFolderMissing", PassedOver, Replace("log", "log C:\\NONE\\KAVRO.LOG"), "log"},
        {"IndexFolderMissing", Fails, Replace("index", "index C:\\NONE\\MAXFILES.IDX")},
        {"RelativeFileArea", Fails, Replace("filearea", "filearea 1 FILES\\PUB NORMAL")},
        {"LineTooLongForTheReaders", PassedOver, Add("describe " + std::string(140, 'x')),
         "describe"},
        // kavro-index's own table of refused configurations.
        {"DuplicateAreaNumber", Fails, Add("filearea 1 C:\\FILES\\SYSOP NORMAL")},
        {"AreaNumberBeyond65534", Fails, Add("filearea 65535 C:\\FILES\\SYSOP NORMAL")},
        {"UnknownAreaPrivilegeWord", Fails, Add("filearea 3 C:\\FILES\\SYSOP Privelage")},
        {"MissingBarricadeFile", Fails,
         Both(Add("barricade"), Add("filearea 3 C:\\FILES\\SYSOP NORMAL C:\\ETC\\NONE.BAR"))},
        {"BarricadeFileThatIsAFifo", Fails,
         Both(
             [](AgreementSystem& s) {
                 ASSERT_EQ(mkfifo(s.Host("C:\\ETC\\FIFO.BAR").c_str(), 0666), 0);
             },
             Both(Add("barricade"), Add("filearea 3 C:\\FILES\\SYSOP NORMAL C:\\ETC\\FIFO.BAR")))},
        {"AreaLevelThatWouldWrapToMinusOne", Fails, Add("filearea 3 C:\\FILES\\SYSOP 65535")},
    };
    return cases;
}

class CheckAgreesWithThePrograms : public ::testing::TestWithParam<AgreementCase> {
  protected:
    void Agree(bool asNobody) {
        const AgreementCase& c = GetParam();
        AgreementSystem s(asNobody);
        c.edit(s);
        if (HasFatalFailure()) return;
        s.OpenToAll();
        if (c.takeAway) c.takeAway(s);
        const AgreementSystem::Outcome out = s.Run();
        const bool checkErrs = out.check.exitStatus != 0;
        EXPECT_EQ(out.firstCheck.exitStatus, out.check.exitStatus) << out.Shown();
        ASSERT_TRUE(out.check.exitStatus == 0 || out.check.exitStatus == 1) << out.Shown();
        Expect expect = c.expect;
        if (expect == Expect::FailsForNobody) expect = asNobody ? Expect::Fails : Expect::Sound;
        EXPECT_EQ(out.AProgramFails(), expect == Expect::Fails) << out.Shown();
        EXPECT_EQ(checkErrs, expect != Expect::Sound) << out.Shown();
        if (out.AProgramFails()) {
            EXPECT_TRUE(checkErrs) << "a program failed, the check found no error\n" << out.Shown();
            return;
        }
        if (!checkErrs) return;
        // The check's error is for a line the programs pass over: the calls
        // must come out as without it.
        ASSERT_NE(c.passedOver, nullptr) << "the check reports an error, every program answered\n"
                                         << out.Shown();
        const int at = s.LineOf(c.passedOver, true);
        ASSERT_GE(at, 0) << c.passedOver;
        s.lines.erase(s.lines.begin() + at);
        const AgreementSystem::Outcome without = s.Run();
        ASSERT_FALSE(without.AProgramFails()) << without.Shown();
        EXPECT_EQ(out.kavroSent, without.kavroSent) << out.Shown();
        EXPECT_EQ(out.srifSent, without.srifSent) << out.Shown();
        EXPECT_EQ(out.kavroPacket, without.kavroPacket) << out.Shown();
        EXPECT_EQ(out.srifPacket, without.srifPacket) << out.Shown();
    }
};

// The system every case starts from answers as it is meant to: the indexed
// file to both, the alias list's file to kavro-srif, the sysop's file to
// neither.
TEST(CheckAgreesWithTheProgramsBase, TheSystemAnswersAsConfigured) {
    AgreementSystem s(false);
    s.OpenToAll();
    const AgreementSystem::Outcome out = s.Run();
    EXPECT_EQ(out.check.exitStatus, 0) << out.Shown();
    EXPECT_EQ(out.kavroSent, Lines{"README.TXT"}) << out.Shown();
    EXPECT_EQ(out.srifSent, (Lines{"NODELIST.Z01", "README.TXT"})) << out.Shown();
    EXPECT_TRUE(out.kavroPacket && out.srifPacket) << out.Shown();
}

TEST_P(CheckAgreesWithThePrograms, AsTheUserRunningTheTests) {
    Agree(false);
}

TEST_P(CheckAgreesWithThePrograms, AsNobody) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can run the programs as nobody";
    if (access(kSetpriv, X_OK) != 0) GTEST_SKIP() << kSetpriv << " is not installed";
    Agree(true);
}

INSTANTIATE_TEST_SUITE_P(Table, CheckAgreesWithThePrograms, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<AgreementCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kavro::testing
