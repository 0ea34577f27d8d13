// Damaged inputs, run as the mailer runs kavro: every input file (and the
// command line) missing, empty, cut short, with over-long lines, stray NUL
// and high-bit bytes, unterminated fields, numbers and counts at and beyond
// their widths. Each row of the table in docs/robustness.md is one case
// here, by the same name. Every case holds the same promises besides its own
// outcome: exit status 0 or 1 and nothing else (no crash, no hang), no input
// file changed (only the log and the response list grow, a new packet may
// appear and the request list may go), every packet whole, and nothing sent
// but the system's own files, and nothing at all by a failed run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "bbs.h"
#include "bbs_file_writers.h"
#include "config_file_writer.h"
#include "formats/packet_reader.h"
#include "harness.h"
#include "log_lines.h"
#include "mailer.h"
#include "request_fd_writer.h"
#include "request_list_writer.h"
#include "setup_fd_writer.h"

namespace kavro::testing {

using namespace formats;
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Expected at the very start of standard error in every run, even one that fails on its
// configuration. Run() compares it letter for letter and cuts it off, so the console lines that
// the rows expect begin just after it.
constexpr const char* kBanner =
    "KAVRO V1.00.0\n"
    "File request processor for FrontDoor and Maximus.\n"
    "Answers one request per run; see the log for results.\n";
// The first console line of a run that got past its configuration, and also the first message in
// its log. A row that changes the caller's address, such as CmdAddressBeyond16Bits, has to spell
// out its own line instead.
constexpr const char* kRequester = "Requester: 2:250/1.0";

// No damage may make a run take longer than this; a run still going then is
// stopped and the case fails.
constexpr const char* kRunLimitSeconds = "60";

// One time stamp shared by all the area files, so that no file differs from another by age.
// RequestUpdateTimesBeyond32Bits compares it with times that do not fit 32 bits.
constexpr std::int64_t kFileTime = 740000000;

// The system's files that a request may rightly fetch.
constexpr const char* kNodelist = "C:\\NODES\\NODELIST.ZIP";
// Lies in area 0, needs no password and is open to the configured level. Many rows ask for it to
// show that the call still works after the damage.
constexpr const char* kMisc = "C:\\MAX\\FILES\\MISC\\MISC.ZIP";
// Shares area 0 with MISC.ZIP, but a record in the security file asks for a password. Its
// catalogue record is number 1, the second one.
constexpr const char* kGuard = "C:\\MAX\\FILES\\MISC\\GUARD.ZIP";
// The only file of area 1. The caller's own level does not reach it; the barricade password has to
// raise the level first.
constexpr const char* kMember = "C:\\MAX\\FILES\\MEMBERS\\MEMBER.ZIP";

// DOS paths of files that the constructor writes to disk at once. A row damages them there, unlike
// the three inputs that DamagedSystem keeps as bytes until Run().
constexpr const char* kAliasList = "C:\\FD\\ALIAS.LST";
constexpr const char* kAppendFile = "C:\\FD\\BADREQ.TXT";
constexpr const char* kBarricade = "C:\\MAX\\BAR\\MEMBERS.BAR";
constexpr const char* kMiscDat = "C:\\MAX\\FILES\\MISC\\FILES.DAT";
constexpr const char* kMiscDmp = "C:\\MAX\\FILES\\MISC\\FILES.DMP";

// The order of the list gives the area numbers: MISC is area 0 and MEMBERS is area 1. Index rows
// name areas by these numbers, and BaselineAreaEntries() repeats the same paths and levels, so a
// change here must be made there too. With the configured level NORMAL, level 0 is open, while
// level 6 needs the password OPENSESAME.
std::vector<BbsArea> BaselineAreas() {
    return {
        {.dir = "C:\\MAX\\FILES\\MISC\\",
         .priv = 0,  // DISGRACE
         .files = {{"MISC.ZIP", 3000, kFileTime, "Odds and ends"},
                   {"GUARD.ZIP", 2000, kFileTime, "Guarded"}}},
        {.dir = "C:\\MAX\\FILES\\MEMBERS\\",
         .priv = 6,  // EXTRA
         .files = {{"MEMBER.ZIP", 1000, kFileTime, "For members"}},
         .barricadePath = kBarricade,
         .barricadeText = "OPENSESAME extra\r\n"},
    };
}

// What one run left behind, beside the promises every run keeps.
struct Outcome {
    // Starts at a value that the promises do not accept, so an outcome that was never filled in
    // cannot pass for a finished run.
    int exitStatus = -1;
    // Stays empty when the banner was missing, since there is then no known place where the
    // program's own lines begin.
    Lines console;                // the lines behind the banner
    // Filled only for a log on drive C:. Lines that stood in the file before the run are left out.
    Lines log;                    // the messages this run added to the log
    // Also left empty when the list is on another drive, as in ResponseListOnAFullDisk.
    Lines response;               // the lines this run added to the response list
    // Holds an entry for each new packet file, even one that failed to decode, so its size counts
    // the files. A sound run leaves one; checks assert the size before they use the first entry.
    std::vector<Packet> packets;  // the packets this run created, decoded
    std::string stderrText;
};

// A whole, sound system (a requester who asks for an alias, two area files,
// a password-guarded file, a barricaded file and a name that is not there)
// whose inputs a case damages one at a time before the run.
class DamagedSystem {
  public:
    // Writes most files at once, but keeps the setup file, the configuration and the request list
    // as bytes that Run() writes later. A row can thus cut or patch those bytes. Changing
    // sys.setup or sys.config after this point has no effect by itself: the row must build
    // setupFile or configFile anew, as CmdSpeedBeyond32Bits and ConfigPrivBeyondTheFieldIsRefused
    // do.
    DamagedSystem() {
        // Both paths must be set before SetupFdBytes() below turns the structure into bytes, or
        // kavro would never learn of the alias list and the append file.
        sys.setup->aliasPath = kAliasList;
        sys.setup->badReqPath = kAppendFile;
        sys.SetBbs(BaselineAreas());
        sys.config.priv = "NORMAL";
        sys.config.secpriv = "NORMAL";
        sys.config.barricade = true;
        sys.config.describe = true;
        setupFile = SetupFdBytes(*sys.setup);
        configFile = ConfigFileText(sys.config);
        // One request for each way a file can be reached or refused: by alias, from an open area,
        // with a file password, with a barricade password, and not at all. The passwords are in
        // mixed case while the security file and the barricade hold capitals, so the baseline also
        // needs a comparison that ignores case.
        requestList = RequestListText({{"NODELIST"},
                                       {"MISC.ZIP"},
                                       {"GUARD.ZIP", "LetMeIn"},
                                       {"MEMBER.ZIP", "OpenSesame"},
                                       {"NOSUCH.ZIP"}});
        sys.WriteFile(kAliasList, AliasListText({{"NODELIST", kNodelist}}));
        sys.WriteFile(kNodelist, std::string(5000, 'N'));
        sys.WriteFile(sys.paths.security, RequestFdFile({{"GUARD.ZIP", "LETMEIN"}}));
        sys.WriteFile(kAppendFile, "Ask for FILES to see what is here.\r\n");
        // CheckPromises() fails any sent path that is not in this set, compared letter by letter.
        // A row that makes another file which may rightly go out must insert it here.
        sendable = {kNodelist, kMisc, kGuard, kMember};
    }

    // Writes the damaged inputs, runs kavro once and checks the promises. Call it after all damage
    // is done, since files changed later are not seen by the run.
    Outcome Run();

    // Its paths may be changed by a row before Run(), which takes the arguments and the places to
    // check from here.
    MailerSystem sys;
    // An absent value and an empty string are different cases: the first removes the file, the
    // second writes one of zero bytes. The same holds for the next two members.
    std::optional<std::string> setupFile;    // bytes of SETUP.FD; absent: none
    std::optional<std::string> configFile;   // bytes of the configuration; absent: none
    std::optional<std::string> requestList;  // absent: none
    std::set<std::string> sendable;          // DOS paths
    // Called on the finished argument list just before the start, so it can add, drop or clear
    // arguments. When it is not set, the list is used as it is.
    std::function<void(Lines&)> editArguments;
    // Run() replaces each path by a FIFO after it has written the ordinary inputs, so a path may
    // name one of those inputs too.
    std::vector<std::string> fifos;  // DOS paths made FIFOs that nobody writes or reads

  private:
    // Maps each regular file below the temporary root to its whole contents. The two maps taken
    // around a run are all that the promises are judged by.
    std::map<std::string, std::string> Snapshot() const;
    // Besides checking, this fills the log, the response lines and the packets of the outcome, so
    // the exit status and the standard error text must be stored in it first.
    void CheckPromises(const std::map<std::string, std::string>& before,
                       const std::map<std::string, std::string>& after, Outcome& out) const;
};

// An input that should be absent may never have existed. That is no error here, because removing a
// file that is not there just returns false.
void WriteOrRemove(const MailerSystem& sys, const std::string& dosPath,
                   const std::optional<std::string>& bytes) {
    if (bytes) {
        sys.WriteFile(dosPath, *bytes);
    } else {
        fs::remove(sys.HostPath(dosPath));
    }
}

// Contents are compared rather than times or sizes, so a file rewritten with the same bytes counts
// as unchanged. Empty directories do not appear in the map.
std::map<std::string, std::string> DamagedSystem::Snapshot() const {
    std::map<std::string, std::string> files;
    const fs::path root = sys.dir().root();
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // This also passes over the FIFOs. Opening one for reading with nobody at the other end
        // would block the test itself. A directory put in place of the log, as in LogUnopenable,
        // is left out for the same reason.
        if (!entry.is_regular_file()) continue;
        const std::string rel = fs::relative(entry.path(), root).string();
        files[rel] = sys.dir().Read(rel);
    }
    return files;
}

