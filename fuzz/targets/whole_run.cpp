// A whole run: the input is split into the files of a system, laid on drive
// C: (the current directory), and kavro::RunKavro runs every stage with the
// mailer's options. The parts, in order:
//   0  further argument words, one a line (A, B, X, O ...; behind the fixed
//      R, T, C and L, which win since the first of each is taken)
//   1  KAVRO.CFG      2  SETUP.FD      3  FILES.REQ     4  ALIASES.LST
//   5  MAXFILES.IDX   6  AREA.DAT      7  FILES.DAT     8  FILES.DMP
//   9  BAR.LST       10  REQUEST.FD   11  APPEND.TXT
// A missing part is a missing file. Afterwards the run must have written
// nothing but its response list, log and packet, listed only files that
// exist, and left a packet that decodes.
#include <algorithm>
#include <array>
#include <string>

#include "formats/packet_reader.h"
#include "harness.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "support.h"
#include "targets.h"

namespace kavro::fuzz::whole_run {

namespace {

constexpr std::array<const char*, 11> kFileNames = {
    "KAVRO.CFG", "SETUP.FD",  "FILES.REQ", "ALIASES.LST", "MAXFILES.IDX", "AREA.DAT",
    "FILES.DAT", "FILES.DMP", "BAR.LST",   "REQUEST.FD",  "APPEND.TXT"};

std::int64_t FixedClock() {
    return 755870400;  // 15 December 1993
}

std::vector<std::string> Arguments(std::string_view words) {
    std::vector<std::string> args = {"KAVRO",         "-R", "C:\\FILES.REQ", "-T",
                                     "C:\\KAVRO.RSP", "-C", "C:\\KAVRO.CFG", "-L",
                                     "C:\\KAVRO.LOG"};
    std::size_t start = 0;
    while (start < words.size()) {
        std::size_t end = words.find('\n', start);
        if (end == words.npos) end = words.size();
        args.emplace_back(words.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

bool IsPacketName(std::string_view name) {
    if (name.size() != 12 || name.substr(0, 4) != "KAVR" || name.substr(8) != ".PKT") return false;
    return std::all_of(name.begin() + 4, name.begin() + 8,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// The response list: "+" lines of files that exist, then at most one "-"
// line naming a packet that decodes.
void CheckResponseList(const Drive& drive, const std::string& list) {
    const std::vector<std::string> lines = testing::SplitCrLf(list);
    if (!list.empty() && list.size() < 2) Fail("the response list has no line end");
    if (list.size() >= 2 && list.compare(list.size() - 2, 2, "\r\n") != 0) {
        Fail("the response list does not end with CR LF");
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || line.find('\n') != line.npos || line.find('\r') != line.npos) {
            Fail("a response line is empty or holds a line break");
        }
        if (line[0] == '+') {
            if (!MapDosPath(line.substr(1))) Fail("a listed file does not exist");
            continue;
        }
        if (line[0] != '-' || i + 1 != lines.size()) Fail("a response line of another kind");
        const std::string name = line.substr(1);
        if (!IsPacketName(name)) Fail("the packet line does not name a packet");
        const std::optional<std::string> bytes = drive.Read(name);
        if (!bytes) Fail("the listed packet is missing");
        formats::Packet packet{};
        std::string error;
        // Texts from the BBS's files (area paths, descriptions) reach the
        // report as they are, line feeds included; the packet's frame holds.
        if (!formats::DecodePacket(*bytes, packet, error)) Fail("the reply packet does not decode");
    }
}

}  // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> parts = SplitParts(AsText(data, size), 12);
    Drive drive("whole_run");
    for (std::size_t i = 0; i < kFileNames.size(); ++i) {
        drive.WriteIf(kFileNames[i], PartAt(parts, i + 1));
    }

    std::vector<std::string> args = Arguments(parts[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    SetClockSource(FixedClock);
    const int status = RunKavro(static_cast<int>(args.size()), argv.data());
    SetClockSource(nullptr);
    if (status != 0 && status != 1) Fail("an exit status other than 0 and 1");

    for (const std::string& name : drive.List()) {
        const bool input =
            std::find(kFileNames.begin(), kFileNames.end(), name) != kFileNames.end();
        if (!input && name != "KAVRO.RSP" && name != "KAVRO.LOG" && !IsPacketName(name)) {
            Fail("the run wrote a file it has no business writing");
        }
    }
    const std::optional<std::string> list = drive.Read("KAVRO.RSP");
    if (status == 0 && !list) Fail("a successful run without a response list");
    if (list) CheckResponseList(drive, *list);
    return 0;
}

}  // namespace kavro::fuzz::whole_run