// Splits at line feeds and adds no empty line for the final one: "a\nb\n" gives a and b. Text
// after the last line feed is kept, and empty lines in the middle stay, so the comparison with a
// row's expected lines is exact.
Lines SplitConsole(const std::string& text) {
    Lines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The order matters: inputs, working directory, FIFOs, arguments, first snapshot, run, second
// snapshot. Everything the test writes itself must be on disk before the first snapshot, or it
// would be charged to the run.
Outcome DamagedSystem::Run() {
    WriteOrRemove(sys, sys.paths.setup, setupFile);
    WriteOrRemove(sys, sys.paths.config, configFile);
    WriteOrRemove(sys, sys.paths.requestList, requestList);
    // The process is started in this directory and leaves its packet there, so it must exist even
    // when a row has taken away the request list.
    sys.dir().MakeDir(DriveCRel(sys.paths.workDir));
    for (const std::string& fifo : fifos) {
        // mkfifo() fails on a path that exists, so the ordinary file written above, or by the row,
        // has to go first.
        fs::remove(sys.HostPath(fifo));
        EXPECT_EQ(mkfifo(sys.HostPath(fifo).c_str(), 0600), 0) << fifo;
    }

    Lines args = sys.Arguments();
    // An unset std::function throws when it is called, and most rows do not set one.
    if (editArguments) editArguments(args);
    // Run under coreutils' timeout, so that a hang ends as a failed case.
    Lines timed = {"-k", "5", kRunLimitSeconds, KavroBinary()};
    // The program and its arguments follow timeout's own options. At the limit timeout ends the
    // run and returns 124; with -k 5 it sends KILL to a process still there five seconds later.
    // Either way CheckPromises() sees a status other than 0 or 1.
    timed.insert(timed.end(), args.begin(), args.end());

    const auto before = Snapshot();
    const ProcessResult run =
        RunProcess("/usr/bin/timeout", timed, sys.HostPath(sys.paths.workDir), sys.Environment());
    const auto after = Snapshot();

    Outcome out;
    out.exitStatus = run.exitStatus;
    out.stderrText = run.stderrText;
    EXPECT_EQ(run.stdoutText, "");
    // rfind with position 0 can only match at the start, so this is a test for a prefix. Text
    // printed before the banner fails it.
    EXPECT_EQ(run.stderrText.rfind(kBanner, 0), 0u) << run.stderrText;
    // The check above only records a failure and goes on. Without this condition the cut would
    // take off the wrong characters, or throw when the text is shorter than the banner.
    if (run.stderrText.rfind(kBanner, 0) == 0) {
        out.console = SplitConsole(run.stderrText.substr(std::string(kBanner).size()));
    }
    CheckPromises(before, after, out);
    return out;
}

// The part of a file that a run added; the run may only append to it.
std::string Appended(const std::map<std::string, std::string>& before,
                     const std::map<std::string, std::string>& after, const std::string& rel) {
    // Four cases: absent in both maps gives an empty string; gone after the run is a failure; new
    // gives the whole file; present in both gives what follows the old bytes. In
    // ResponseListHoldsEarlierLines the line for EARLIER.ZIP is thus checked as still there, but
    // is not taken for something this run sent.
    const auto was = before.find(rel);
    const auto now = after.find(rel);
    if (now == after.end()) {
        EXPECT_TRUE(was == before.end()) << rel << " was removed";
        return {};
    }
    if (was == before.end()) return now->second;
    EXPECT_EQ(now->second.rfind(was->second, 0), 0u) << rel << " lost what it held";
    // A file that became shorter has already failed the check above. The size test keeps substr()
    // from throwing on a start beyond the end, so the rest of the case can still report.
    return now->second.size() >= was->second.size() ? now->second.substr(was->second.size())
                                                    : std::string{};
}

// The TempDir-relative path of a file on drive C:; "" for any other (such
// as a device that a case maps to another drive).
std::string RelOnDriveC(const std::string& dosPath) {
    // For D:\FULL this gives an empty string. The callers then read no such file and exempt none,
    // because no key in a snapshot is empty.
    if (dosPath.size() < 2 || dosPath[1] != ':' || (dosPath[0] != 'C' && dosPath[0] != 'c')) {
        return {};
    }
    return DriveCRel(dosPath);
}

// Compares the two snapshots in both directions: each old file must still be there unchanged, and
// each new one must be of an allowed kind. It then reads what the run added. A failed ASSERT
// leaves this function only; Run() still returns the outcome with whatever was filled in by then.
void DamagedSystem::CheckPromises(const std::map<std::string, std::string>& before,
                                  const std::map<std::string, std::string>& after,
                                  Outcome& out) const {
    // This accepts both statuses for all cases. Which of the two a row needs is compared later, in
    // the test body.
    EXPECT_TRUE(out.exitStatus == 0 || out.exitStatus == 1)
        << "exit status " << out.exitStatus << " (124: still running at the limit; above 128: "
        << "ended by a signal)\n"
        << out.stderrText;

    const std::string logRel = RelOnDriveC(sys.paths.log);
    const std::string responseRel = RelOnDriveC(sys.paths.responseList);
    const std::string requestRel = DriveCRel(sys.paths.requestList);
    const std::string workRel = DriveCRel(sys.paths.workDir) + "/";
    // Four capital hexadecimal digits follow the letters, so KAVR00A1.PKT fits and KAVR1.PKT does
    // not. regex_match needs the whole name to fit, which also rules out temporary names that
    // merely contain this one.
    static const std::regex packetName("KAVR[0-9A-F]{4}\\.PKT");

    // Inputs: unchanged, or (the request list only) gone.
    for (const auto& [rel, bytes] : before) {
        // These two files may grow, so plain equality would be wrong. Appended() checks below that
        // their old contents are still at the front.
        if (rel == logRel || rel == responseRel) continue;
        const auto now = after.find(rel);
        // Only its absence is excused. A request list that is still there falls through to the
        // comparison and must have its old bytes.
        if (rel == requestRel && now == after.end()) continue;
        ASSERT_NE(now, after.end()) << rel << " was removed";
        // Written as a comparison inside EXPECT_TRUE, so a failure names the file instead of
        // printing two whole binary contents.
        EXPECT_TRUE(now->second == bytes) << rel << " was changed";
    }
    // New files: the log, the response list and packets in the run's directory.
    std::vector<std::string> packetRels;
    for (const auto& [rel, bytes] : after) {
        if (before.count(rel) != 0 || rel == logRel || rel == responseRel) continue;
        // The name after the working directory is matched as a whole and the pattern has no slash,
        // so a packet in a subfolder or in another directory is reported as a file the run should
        // not have made.
        const bool packet =
            rel.rfind(workRel, 0) == 0 && std::regex_match(rel.substr(workRel.size()), packetName);
        EXPECT_TRUE(packet) << "the run made " << rel;
        if (packet) packetRels.push_back(rel);
    }
    // One call gives one reply. None is allowed here, since failed runs leave none; rows that need
    // the reply assert that it exists.
    EXPECT_LE(packetRels.size(), 1u);
    for (const std::string& rel : packetRels) {
        Packet packet;
        std::string error;
        EXPECT_TRUE(DecodePacket(after.at(rel), packet, error)) << rel << ": " << error;
        // Added even if decoding failed, so that the number of packets stays the number of files.
        out.packets.push_back(packet);
    }

    if (!logRel.empty()) out.log = LogMessages(Appended(before, after, logRel));
    if (!responseRel.empty()) out.response = SplitCrLf(Appended(before, after, responseRel));

    // A failed run sends nothing; a run sends only the system's own files,
    // and names its packet last.
    if (out.exitStatus != 0) {
        // The mailer would act on each line of the list, so a run that reports failure must not
        // have added any.
        EXPECT_TRUE(out.response.empty());
    }
    for (std::size_t i = 0; i < out.response.size(); ++i) {
        const std::string& line = out.response[i];
        // The next lines read the first character, so an empty line has to stop the check here.
        ASSERT_FALSE(line.empty());
        if (line[0] == '+') {
            // The text after the plus sign must be one of the full DOS paths in the set. A path
            // spelled with other capitals would fail as well.
            EXPECT_EQ(sendable.count(line.substr(1)), 1u) << "sent " << line;
        } else {
            EXPECT_EQ(line[0], '-') << line;
            // Because each line that does not start with a plus must be the last, there can be at
            // most one packet line in the list.
            EXPECT_EQ(i + 1, out.response.size()) << "the packet line is not last";
            ASSERT_EQ(packetRels.size(), 1u) << line;
            // The list gives the packet's bare name, relative to the working directory. For
            // example "-KAVR0001.PKT" must stand for the file KAVR0001.PKT that the snapshot found
            // there.
            EXPECT_EQ(workRel + line.substr(1), packetRels[0]);
        }
    }
}

// ---- The table ------------------------------------------------------------------------

struct Row {
    // Becomes the last part of the test's name, so it must be unique over all tables and made of
    // letters, digits and underscores only.
    const char* name;
    // A plain function pointer: the lambdas in the tables cannot capture anything, so all they
    // change has to be reached through the system passed in.
    void (*damage)(DamagedSystem&);
    int exitStatus;
    // The console's lines behind the banner, exactly; absent: the check looks.
    std::optional<Lines> console;
    // Null when the exit status and the console say enough. It runs after the promises have been
    // checked and gets the system too, so that it can look at files on disk.
    void (*check)(const DamagedSystem&, const Outcome&) = nullptr;
};

// The log's per-file result lines.
Lines Results(const Outcome& out) {
    // Result lines are known by the " - " between name and result. A message cut at the log's line
    // length loses that part, so such a request is missing here and must be looked up in the log
    // itself, as RequestOverlongLine does.
    Lines lines;
    for (const std::string& m : out.log) {
        if (m.find(" - ") != std::string::npos) lines.push_back(m);
    }
    return lines;
}

// Compares whole lines, so a line that merely contains the text does not count.
bool Contains(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The report lines of the run's one packet.
Lines Report(const Outcome& out) {
    // No packet, or more than one, gives an empty report. The check that follows then fails on a
    // missing line instead of reading beyond the vector.
    if (out.packets.size() != 1) return {};
    return out.packets[0].message.textLines;
}

// A row with this console promises that its damage caused no warning and no error at all.
const Lines kSound = {kRequester};

// What the sound system sends: the alias, the two area files, the guarded
// file with its password and the barricaded file with its own.
const Lines kAllSent = {std::string("+") + kNodelist, std::string("+") + kMember,
                        std::string("+") + kMisc, std::string("+") + kGuard};

// The first line the run added to the response list; "" when none.
std::string FirstLine(const Outcome& out) {
    // Rows that ask for a single file use this to see what went out, without first having to
    // assert that the list has a line.
    return out.response.empty() ? std::string() : out.response.front();
}

// Needs exactly the four files in this order and one more line, which CheckPromises() has already
// tied to the packet. The size is asserted first, because the range that leaves out the last line
// would be invalid for an empty list.
void ExpectAllSent(const Outcome& out) {
    ASSERT_EQ(out.response.size(), kAllSent.size() + 1);
    EXPECT_EQ(Lines(out.response.begin(), out.response.end() - 1), kAllSent);
}

// The bytes of a literal that may hold NULs.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
    // The length comes from the array type, less the terminator that the compiler adds. Building a
    // string from the bare pointer would stop at the first NUL and lose the very bytes these rows
    // are about.
    return std::string(text, N - 1);
}

// Low byte first, as the index records and the description lengths are stored: 500 is 0x01F4 and
// gives F4 01.
std::string Le16(std::uint16_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// ---- Command line ----------------------------------------------------------------------

const Row kCommandLineRows[] = {
    {"CmdNoArguments", [](DamagedSystem& d) { d.editArguments = [](Lines& a) { a.clear(); }; }, 1,
     Lines{"Error: Unable to open configuration file:", "       (null)."},
     [](const DamagedSystem& d, const Outcome& out) {
         // Without arguments kavro has no configuration, so it stops before any log is written.
         // The second check makes sure that no empty log file was made either.
         EXPECT_TRUE(out.log.empty());
         EXPECT_FALSE(d.sys.Exists(d.sys.paths.log));
     }},
    {"CmdUnknownOptionsAndMissingValue",
     [](DamagedSystem& d) {
         // Three words that are no known option stand in front, and at the end -R comes without a
         // value. None of them may stop the run or keep the real request list from being read.
         d.editArguments = [](Lines& a) {
             a.insert(a.begin(), {"-Q", "/Zz", "-:"});
             a.push_back("-R");
         };
     },
     0, kSound, [](const DamagedSystem&, const Outcome& out) { ExpectAllSent(out); }},
    {"CmdPathBeyondEveryBuffer",
     [](DamagedSystem& d) {
         d.editArguments = [](Lines& a) {
             // Put in front of the usual arguments, and still the path that the run tries to open,
             // as the expected error shows.
             a.insert(a.begin(), {"-R", "C:\\" + std::string(5000, 'R')});
         };
     },
     1, std::nullopt,
     [](const DamagedSystem&, const Outcome& out) {
         // The path line is cut where the 256-byte log line ends.
         ASSERT_EQ(out.console.size(), 3u);
         EXPECT_EQ(out.console[1], "Error: Unable to open request list file:");
         EXPECT_EQ(out.console[2].rfind("       C:\\RRRR", 0), 0u);
         // 255 - 12 - 1 leaves 242 characters, the seven leading blanks included.
         // RequestOverlongLine gets the length of its cut log message from the same sum.
         EXPECT_EQ(out.console[2].size(), 255u - 12 - 1);
         // The requester line, the error and its path: the log holds the same three messages as
         // the console.
         EXPECT_EQ(out.log.size(), 3u);
     }},
    {"CmdOperatorNameBeyondItsField",
     [](DamagedSystem& d) { d.sys.call.sysopName = std::string(300, 'x') + "_" + "y"; }, 0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // The name is 302 characters long and the packet's field keeps 35, so the underscore and
         // the letter behind it never show.
         ASSERT_EQ(out.packets.size(), 1u);
         EXPECT_EQ(out.packets[0].message.toName, std::string(35, 'x'));
     }},
    {"CmdHighBitOperatorName", [](DamagedSystem& d) { d.sys.call.sysopName = "J\xf6rg_M\xfcller"; },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         ASSERT_EQ(out.packets.size(), 1u);
         // Underscores on the command line become blanks, and bytes above 127 reach the packet
         // unchanged.
         EXPECT_EQ(out.packets[0].message.toName, "J\xf6rg M\xfcller");
     }},
    {"CmdAddressBeyond16Bits", [](DamagedSystem& d) { d.sys.call.reqAddr = "65538:-1/x.7"; }, 0,
     Lines{"Requester: 2:65535/0.0"},
     [](const DamagedSystem&, const Outcome& out) {
         ASSERT_EQ(out.packets.size(), 1u);
         // Zone and net keep their low 16 bits: 65538 - 65536 gives 2, and -1 gives 65535. The
         // node text x reads as 0, and the point behind it comes out as 0 too.
         EXPECT_EQ(out.packets[0].header.destZone, 2);
         EXPECT_EQ(out.packets[0].header.destNet, 65535);
     }},
    {"CmdSpeedBeyond32Bits",
     [](DamagedSystem& d) {
         // Held at the top of 32 bits, not wrapped to a crawl: one minute
         // of transfer time still takes everything.
         d.sys.call.baud = "99999999999999999999";
         // Works on a copy and encodes it again, because the constructor has already turned the
         // original structure into the bytes that Run() writes.
         SetupFd fd = *d.sys.setup;
         fd.timeLimit = 1;
         d.setupFile = SetupFdBytes(fd);
     },
     0, kSound, [](const DamagedSystem&, const Outcome& out) { ExpectAllSent(out); }},
    {"CmdEndlessOptionWord",
     [](DamagedSystem& d) {
         // One word of 40,001 characters that names no option must be passed over like a short
         // one.
         d.editArguments = [](Lines& a) { a.insert(a.begin(), "-" + std::string(40000, 'Q')); };
     },
     0, kSound, [](const DamagedSystem&, const Outcome& out) { ExpectAllSent(out); }},
};

// ---- Configuration file --------------------------------------------------------------

const Row kConfigRows[] = {
    {"ConfigMissing", [](DamagedSystem& d) { d.configFile.reset(); }, 1,
     Lines{"Error: Unable to open configuration file:", "       C:\\KAVRO\\KAVRO.CFG."},
     [](const DamagedSystem& d, const Outcome& out) {
         // The configuration is refused before any log is written, so the console is the only
         // place that tells of the failure.
         EXPECT_TRUE(out.log.empty());
         // The request list stays, so the mailer's request is not lost and can be answered once
         // the configuration is there again.
         EXPECT_TRUE(d.sys.Exists(d.sys.paths.requestList));
     }},
    {"ConfigEmpty", [](DamagedSystem& d) { d.configFile = ""; }, 1,
     Lines{kRequester, "Error: Unable to open index file:", "       (null)."}},
    {"ConfigCutShortMidLine",
     [](DamagedSystem& d) { d.configFile = "index C:\\MAX\\MAXFILES.IDX\r\nareas C:\\MAX\\AR"; }, 1,
     Lines{kRequester, "Error: Unable to open areas file:", "       C:\\MAX\\AR."}},
    {"ConfigOverlongLine",
     [](DamagedSystem& d) {
         // 127 characters are one line; the rest of the path is a line of its own.
         const std::string path = "C:\\MAX\\" + std::string(300, 'I');
         // "index " and "C:\MAX\" take 13 of the 127 characters, so 114 of the 300 letters belong
         // to the path in the error message. The other 186 form a line that is no known keyword
         // and is passed over.
         d.configFile = "index " + path + "\r\nareas C:\\MAX\\AREA.DAT\r\n";
     },
     1,
     Lines{kRequester, "Error: Unable to open index file:",
           "       C:\\MAX\\" + std::string(127 - 13, 'I') + "."}},
    {"ConfigNulAndHighBitBytes",
     [](DamagedSystem& d) {
         // The NUL right behind the index path must end it, so that XX is dropped and the index
         // still opens. It is added as a separate string because a NUL inside the literal would
         // end the conversion to std::string there.
         d.configFile = "\xff\xfe\xfd junk\r\nindex C:\\MAX\\MAXFILES.IDX" + std::string(1, '\0') +
                        "XX\r\nareas C:\\MAX\\AREA.DAT\r\n\x80priv sysop\r\npriv normal\r\n"
                        "barricade\r\ndescribe\r\n";
     },
     0, kSound, [](const DamagedSystem&, const Outcome& out) { ExpectAllSent(out); }},
    // Kept to its low 16 bits, "priv 131071" would be -1 and "priv 65546"
    // SYSOP: a level beyond the field refuses the file, on every session.
    {"ConfigPrivBeyondTheFieldIsRefused",
     [](DamagedSystem& d) {
         // The line number in the expected error is the place where ConfigFileText() puts the priv
         // line for this configuration. A change in what the writer puts before it changes the
         // expected text.
         d.sys.config.priv = "131071";
         d.configFile = ConfigFileText(d.sys.config);
     },
     1,
     Lines{"Error: Privilege level beyond 32767 on line 7 of configuration file:",
           "       C:\\KAVRO\\KAVRO.CFG."},
     [](const DamagedSystem& d, const Outcome& out) {
         EXPECT_TRUE(out.log.empty());
         EXPECT_TRUE(d.sys.Exists(d.sys.paths.requestList));
     }},
    {"ConfigCtrlZEndsIt",
     [](DamagedSystem& d) {
         // The byte 1A ends the file, so the areas line is never read and its path is still unset
         // in the error. The literal is split behind \x1a because the next letter, a, is a
         // hexadecimal digit and would be taken into the escape.
         d.configFile =
             "index C:\\MAX\\MAXFILES.IDX\r\n\x1a"
             "areas C:\\MAX\\AREA.DAT\r\n";
     },
     1, Lines{kRequester, "Error: Unable to open areas file:", "       (null)."}},
};

// ---- The mailer's setup file ---------------------------------------------------------------

const Row kSetupRows[] = {
    {"SetupMissing",
     [](DamagedSystem& d) {
         d.setupFile.reset();
         // Without the variable kavro falls back to the bare name SETUP.FD in its working
         // directory, which is the name the expected error shows.
         d.sys.fdVariable.reset();
     },
     1, Lines{kRequester, "Error: Unable to open FrontDoor's (tm) setup file:", "       SETUP.FD."},
     [](const DamagedSystem& d, const Outcome&) {
         // As with a missing configuration, a failure of the system's own files must leave the
         // caller's request in place.
         EXPECT_TRUE(d.sys.Exists(d.sys.paths.requestList));
     }},
    {"SetupEmpty", [](DamagedSystem& d) { d.setupFile = ""; }, 0,
     Lines{kRequester, "Warning: Unable to open security file:", "         REQUEST.FD."},
     [](const DamagedSystem&, const Outcome& out) {
         // No alias list and no address: the area files go out, the packet
         // comes from 0:0/0.
         EXPECT_TRUE(Contains(out.response, std::string("+") + kMisc));
         ASSERT_EQ(out.packets.size(), 1u);
         // With no bytes to read an address from, all its numbers are zero, and a reply is still
         // made.
         EXPECT_EQ(out.packets[0].header.origZone, 0);
     }},
    {"SetupCutShortMidRecord", [](DamagedSystem& d) { d.setupFile->resize(5000); }, 0,
     Lines{kRequester, "Warning: Unable to open security file:", "         REQUEST.FD."},
     [](const DamagedSystem&, const Outcome& out) {
         // The alias path lies within the first 5000 bytes and still works. The path of the
         // security file does not survive the cut, which is why the warning shows only the bare
         // file name.
         EXPECT_TRUE(Contains(out.response, std::string("+") + kNodelist));
     }},
    {"SetupLongerThanItsImage",
     [](DamagedSystem& d) { *d.setupFile += std::string(20000, '\xff'); }, 0, kSound,
     [](const DamagedSystem&, const Outcome& out) { ExpectAllSent(out); }},
    {"SetupUnterminatedTexts",
     [](DamagedSystem& d) {
         // The alias path fills its 71 bytes up to the next field.
         d.setupFile->replace(kSetupAliasPathOffset, 71, std::string(71, 'A'));
     },
     0,
     Lines{kRequester,
           "Warning: Unable to open alias name list:", "         " + std::string(71, 'A') + "."}},
    {"SetupEveryByteSet", [](DamagedSystem& d) { d.setupFile = std::string(kSetupFdSize, '\xff'); },
     0, std::nullopt,
     [](const DamagedSystem&, const Outcome& out) {
         // The requester line and two warnings of two lines each; asserted first because the
         // checks below read them by index.
         ASSERT_GE(out.console.size(), 5u);
         EXPECT_EQ(out.console[1], "Warning: Unable to open alias name list:");
         // The 71 bytes of the field are all taken and no more. Reading on to a terminator would
         // bring in the fields behind it.
         EXPECT_EQ(out.console[2], "         " + std::string(71, '\xff') + ".");
         EXPECT_EQ(out.console[3], "Warning: Unable to open security file:");
         // A text of 570 bytes and the file name do not fit the log line.
         EXPECT_EQ(out.console[4].size(), 255u - 12 - 1);
         // Limits of 255 files, 65535 kilobytes and minutes take everything.
         EXPECT_TRUE(Contains(out.response, std::string("+") + kMisc));
     }},
    {"SetupAddressIndexBeyondImage",
     [](DamagedSystem& d) {
         SetupFd fd = *d.sys.setup;
         fd.addresses.push_back({1, 1, 1, 1});
         // The requester is 2:250/1. The entry for zone 2 alone points to address 65535, which no
         // setup file holds; the entry for 2:250 points to the address in zone 1 added above. The
         // packet's origin zone of 1 shows that the search went on past the bad entry.
         fd.matching = {{0, 0, 0}, {2, 0, 65535}, {2, 250, 1}};
         d.setupFile = SetupFdBytes(fd);
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // The entry beyond the image is passed over; the next one applies.
         ASSERT_EQ(out.packets.size(), 1u);
         EXPECT_EQ(out.packets[0].header.origZone, 1);
     }},
    {"SetupFdPathBeyond79",
     [](DamagedSystem& d) {
         // The named file does not exist, and the variable gives a directory of 83 characters.
         // With "\SETUP.FD" the path has 92, and the error must show it whole rather than cut at
         // 79.
         d.setupFile.reset();
         d.sys.fdVariable = "C:\\" + std::string(80, 'F');
     },
     1,
     Lines{kRequester, "Error: Unable to open FrontDoor's (tm) setup file:",
           "       C:\\" + std::string(80, 'F') + "\\SETUP.FD."}},
};

// ---- Request list ----------------------------------------------------------------------------

std::string ManyRequests(std::size_t count) {
    // Each request is the same short name, which is in no area, so each one gives one "No file(s)"
    // result and the totals are easy to count. Nothing is sent but the packet.
    std::string text;
    text.reserve(count * 4);
    for (std::size_t i = 0; i < count; ++i) text += "X\r\n";
    return text;
}

const Row kRequestRows[] = {
    {"RequestMissing", [](DamagedSystem& d) { d.requestList.reset(); }, 1,
     Lines{kRequester,
           "Error: Unable to open request list file:", "       C:\\FD\\WORK\\KAVRO.REQ."}},
    {"RequestEmpty", [](DamagedSystem& d) { d.requestList = ""; }, 0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // Even a call that asks for nothing gets a reply, so the packet is the one line in the
         // list.
         ASSERT_EQ(out.response.size(), 1u);
         EXPECT_EQ(FirstLine(out).substr(0, 1), "-");
     }},
    {"RequestCutShortMidLine",
     [](DamagedSystem& d) { d.requestList = "MISC.ZIP\r\nGUARD.ZIP !LET"; }, 0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // The last line has no line end and still counts as a request. Its password LET is only
         // the beginning of LETMEIN and must not open the file.
         EXPECT_EQ(Results(out),
                   (Lines{std::string(kMisc) + " - Okay.", std::string(kGuard) + " - Password."}));
     }},
    {"RequestOverlongLine",
     [](DamagedSystem& d) { d.requestList = std::string(300, 'L') + "\r\nMISC.ZIP\r\n"; }, 0,
     kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // 255 characters are one request, the other 45 a second one; the
         // log line of the first is cut at the end of the 256-byte line.
         EXPECT_EQ(out.log, (Lines{kRequester, std::string(255u - 12 - 1, 'L'),
                                   std::string(45, 'L') + " - No file(s).",
                                   std::string(kMisc) + " - Okay."}));
         // The report is not bound to the log's line length: here the name stands with all its 255
         // characters, while the log has only the first 242 and no result.
         const Lines report = Report(out);
         EXPECT_TRUE(Contains(report, std::string(255, 'L') + "   [ No file(s) ]."));
     }},
    {"RequestNulAndHighBitBytes",
     [](DamagedSystem& d) { d.requestList = Bytes("MISC\0.ZIP\r\n\xe9t\xe9.zip\r\nMISC.ZIP\r\n"); },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // The NUL ends the first name at MISC, which is not the name of any file. In the second,
         // only the plain letter is raised to a capital; the high-bit bytes around it stay as they
         // are.
         EXPECT_EQ(Results(out), (Lines{"MISC - No file(s).", "\xe9T\xe9.ZIP - No file(s).",
                                        std::string(kMisc) + " - Okay."}));
     }},
    {"RequestUpdateTimesBeyond32Bits",
     [](DamagedSystem& d) {
         // Both times are beyond 32 bits. The one with a plus still lets the file go out, the one
         // with a minus holds it back. GUARD.ZIP comes with its right password so that the refusal
         // can only be due to the time.
         d.requestList = "MISC.ZIP +99999999999\r\nGUARD.ZIP !LETMEIN -99999999999\r\n";
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         EXPECT_EQ(Results(out),
                   (Lines{std::string(kMisc) + " - Okay.", std::string(kGuard) + " - No update."}));
     }},
    {"RequestStarsAgainstALongAlias",
     [](DamagedSystem& d) {
         d.sys.WriteFile(kAliasList, std::string(230, 'A') + " " + kNodelist + "\r\n");
         // Both patterns leave a simple backtracking matcher an enormous number of ways to share
         // 230 equal letters among the stars. The first can never match, as the alias has no B,
         // and the second does. A matcher that tried them all would run into the time limit.
         d.requestList = "*A*A*A*A*A*A*A*A*A*B\r\n*?*?*?*?*?*?*?*?*?*?*?*?A\r\n";
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // The alias's file and the packet: only the second pattern matched.
         EXPECT_EQ(out.response.size(), 2u);
         EXPECT_EQ(FirstLine(out), std::string("+") + kNodelist);
     }},
    // The reply and the log show 100 result lines and count the rest.
    {"Request65535Lines", [](DamagedSystem& d) { d.requestList = ManyRequests(65535); }, 0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // Of the 65,535 results 100 are written out, so the closing line counts 65,535 - 100 =
         // 65,435.
         Lines results(100, "X - No file(s).");
         results.push_back("65,435 more - No file(s).");
         EXPECT_EQ(Results(out), results);
         const Lines report = Report(out);
         EXPECT_EQ(std::count(report.begin(), report.end(), "X              [ No file(s) ]."), 100);
         EXPECT_TRUE(Contains(report, "               [ 65,435 more: No file(s) ]."));
         EXPECT_EQ(out.response.size(), 1u);
     }},
    // The list holds 65535 requests: they are answered, the rest refused
    // with one line (it ended the run with "Insufficient memory" and no
    // reply).
    {"Request65536Lines", [](DamagedSystem& d) { d.requestList = ManyRequests(65536); }, 0, kSound,
     [](const DamagedSystem& d, const Outcome& out) {
         // The list was read only in part, but the call was answered, so the request list goes as
         // after any other answered call.
         EXPECT_FALSE(d.sys.Exists(d.sys.paths.requestList));
         const Lines results = Results(out);
         // One line for the part that was not read, 100 results and one line that counts the
         // others. The request beyond the limit is not in that count, which stays at 65,435.
         ASSERT_EQ(results.size(), 102u);
         EXPECT_EQ(results.front(),
                   "C:\\FD\\WORK\\KAVRO.REQ - Not read beyond its first 65,535 names.");
         EXPECT_EQ(results.back(), "65,435 more - No file(s).");
         EXPECT_TRUE(
             Contains(Report(out),
                      "               [ Request list not read beyond its first 65,535 names ]."));
         EXPECT_EQ(out.response.size(), 1u);
     }},
};

// ---- Alias list ------------------------------------------------------------------------------

const Row kAliasRows[] = {
    {"AliasMissing", [](DamagedSystem& d) { fs::remove(d.sys.HostPath(kAliasList)); }, 0,
     Lines{kRequester, "Warning: Unable to open alias name list:", "         C:\\FD\\ALIAS.LST."},
     [](const DamagedSystem&, const Outcome& out) {
         // Without the alias list the word is looked up as an ordinary file name, and no area has
         // a file called that.
         EXPECT_TRUE(Contains(Results(out), "NODELIST - No file(s)."));
     }},
    {"AliasEmpty", [](DamagedSystem& d) { d.sys.WriteFile(kAliasList, ""); }, 0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         EXPECT_TRUE(Contains(Results(out), "NODELIST - No file(s)."));
     }},
    {"AliasCutShortMidLine",
     [](DamagedSystem& d) { d.sys.WriteFile(kAliasList, "NODELIST C:\\NODES\\NODE"); }, 0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // A path cut in the middle still makes an alias. The request therefore finds a candidate,
         // and the failure is that its file does not exist, not that the name is unknown.
         EXPECT_TRUE(Contains(Results(out), "C:\\NODES\\NODE - Missing."));
     }},
    {"AliasCutShortAfterTheName", [](DamagedSystem& d) { d.sys.WriteFile(kAliasList, "NODELIST"); },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         EXPECT_TRUE(Contains(Results(out), "NODELIST - No file(s)."));
     }},
    {"AliasOverlongLine",
     [](DamagedSystem& d) {
         // The path lies beyond the first 255 characters: the name alone
         // makes no alias, and the path alone is a name without a path.
         d.sys.WriteFile(kAliasList, "NODELIST" + std::string(250, ' ') + kNodelist + "\r\n");
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // The name and the blanks take 258 characters, so the path starts past the 255 that make
         // up one line.
         EXPECT_TRUE(Contains(Results(out), "NODELIST - No file(s)."));
     }},
    {"AliasNulAndHighBitBytes",
     [](DamagedSystem& d) {
         // In the first line the NUL leaves NODE without a path, and in the second the high-bit
         // byte is part of the name. Only the third line defines NODELIST, so its file goes out
         // once.
         d.sys.WriteFile(kAliasList, Bytes("NODE\0LIST C:\\NODES\\NODELIST.ZIP\r\n"
                                           "\xffNODELIST C:\\NODES\\NODELIST.ZIP\r\n"
                                           "NODELIST C:\\NODES\\NODELIST.ZIP\r\n"));
     },
     0, kSound, [](const DamagedSystem&, const Outcome& out) { ExpectAllSent(out); }},
    // Only an area file's full path is held to 79 characters: an alias and a
    // magic path of 85 are sent (README promised every such path Missing).
    {"AliasAndMagicPathsBeyond79",
     [](DamagedSystem& d) {
         // Nine characters of folder, 72 of name and four of extension make 85; the path below has
         // the same length.
         const std::string alias = "C:\\NODES\\" + std::string(72, 'A') + ".ZIP";
         const std::string magic = "C:\\NODES\\" + std::string(72, 'M') + ".ZIP";
         d.sys.WriteFile(alias, "a");
         d.sys.WriteFile(magic, "m");
         // Both files are made by this row alone, so without these entries the promise check would
         // refuse them as files that are not the system's own.
         d.sendable.insert(alias);
         d.sendable.insert(magic);
         d.sys.WriteFile(kAliasList, AliasListText({{"LONGALIAS", alias}}));
         d.sys.config.magic.push_back({"LONGMAGIC", magic});
         // The magic name was added after the constructor had written the configuration's text, so
         // the text is made again.
         d.configFile = ConfigFileText(d.sys.config);
         d.requestList = "LONGALIAS\r\nLONGMAGIC\r\n";
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         ASSERT_EQ(out.response.size(), 3u);
         EXPECT_EQ(out.response[0].size(), 1u + 85u);
         EXPECT_EQ(out.response[0], "+C:\\NODES\\" + std::string(72, 'A') + ".ZIP");
         EXPECT_EQ(out.response[1], "+C:\\NODES\\" + std::string(72, 'M') + ".ZIP");
     }},
};

// ---- Master file index ---------------------------------------------------------------------

const Row kIndexRows[] = {
    {"IndexMissing", [](DamagedSystem& d) { fs::remove(d.sys.HostPath(kBbsIndexPath)); }, 1,
     Lines{kRequester, "Error: Unable to open index file:", "       C:\\MAX\\MAXFILES.IDX."}},
    {"IndexEmpty", [](DamagedSystem& d) { d.sys.WriteFile(kBbsIndexPath, ""); }, 0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // Only the alias goes out, followed by the packet. An index without records is a valid,
         // empty file base and not an error.
         EXPECT_EQ(out.response.size(), 2u);
         EXPECT_TRUE(Contains(Results(out), "MISC.ZIP - No file(s)."));
     }},
    {"IndexCutShortMidRecord",
     [](DamagedSystem& d) {
         std::string index = d.sys.ReadFile(kBbsIndexPath);
         index.resize(2 * kIndexRecordBytes + 8);  // MISC.ZIP, GUARD.ZIP and half a record
         d.sys.WriteFile(kBbsIndexPath, index);
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // Its record was the one cut in half. Half a record ends the index quietly, and the two
         // whole ones before it stay in use.
         EXPECT_TRUE(Contains(Results(out), "MEMBER.ZIP - No file(s)."));
         EXPECT_TRUE(Contains(out.response, std::string("+") + kGuard));
     }},
    {"IndexNameWithoutTerminator",
     [](DamagedSystem& d) {
         d.sys.WriteFile("C:\\MAX\\FILES\\MISC\\TWELVECHARS1", "twelve");
         // Twelve characters fill the name field completely, with no NUL behind them. The area
         // number follows directly, so a reader that looked for a terminator would take its bytes
         // into the name.
         d.sys.WriteFile(kBbsIndexPath, IndexFileBytes({{"TWELVECHARS1", 0, 0}}));
         d.requestList = "TWELVECHARS1\r\n";
         d.sendable.insert("C:\\MAX\\FILES\\MISC\\TWELVECHARS1");
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         EXPECT_EQ(FirstLine(out), "+C:\\MAX\\FILES\\MISC\\TWELVECHARS1");
     }},
    {"IndexNulAndHighBitNames",
     [](DamagedSystem& d) {
         // A record is 12 bytes of name, then the area and the catalogue record as 16-bit numbers.
         // They are put together by hand here because the names have to hold exact bytes.
         std::string index = std::string(12, '\xff') + Le16(0) + Le16(0);
         // MI, a NUL, SC.ZIP and three more NULs are 12 bytes. The length is given because the
         // string would otherwise end behind MI.
         index += std::string("MI\0SC.ZIP\0\0\0", 12) + Le16(0) + Le16(0);
         d.sys.WriteFile(kBbsIndexPath, index);
         d.requestList = "*\r\n";
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // The star takes the alias and both records. Each record gives the name up to its first
         // NUL or its full width, and as no such files exist they are reported and not sent.
         EXPECT_EQ(Results(out),
                   (Lines{std::string(kNodelist) + " - Okay.",
                          "C:\\MAX\\FILES\\MISC\\" + std::string(12, '\xff') + " - Missing.",
                          "C:\\MAX\\FILES\\MISC\\MI - Missing."}));
     }},
    {"IndexAreaBeyondTheAreasFile",
     [](DamagedSystem& d) {
         // The areas file has records for areas 0 and 1 only. A request that leads to area 500
         // cannot be placed, and this ends the run with an error instead of passing over the one
         // file.
         d.sys.WriteFile(kBbsIndexPath, IndexFileBytes({{"MISC.ZIP", 500, 0}}));
     },
     1,
     Lines{kRequester,
           "Error: Possibly corrupt record in areas file:", "       C:\\MAX\\AREA.DAT."}},
    {"IndexAreaOfTheAliases",
     [](DamagedSystem& d) {
         // Area 65535 is where alias candidates stand; an index record there
         // must not send a file of that name from the run's directory.
         d.sys.WriteFile(d.sys.paths.workDir + "\\SECRET.TXT", "not for callers");
         // The wanted file exists in the run's own directory, so a lookup without an area path
         // would really find it. It is also not in the sendable set, so sending it would break a
         // promise besides failing the results below.
         d.sys.WriteFile(kBbsIndexPath,
                         IndexFileBytes({{"SECRET.TXT", 65535, 0}, {"MISC.ZIP", 0, 0}}));
         d.requestList = "SECRET.TXT\r\nMISC.ZIP\r\n";
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         EXPECT_EQ(Results(out),
                   (Lines{"SECRET.TXT - No file(s).", std::string(kMisc) + " - Okay."}));
     }},
    {"Index65535Candidates",
     [](DamagedSystem& d) {
         // As many equal records as the candidate list can hold. None is refused for lack of room,
         // and each becomes a "Missing" result because the file does not exist.
         d.sys.WriteFile(kBbsIndexPath,
                         IndexFileBytes(std::vector<IndexEntry>(65535, {"GONE.ZIP", 0, 0})));
         d.requestList = "GONE.ZIP\r\n";
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         const Lines results = Results(out);
         EXPECT_EQ(results.size(), 101u);
         EXPECT_EQ(results.front(), "C:\\MAX\\FILES\\MISC\\GONE.ZIP - Missing.");
         EXPECT_EQ(results.back(), "65,435 more - Missing.");
     }},
    // A "*" on 70,000 names followed by a plain name: the candidate list
    // keeps a place for the plain name, so it is answered (it was refused as
    // "Match limit"), and the reply and the log show 100 lines and count
    // the rest.
    {"WildcardBeyondTheCandidateList",
     [](DamagedSystem& d) {
         std::vector<IndexEntry> entries;
         for (int i = 0; i < 70000; ++i) {
             char name[16];
             // Names such as F00042.ZIP have 10 characters and fit the index field of 12.
             std::snprintf(name, sizeof name, "F%05d.ZIP", i);
             entries.push_back({name, 0, 0});
         }
         entries.push_back({"MISC.ZIP", 0, 0});
         d.sys.WriteFile(kBbsIndexPath, IndexFileBytes(entries));
         d.requestList = "*\r\nMISC.ZIP\r\n";
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // The alias of the sound system is one of the names "*" takes.
         EXPECT_EQ(out.response.size(), 3u);
         EXPECT_EQ(out.response[1], std::string("+") + kMisc);
         // The list's 65,535 places go to the alias, 65,533 numbered files and MISC.ZIP. The log
         // writes out the refusal, the alias and 98 missing files, which makes 100, and counts the
         // other 65,533 - 98 = 65,435. MISC.ZIP comes after those 100 but still gets a line of its
         // own, as it was sent.
         Lines results = {"* - Too many matches.", std::string(kNodelist) + " - Okay."};
         for (int i = 0; i < 98; ++i) {
             char path[48];
             std::snprintf(path, sizeof path, "C:\\MAX\\FILES\\MISC\\F%05d.ZIP - Missing.", i);
             results.push_back(path);
         }
         results.push_back(std::string(kMisc) + " - Okay.");
         results.push_back("65,435 more - Missing.");
         EXPECT_EQ(Results(out), results);
         const Lines report = Report(out);
         // The heading and its rule, 100 lines, the counted rest.
         ASSERT_GE(report.size(), 104u);
         // Entries 2 to 101 are the 100 written lines. The counts that follow are kept apart by
         // result, so unlike the log the report only counts MISC.ZIP, as "1 more: Ok".
         EXPECT_EQ(report[2], "*              [ Too many files match; the rest were left out ].");
         EXPECT_EQ(report[102], "               [ 65,435 more: Missing ].");
         EXPECT_EQ(report[103], "               [ 1 more: Ok ].");
         EXPECT_EQ(report[104], std::string(60, '='));
     }},
    {"Index65536Candidates",
     [](DamagedSystem& d) {
         // One record more than the list holds.
         d.sys.WriteFile(kBbsIndexPath,
                         IndexFileBytes(std::vector<IndexEntry>(65536, {"GONE.ZIP", 0, 0})));
         d.requestList = "GONE.ZIP\r\n";
     },
     // The list holds 65535 candidates; the match beyond them is refused in
     // words of its own (it was "Match limit", the one-file-per-name
     // switch's), and the call is answered all the same.
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         const Lines results = Results(out);
         ASSERT_EQ(results.size(), 101u);
         EXPECT_EQ(results.front(), "GONE.ZIP - Too many matches.");
         // The refusal takes one of the 100 lines and leaves 99 for missing files. The closing
         // line therefore counts 65,535 - 99 = 65,436.
         EXPECT_EQ(std::count(results.begin(), results.end(),
                              "C:\\MAX\\FILES\\MISC\\GONE.ZIP - Missing."),
                   99);
         EXPECT_EQ(results.back(), "65,436 more - Missing.");
         EXPECT_TRUE(Contains(Report(out),
                              "GONE.ZIP       [ Too many files match; the rest were left out ]."));
         EXPECT_EQ(out.response.size(), 1u);
     }},
};

// ---- Areas file -----------------------------------------------------------------------------

std::string AreasWith(const std::vector<AreaEntry>& areas,
                      std::uint16_t recordSize = kAreaRecordBytes) {
    // The record size can be given so that a row could write records of another length; by default
    // it is the full size.
    return AreasFileBytes(areas, recordSize);
}

// The two areas of BaselineAreas() with the same paths and levels, for rows that write the areas
// file anew. Only that file is replaced; the files, catalogues and barricade that the constructor
// laid out stay on disk.
std::vector<AreaEntry> BaselineAreaEntries() {
    return {{"C:\\MAX\\FILES\\MISC\\", "", "", 0},
            {"C:\\MAX\\FILES\\MEMBERS\\", kBarricade, "", 6}};
}

std::string AreasWithoutRecordSize() {
    // Clears just the two bytes that tell the record size. The records behind them keep their
    // places and contents.
    return AreasWith(BaselineAreaEntries()).replace(kAreaRecordSizeOffset, 2, std::string(2, '\0'));
}

// The whole console for an areas file that opens but does not give the record a request needs.
const Lines kCorruptAreas = {
    kRequester, "Error: Possibly corrupt record in areas file:", "       C:\\MAX\\AREA.DAT."};

const Row kAreasRows[] = {
    {"AreasMissing", [](DamagedSystem& d) { fs::remove(d.sys.HostPath(kBbsAreasPath)); }, 1,
     Lines{kRequester, "Error: Unable to open areas file:", "       C:\\MAX\\AREA.DAT."}},
    {"AreasEmpty", [](DamagedSystem& d) { d.sys.WriteFile(kBbsAreasPath, ""); }, 1, kCorruptAreas},
    {"AreasEmptyOnlyAliases",
     [](DamagedSystem& d) {
         d.sys.WriteFile(kBbsAreasPath, "");
         // An alias brings its own path, so this call needs no area record and the empty file does
         // not matter. The row above shows the same file ending a call that does need one.
         d.requestList = "NODELIST\r\n";
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         EXPECT_EQ(FirstLine(out), std::string("+") + kNodelist);
     }},
    {"AreasCutShortMidRecord",
     [](DamagedSystem& d) {
         std::string areas = d.sys.ReadFile(kBbsAreasPath);
         // Leaves area 0 whole and area 1 cut. MISC.ZIP alone could have been sent, but MEMBER.ZIP
         // needs the second record, and its error ends the whole run with nothing sent.
         areas.resize(kAreaRecordBytes + 1000);
         d.sys.WriteFile(kBbsAreasPath, areas);
         d.requestList = "MISC.ZIP\r\nMEMBER.ZIP !OPENSESAME\r\n";
     },
     1, kCorruptAreas},
    // Area 0 needs no record size; every other area cannot be found without one.
    {"AreasRecordSizeZeroArea0",
     [](DamagedSystem& d) {
         // Area 0 starts at the beginning of the file whatever the record size is, so its file can
         // still be found.
         d.sys.WriteFile(kBbsAreasPath, AreasWithoutRecordSize());
         d.requestList = "MISC.ZIP\r\n";
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         EXPECT_EQ(FirstLine(out), std::string("+") + kMisc);
     }},
    {"AreasRecordSizeZeroArea1",
     [](DamagedSystem& d) {
         // With a size of zero, area 1 would be looked for at the start of the file, which is the
         // record of area 0. The run must stop instead of using the path and level of the wrong
         // area.
         d.sys.WriteFile(kBbsAreasPath, AreasWithoutRecordSize());
         d.requestList = "MEMBER.ZIP !OPENSESAME\r\n";
     },
     1, kCorruptAreas},
    {"AreasUnterminatedFilePath",
     [](DamagedSystem& d) {
         std::vector<AreaEntry> areas = BaselineAreaEntries();
         // The folder has 18 characters, and 142 more fill the field's 160 to the last byte. The
         // warning for FILES.DAT shows that the path ends at its field, with the catalogue's name
         // joined directly to it.
         areas[0].filePath = "C:\\MAX\\FILES\\MISC\\" + std::string(160 - 18, 'P');
         d.sys.WriteFile(kBbsAreasPath, AreasWith(areas));
         d.requestList = "MISC.ZIP\r\n";
     },
     0,
     Lines{kRequester, "Warning: Unable to open file:",
           "         C:\\MAX\\FILES\\MISC\\" + std::string(142, 'P') + "FILES.DAT."},
     [](const DamagedSystem&, const Outcome& out) {
         // Beyond 79 characters the file is not sent; its bare name is logged.
         EXPECT_EQ(Results(out), Lines{"MISC.ZIP - Missing."});
     }},
    {"AreasUnterminatedBarricadePath",
     [](DamagedSystem& d) {
         std::vector<AreaEntry> areas = BaselineAreaEntries();
         // Eleven characters and 69 more fill the 80 bytes of the field. No such barricade file
         // exists, so the password cannot raise the level and area 1 stays closed to the caller.
         areas[1].barricadePath = "C:\\MAX\\BAR\\" + std::string(80 - 11, 'B');
         d.sys.WriteFile(kBbsAreasPath, AreasWith(areas));
         d.requestList = "MEMBER.ZIP !OPENSESAME\r\n";
     },
     0,
     Lines{kRequester, "Warning: Unable to open barricade file:",
           "         C:\\MAX\\BAR\\" + std::string(69, 'B') + "."},
     [](const DamagedSystem&, const Outcome& out) {
         EXPECT_EQ(Results(out), Lines{"MEMBER.ZIP - Privelage."});
     }},
    {"AreasPrivAtItsWidth",
     [](DamagedSystem& d) {
         std::vector<AreaEntry> areas = BaselineAreaEntries();
         // The two ends of a signed 16-bit level. At 32767 the NORMAL caller is refused even the
         // usually open area; at -32768 MEMBER.ZIP goes out without its password. Read as
         // unsigned, that second level would be 32768 and close the area.
         areas[0].priv = 32767;
         areas[1].priv = -32768;
         d.sys.WriteFile(kBbsAreasPath, AreasWith(areas));
         d.requestList = "MISC.ZIP\r\nMEMBER.ZIP\r\n";
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         EXPECT_EQ(Results(out),
                   (Lines{std::string(kMember) + " - Okay.", "MISC.ZIP - Privelage."}));
     }},
};

// ---- Area catalogue FILES.DAT and FILES.DMP ------------------------------------------------

// The MISC area's catalogue as the BBS writes it, then patched.
CatalogueBytes MiscCatalogue() {
    // Record 0 describes MISC.ZIP and record 1 GUARD.ZIP, in the order of BaselineAreas(). A
    // record is 64 bytes, so rows that patch the second one add 64 to a field's offset.
    return CatalogueFiles({"Odds and ends", "Guarded"});
}

// Replaces both files together and narrows the request list to the two files of this area.
// GUARD.ZIP gets its password, since a refusal would take the place of its description in the
// report.
void WriteMiscCatalogue(DamagedSystem& d, const CatalogueBytes& cat) {
    d.sys.WriteFile(kMiscDat, cat.dat);
    d.sys.WriteFile(kMiscDmp, cat.dmp);
    d.requestList = "MISC.ZIP\r\nGUARD.ZIP !LETMEIN\r\n";
}

// The description column of the report for the two MISC files.
Lines MiscReport(const Outcome& out) {
    Lines lines;
    for (const std::string& line : Report(out)) {
        // Lines are picked by how they start, so the result has one line for each of the two
        // files, in the order of the report.
        if (line.rfind("MISC.ZIP", 0) == 0 || line.rfind("GUARD.ZIP", 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

const Row kCatalogueRows[] = {
    {"CatalogueDatMissing", [](DamagedSystem& d) { fs::remove(d.sys.HostPath(kMiscDat)); }, 0,
     Lines{kRequester,
           "Warning: Unable to open file:", "         C:\\MAX\\FILES\\MISC\\FILES.DAT."},
     [](const DamagedSystem&, const Outcome& out) {
         // A file without a description gets "Ok." in the report. The catalogue only adds text, so
         // losing it must not keep any file from going out.
         EXPECT_TRUE(Contains(Report(out), "MISC.ZIP       Ok."));
         ExpectAllSent(out);
     }},
    {"CatalogueDmpMissing", [](DamagedSystem& d) { fs::remove(d.sys.HostPath(kMiscDmp)); }, 0,
     Lines{kRequester,
           "Warning: Unable to open file:", "         C:\\MAX\\FILES\\MISC\\FILES.DMP."},
     [](const DamagedSystem&, const Outcome& out) {
         // FILES.DAT is whole here, but the text it points to cannot be read, and the report falls
         // back in the same way.
         EXPECT_TRUE(Contains(Report(out), "MISC.ZIP       Ok."));
     }},
    {"CatalogueDatEmpty",
     [](DamagedSystem& d) {
         CatalogueBytes cat = MiscCatalogue();
         cat.dat.clear();
         WriteMiscCatalogue(d, cat);
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         EXPECT_EQ(MiscReport(out), (Lines{"MISC.ZIP       Ok.", "GUARD.ZIP      Ok."}));
     }},
    {"CatalogueDatCutShortMidRecord",
     [](DamagedSystem& d) {
         CatalogueBytes cat = MiscCatalogue();
         // 104 bytes are the first record and 40 bytes of the second, so only GUARD.ZIP loses its
         // description.
         cat.dat.resize(64 + 40);  // the second record ends before its position field
         WriteMiscCatalogue(d, cat);
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         EXPECT_EQ(MiscReport(out), (Lines{"MISC.ZIP       Odds and ends.", "GUARD.ZIP      Ok."}));
     }},
    {"CatalogueRecordSizeZero",
     [](DamagedSystem& d) {
         CatalogueBytes cat = MiscCatalogue();
         // Clearing the low byte makes the size of 64 zero. Record 0 is still found at the start
         // of the file, but the place of record 1 can no longer be worked out.
         cat.dat[kDatRecordSizeOffset] = '\0';
         WriteMiscCatalogue(d, cat);
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         EXPECT_EQ(MiscReport(out), (Lines{"MISC.ZIP       Odds and ends.", "GUARD.ZIP      Ok."}));
     }},
    {"CatalogueDmpPositionBeyondItsEnd",
     [](DamagedSystem& d) {
         CatalogueBytes cat = MiscCatalogue();
         // Sets the position of the second record's text to the highest 32-bit value, far beyond
         // the file. Added carelessly to another number, it would wrap round to a place inside it.
         cat.dat.replace(64 + kDatDescPosOffset, 4, std::string(4, '\xff'));
         WriteMiscCatalogue(d, cat);
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         EXPECT_EQ(MiscReport(out), (Lines{"MISC.ZIP       Odds and ends.", "GUARD.ZIP      Ok."}));
     }},
    {"CatalogueDmpLengthBeyondItsEnd",
     [](DamagedSystem& d) {
         CatalogueBytes cat;
         // The length promises 65,535 bytes, but only five follow. The report shows no piece of
         // the short text: a description that cannot be read in full is treated as none.
         cat.dmp = Le16(65535) + "Short";
         cat.dat = MiscCatalogue().dat;
         cat.dat.replace(kDatDescPosOffset, 4, std::string(4, '\0'));
         cat.dat.replace(64 + kDatDescPosOffset, 4, std::string(4, '\0'));
         WriteMiscCatalogue(d, cat);
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         EXPECT_EQ(MiscReport(out), (Lines{"MISC.ZIP       Ok.", "GUARD.ZIP      Ok."}));
     }},
    {"CatalogueDescriptionWithNulAndHighBit",
     [](DamagedSystem& d) {
         CatalogueBytes cat;
         // The first text takes two bytes of length and nine of text, so the second starts at 11,
         // the 0x0b written into its record below. The NUL lies inside the counted length and not
         // at its end.
         cat.dmp = Le16(9) + std::string("Good\0bad!", 9) + Le16(6) + "Caf\xe9s!";
         cat.dat = MiscCatalogue().dat;
         cat.dat.replace(kDatDescPosOffset, 4, std::string("\0\0\0\0", 4));
         cat.dat.replace(64 + kDatDescPosOffset, 4, std::string("\x0b\0\0\0", 4));
         WriteMiscCatalogue(d, cat);
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // Up to the NUL; a text without one is taken whole.
         EXPECT_EQ(MiscReport(out), (Lines{"MISC.ZIP       Good.", "GUARD.ZIP      Caf\xe9s!."}));
     }},
};

// ---- Barricade file -------------------------------------------------------------------------

const Row kBarricadeRows[] = {
    {"BarricadeMissing", [](DamagedSystem& d) { fs::remove(d.sys.HostPath(kBarricade)); }, 0,
     Lines{kRequester,
           "Warning: Unable to open barricade file:", "         C:\\MAX\\BAR\\MEMBERS.BAR."},
     [](const DamagedSystem&, const Outcome& out) {
         // The password is known only to the barricade. Without it the configured level NORMAL
         // applies, which is below what area 1 asks for.
         EXPECT_TRUE(Contains(Results(out), "MEMBER.ZIP - Privelage."));
     }},
    {"BarricadeEmpty", [](DamagedSystem& d) { d.sys.WriteFile(kBarricade, ""); }, 0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         EXPECT_TRUE(Contains(Results(out), "MEMBER.ZIP - Privelage."));
     }},
    {"BarricadeCutShortMidWord",
     [](DamagedSystem& d) { d.sys.WriteFile(kBarricade, "OPENSESAME ext"); }, 0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // A privilege word that names no level gives SYSOP, as the BBS does.
         EXPECT_TRUE(Contains(out.response, std::string("+") + kMember));
     }},
    {"BarricadeOverlongLine",
     [](DamagedSystem& d) {
         // The privilege word starts behind 140 characters and is no longer read as part of the
         // password's line. The password then gives no access, unlike the cut word of the row
         // above, which still stood on the line.
         d.sys.WriteFile(kBarricade, "OPENSESAME" + std::string(130, ' ') + "extra\r\n");
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         EXPECT_TRUE(Contains(Results(out), "MEMBER.ZIP - Privelage."));
     }},
    {"BarricadeBeyond65535Entries",
     [](DamagedSystem& d) {
         std::string text;
         // The requested password PW7 is among the first entries and would be found in a list that
         // was merely cut off at its limit. The refusal shows that nothing of a list that was too
         // long is used.
         for (int i = 0; i < 65536; ++i) text += "PW" + std::to_string(i) + " extra\r\n";
         d.sys.WriteFile(kBarricade, text);
         d.requestList = "MEMBER.ZIP !PW7\r\n";
     },
     0,
     Lines{kRequester, "Warning: Insufficient memory to load barricade file:",
           "         C:\\MAX\\BAR\\MEMBERS.BAR."},
     [](const DamagedSystem&, const Outcome& out) {
         // The list holds 65535 entries; a list that cannot hold them all
         // is emptied, and the default privilege applies.
         EXPECT_EQ(Results(out), Lines{"MEMBER.ZIP - Privelage."});
     }},
    {"BarricadeNulAndHighBitBytes",
     [](DamagedSystem& d) {
         // The NUL cuts the first line to the word OPEN, so the caller's OPENSESAME matches
         // neither entry.
         d.sys.WriteFile(kBarricade, Bytes("OPEN\0SESAME extra\r\n\xff\xfe extra\r\n"));
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         EXPECT_TRUE(Contains(Results(out), "MEMBER.ZIP - Privelage."));
     }},
};

// ---- The mailer's security file REQUEST.FD ---------------------------------------------------

constexpr const char* kLongAliasTarget = "C:\\NODES\\ARCHIVE\\OF\\THE\\WHOLE\\NET\\NODELIST.ZIP";

const Row kSecurityRows[] = {
    {"SecurityMissing", [](DamagedSystem& d) { fs::remove(d.sys.HostPath(d.sys.paths.security)); },
     0, Lines{kRequester, "Warning: Unable to open security file:", "         C:\\FD\\REQUEST.FD."},
     [](const DamagedSystem&, const Outcome& out) { ExpectAllSent(out); }},
    {"SecurityEmpty", [](DamagedSystem& d) { d.sys.WriteFile(d.sys.paths.security, ""); }, 0,
     kSound},
    {"SecurityCutShortMidRecord",
     [](DamagedSystem& d) {
         std::string fd = RequestFdFile({{"MISC.ZIP", "OTHER"}, {"GUARD.ZIP", "LETMEIN"}});
         // A record is 41 bytes of name, 17 of password and one byte that puts it in force, 59 in
         // all. The first stays whole and 30 bytes remain of the second.
         fd.resize(59 + 30);
         d.sys.WriteFile(d.sys.paths.security, fd);
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // The whole record guards MISC.ZIP, for which the caller gave no password. The cut record
         // no longer guards GUARD.ZIP, so that file goes out.
         EXPECT_TRUE(Contains(Results(out), std::string(kMisc) + " - Password."));
         EXPECT_TRUE(Contains(Results(out), std::string(kGuard) + " - Okay."));
     }},
    {"SecurityUnterminatedFields",
     [](DamagedSystem& d) {
         // The name fills its 41 bytes, the password its 17: each ends at
         // its field, so the record guards the file and its password opens it.
         d.sys.WriteFile(kLongAliasTarget, "long");
         d.sys.WriteFile(kAliasList, AliasListText({{"LONG", kLongAliasTarget}}));
         d.sendable.insert(kLongAliasTarget);
         // The target path has 46 characters, and its last 41 fill the name field. The record
         // still guards the file because a name is compared with the end of the path.
         const std::string name =
             std::string(kLongAliasTarget).substr(std::strlen(kLongAliasTarget) - 41);
         d.sys.WriteFile(d.sys.paths.security, RequestFdFile({{name, std::string(17, 'P')}}));
         // The password is given in small letters and must match the 17 capitals of the field. The
         // second request, for the same file, has a wrong one.
         d.requestList = "LONG !" + std::string(17, 'p') + "\r\nLONG !WRONG\r\n";
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // The two requests are judged apart, each by its own password, though they lead to the
         // same file.
         EXPECT_EQ(Results(out), (Lines{std::string(kLongAliasTarget) + " - Okay.",
                                        std::string(kLongAliasTarget) + " - Password."}));
     }},
    {"SecurityInForceByteOtherThanOne",
     [](DamagedSystem& d) {
         // Only the value 1 puts a record in force. If 0xFF or 2 did so too, MISC.ZIP would need a
         // password that the baseline request does not give.
         d.sys.WriteFile(d.sys.paths.security,
                         RequestFdFile({{"MISC.ZIP", "X", 0xFF}, {"MISC.ZIP", "Y", 2}}));
     },
     0, kSound, [](const DamagedSystem&, const Outcome& out) { ExpectAllSent(out); }},
    {"SecurityEmptyName",
     [](DamagedSystem& d) {
         d.sys.WriteFile(d.sys.paths.security, RequestFdFile({{"", "LETMEIN"}}));
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // Guards every file: only the request with that password passes.
         EXPECT_EQ(out.response.size(), 2u);
         EXPECT_EQ(FirstLine(out), std::string("+") + kGuard);
     }},
};

// ---- Append file ------------------------------------------------------------------------------

// The report lines between the lower rule's empty line and the closing text.
Lines AppendText(const Outcome& out) {
    // Collecting starts behind an empty line that directly follows a rule of 60 equal signs, and
    // ends before the closing text. The append file's own closing rule and the empty line after it
    // are thus part of the result, while a report without an append file gives nothing.
    const Lines report = Report(out);
    Lines lines;
    bool inside = false;
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (report[i] == "This message created automatically by the") break;
        if (inside) lines.push_back(report[i]);
        // Set after the line was looked at, so the empty line that opens the section is not
        // collected itself.
        if (i > 0 && report[i - 1] == std::string(60, '=') && report[i].empty()) inside = true;
    }
    return lines;
}

const Row kAppendRows[] = {
    {"AppendMissing", [](DamagedSystem& d) { fs::remove(d.sys.HostPath(kAppendFile)); }, 0,
     Lines{kRequester, "Warning: Unable to open append file:", "         C:\\FD\\BADREQ.TXT."},
     [](const DamagedSystem&, const Outcome& out) { EXPECT_TRUE(AppendText(out).empty()); }},
    {"AppendEmpty", [](DamagedSystem& d) { d.sys.WriteFile(kAppendFile, ""); }, 0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // An empty file still opens as a file, so the section's closing rule is written, unlike
         // in the row above.
         EXPECT_EQ(AppendText(out), (Lines{std::string(60, '='), ""}));
     }},
    {"AppendOverlongLine",
     [](DamagedSystem& d) { d.sys.WriteFile(kAppendFile, std::string(600, 'a') + "\r\nend\r\n"); },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // Longer than any one line buffer a reader may use: the 600 characters must come out as
         // one line, not broken into pieces.
         EXPECT_EQ(AppendText(out),
                   (Lines{std::string(600, 'a'), "end", std::string(60, '='), ""}));
     }},
    {"AppendNulHighBitAndCtrlZ",
     [](DamagedSystem& d) {
         // What follows the NUL is lost together with its line end, so "one" and the next line run
         // together as one. Everything behind byte 1A is left out.
         d.sys.WriteFile(kAppendFile, Bytes("one\0lost\r\nd\xe9j\xe0\r\n\x1alater\r\n"));
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // A NUL ends its piece (the packet never holds a stray NUL); Ctrl-Z
         // ends the file.
         EXPECT_EQ(AppendText(out), (Lines{"oned\xe9j\xe0", std::string(60, '='), ""}));
     }},
};

// ---- Outputs: response list and log ----------------------------------------------------------

const Row kOutputRows[] = {
    {"ResponseListUnopenable",
     [](DamagedSystem& d) { d.sys.paths.responseList = "C:\\NOWHERE\\KAVRO.RSP"; }, 1,
     Lines{kRequester, "Error: Unable to open/create response list file:",
           "       C:\\NOWHERE\\KAVRO.RSP.", ": No such file or directory"},
     [](const DamagedSystem&, const Outcome& out) { EXPECT_TRUE(out.packets.empty()); }},
    {"ResponseListOnAFullDisk",
     [](DamagedSystem& d) {
         // Maps drive D: to the device directory, so the list becomes /dev/full, which on Linux
         // can be opened but fails each write with "no space left". RelOnDriveC() gives an empty
         // string for it, so the list is not read back.
         d.sys.env["KAVRO_DRIVE_D"] = "/dev";
         d.sys.paths.responseList = "D:\\FULL";
     },
     1, Lines{kRequester, "Error: Unable to write response list file:", "       D:\\FULL."},
     [](const DamagedSystem&, const Outcome& out) {
         // No list names the packet: none is left behind.
         EXPECT_TRUE(out.packets.empty());
     }},
    {"ResponseListHoldsEarlierLines",
     [](DamagedSystem& d) { d.sys.WriteFile(d.sys.paths.responseList, "+C:\\EARLIER.ZIP\r\n"); }, 0,
     kSound, [](const DamagedSystem&, const Outcome& out) { ExpectAllSent(out); }},
    {"LogUnopenable",
     [](DamagedSystem& d) {
         // A directory in the place of the log cannot be opened for writing, whoever runs the
         // test. Permission bits would not stop a run as root.
         d.sys.dir().MakeDir(DriveCRel("C:\\KAVRO\\RUN.LOG"));
         d.sys.paths.log = "C:\\KAVRO\\RUN.LOG";
     },
     // The call is answered; the console, which the mailer records, tells
     // the path and the reason (it said nothing).
     0,
     Lines{"Warning: Unable to open log file:", "         C:\\KAVRO\\RUN.LOG: Is a directory.",
           kRequester},
     [](const DamagedSystem&, const Outcome& out) { ExpectAllSent(out); }},
};

// ---- Hostile inputs: FIFOs, escaping names, control bytes -----------------------------------

// A FIFO in place of any input (a logger that is down, a hostile sysop's
// trick) is a file that cannot be opened: the run never waits on it.
const Row kHostileRows[] = {
    {"ConfigIsAFifo", [](DamagedSystem& d) { d.fifos.push_back(d.sys.paths.config); }, 1,
     Lines{"Error: Unable to open configuration file:", "       C:\\KAVRO\\KAVRO.CFG."}},
    {"SetupIsAFifo",
     [](DamagedSystem& d) {
         d.fifos.push_back(d.sys.paths.setup);
         // Without the variable the setup file is looked for in the working directory too, so a
         // FIFO is placed there as well. The error names the bare file, as in SetupMissing.
         d.sys.fdVariable.reset();
         d.sys.dir().Write("C/FD/WORK/SETUP.FD", "");
         d.fifos.push_back("C:\\FD\\WORK\\SETUP.FD");
     },
     1,
     Lines{kRequester, "Error: Unable to open FrontDoor's (tm) setup file:", "       SETUP.FD."}},
    {"RequestListIsAFifo", [](DamagedSystem& d) { d.fifos.push_back(d.sys.paths.requestList); }, 1,
     Lines{kRequester,
           "Error: Unable to open request list file:", "       C:\\FD\\WORK\\KAVRO.REQ."}},
    {"AliasListIsAFifo", [](DamagedSystem& d) { d.fifos.push_back(kAliasList); }, 0,
     Lines{kRequester, "Warning: Unable to open alias name list:", "         C:\\FD\\ALIAS.LST."}},
    {"IndexIsAFifo", [](DamagedSystem& d) { d.fifos.push_back(std::string(kBbsIndexPath)); }, 1,
     Lines{kRequester, "Error: Unable to open index file:", "       C:\\MAX\\MAXFILES.IDX."}},
    {"AreasIsAFifo", [](DamagedSystem& d) { d.fifos.push_back(std::string(kBbsAreasPath)); }, 1,
     Lines{kRequester, "Error: Unable to open areas file:", "       C:\\MAX\\AREA.DAT."}},
    {"CatalogueDatIsAFifo", [](DamagedSystem& d) { d.fifos.push_back(kMiscDat); }, 0,
     Lines{kRequester,
           "Warning: Unable to open file:", "         C:\\MAX\\FILES\\MISC\\FILES.DAT."}},
    {"CatalogueDmpIsAFifo", [](DamagedSystem& d) { d.fifos.push_back(kMiscDmp); }, 0,
     Lines{kRequester,
           "Warning: Unable to open file:", "         C:\\MAX\\FILES\\MISC\\FILES.DMP."}},
    {"BarricadeIsAFifo", [](DamagedSystem& d) { d.fifos.push_back(kBarricade); }, 0,
     Lines{kRequester,
           "Warning: Unable to open barricade file:", "         C:\\MAX\\BAR\\MEMBERS.BAR."}},
    {"SecurityIsAFifo", [](DamagedSystem& d) { d.fifos.push_back(d.sys.paths.security); }, 0,
     Lines{kRequester, "Warning: Unable to open security file:", "         C:\\FD\\REQUEST.FD."}},
    {"AppendIsAFifo", [](DamagedSystem& d) { d.fifos.push_back(kAppendFile); }, 0,
     Lines{kRequester, "Warning: Unable to open append file:", "         C:\\FD\\BADREQ.TXT."}},
    {"LogIsAFifoWithoutReader", [](DamagedSystem& d) { d.fifos.push_back(d.sys.paths.log); }, 0,
     Lines{"Warning: Unable to open log file:",
           "         C:\\KAVRO\\KAVRO.LOG: No such device or address.", kRequester},
     [](const DamagedSystem&, const Outcome& out) { ExpectAllSent(out); }},
    {"ResponseListIsAFifoWithoutReader",
     [](DamagedSystem& d) { d.fifos.push_back(d.sys.paths.responseList); }, 1,
     Lines{kRequester, "Error: Unable to open/create response list file:",
           "       C:\\FD\\WORK\\KAVRO.RSP.", ": No such device or address"},
     [](const DamagedSystem&, const Outcome& out) { EXPECT_TRUE(out.packets.empty()); }},
    {"IndexNameLeavesItsArea",
     [](DamagedSystem& d) {
         // The barricade passwords, one folder above the area.
         d.sys.WriteFile("C:\\MAX\\FILES\\SYSOP.BAR", "OPENSESAME extra\r\n");
         // From the area's folder both names lead to the file one level up, one with a DOS
         // separator and one with a Unix separator. Each has 12 characters and just fits the name
         // field. The two damaged records give a single warning between them.
         d.sys.WriteFile(
             kBbsIndexPath,
             IndexFileBytes({{"..\\SYSOP.BAR", 0, 0}, {"../SYSOP.BAR", 0, 0}, {"MISC.ZIP", 0, 0}}));
         d.requestList = "*.BAR\r\nMISC.ZIP\r\n";
     },
     0,
     Lines{kRequester,
           "Warning: Skipped damaged record in index file:", "         C:\\MAX\\MAXFILES.IDX."},
     [](const DamagedSystem&, const Outcome& out) {
         // The file exists and the pattern fits its name, so only the skipping of the two records
         // keeps it from being found. The sound record behind them still works.
         EXPECT_EQ(Results(out), (Lines{"*.BAR - No file(s).", std::string(kMisc) + " - Okay."}));
     }},
    {"CatalogueDescriptionWithAControlLine",
     [](DamagedSystem& d) {
         // A line that starts with byte 01 is a control line in a FidoNet message, so this text
         // tries to put a false address into the reply. The escape byte begins a command to the
         // reader's terminal.
         WriteMiscCatalogue(
             d, CatalogueFiles({"Odds\n\x01INTL 9:9/9 2:250/10\n\x1b[2Jends", "Guarded"}));
     },
     0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         ASSERT_EQ(out.packets.size(), 1u);
         const PackedMessage& m = out.packets[0].message;
         EXPECT_EQ(m.controlLines.size(), 3u);
         // The three control lines are kavro's own and account for every 01 byte in the text, so
         // none came in with the description.
         EXPECT_EQ(std::count(m.text.begin(), m.text.end(), '\x01'), 3);
         // Each of the two control bytes has become a blank, so the remaining characters are
         // harmless text. The line feeds are kept.
         EXPECT_TRUE(Contains(Report(out), "MISC.ZIP       Odds\n INTL 9:9/9 2:250/10\n [2Jends."));
     }},
    {"RequestNameWithControlBytes",
     [](DamagedSystem& d) { d.requestList = "\x01INTL\x1b[2J\r\nMISC.ZIP\r\n"; }, 0, kSound,
     [](const DamagedSystem&, const Outcome& out) {
         // The same attempt by way of a requested name, which is repeated in both the report and
         // the log. The control bytes must be blanks in each of them.
         ASSERT_EQ(out.packets.size(), 1u);
         const PackedMessage& m = out.packets[0].message;
         EXPECT_EQ(m.controlLines.size(), 3u);
         EXPECT_TRUE(Contains(Report(out), " INTL [2J      [ No file(s) ]."));
         EXPECT_TRUE(Contains(Results(out), " INTL [2J - No file(s)."));
     }},
};

// ---- Running the table ---------------------------------------------------------------------

std::vector<Row> AllRows() {
    // Joins the tables into one list of cases. A new table has to be added here, or its rows are
    // never run and nothing reports it.
    std::vector<Row> rows;
    // The group is taken by reference, so it keeps its array type and std::begin and std::end know
    // its length.
    const auto add = [&rows](const auto& group) {
        rows.insert(rows.end(), std::begin(group), std::end(group));
    };
    add(kCommandLineRows);
    add(kConfigRows);
    add(kSetupRows);
    add(kRequestRows);
    add(kAliasRows);
    add(kIndexRows);
    add(kAreasRows);
    add(kCatalogueRows);
    add(kBarricadeRows);
    add(kSecurityRows);
    add(kAppendRows);
    add(kOutputRows);
    add(kHostileRows);
    return rows;
}

// Has no state of its own: each case builds a new DamagedSystem, so damage from one row cannot
// reach another.
class DamagedInput : public ::testing::TestWithParam<Row> {};

TEST_P(DamagedInput, EndsSanelyAndChangesNoInput) {
    const Row& row = GetParam();
    DamagedSystem d;
    // Must come between building the system and running it: the damage needs the sound files to
    // work on, and Run() writes the bytes it leaves.
    row.damage(d);
    const Outcome out = d.Run();
    // The run's standard error is printed with a wrong status, since it usually names the input
    // that kavro stumbled over.
    EXPECT_EQ(out.exitStatus, row.exitStatus) << out.stderrText;
    // An absent list means that the row's own check looks at the console, because its text is cut
    // or too long to spell out.
    if (row.console) {
        EXPECT_EQ(out.console, *row.console);
    }
    if (row.check) row.check(d, out);
}

// The name function lets one row be chosen by its own name, as in
// Table/DamagedInput.EndsSanelyAndChangesNoInput/ConfigEmpty, instead of by a number that shifts
// when rows are added.
INSTANTIATE_TEST_SUITE_P(Table, DamagedInput, ::testing::ValuesIn(AllRows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

// The sound system itself: what every row departs from.
TEST(DamagedInputBaseline, TheSoundSystemSendsEverything) {
    // If this case fails, look at it first: the rows expect what is left of this result after
    // their damage, so their failures would then say little.
    DamagedSystem d;
    const Outcome out = d.Run();
    EXPECT_EQ(out.exitStatus, 0) << out.stderrText;
    EXPECT_EQ(out.console, kSound);
    ExpectAllSent(out);
    // The order is not that of the requests. Names without a file come first, then the alias, then
    // area 1 before area 0; the rows and kAllSent rely on the same order.
    EXPECT_EQ(Results(out),
              (Lines{"NOSUCH.ZIP - No file(s).", std::string(kNodelist) + " - Okay.",
                     std::string(kMember) + " - Okay.", std::string(kMisc) + " - Okay.",
                     std::string(kGuard) + " - Okay."}));
    // The append file's one line, then the rule and the empty line that close its section.
    EXPECT_EQ(AppendText(out),
              (Lines{"Ask for FILES to see what is here.", std::string(60, '='), ""}));
}

}  // namespace
}  // namespace kavro::testing
