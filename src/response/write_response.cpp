// The last stage of a run: the response list for the mailer, the reply
// packet with its report, and one log line per reported request and file.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/log.h"
#include "base/text.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "request/request.h"
#include "response/packet.h"
#include "response/report.h"
#include "response/response.h"

namespace kavro {

namespace {

// What the log says about a request reported on its own; null for a
// request that is reported through its candidates.
const char* RequestOutcome(ReqStatus status) {
    switch (status) {
        case NoFiles:
            return "No file(s)";
        case MatchLimit:
            return "Match limit";
        case WildcardLimit:
            return "Wildcard limit";
        case TooManyMatches:
            return "Too many matches";
        case Matched:
            break;
    }
    return nullptr;
}

// Every status has its word; a value that no stage sets gives the catch-all.
const char* CandidateOutcome(RspStatus status) {
    switch (status) {
        case Okay:
            return "Okay";
        case Missing:
            return "Missing";
        case NoUpdate:
            return "No update";
        case BadPassword:
            return "Password";
        case NoPrivilege:
            return "Privelage";
        case FileLimit:
            return "File limit";
        case ByteLimit:
            return "KByte limit";
        case TimeLimit:
            return "Time limit";
        case QuotaLimit:
            return "Daily quota";
    }
    return "Unknown error";
}

// Everything but a sent file and a file that is not newer (or older) than
// asked is a failure worth the operator's advice.
bool CandidateFails(RspStatus status) {
    return status != Okay && status != NoUpdate;
}

void ReportListOpenFailure(const char* path, int err) {
    LogErr("Error: Unable to open/create response list file:\n");
    LogErr("       %s.\n", path);
    const std::string report = std::string(": ") + std::strerror(err) + "\n";
    std::fputs(report.c_str(), stderr);
}

// Closes the response list; false when any write or the close failed, as a
// full disk leaves a list the mailer must not act on. The stream's buffer
// stays with the File until the caller lets it go, after the close.
bool CloseResponseList(File& list) {
    const bool writeFailed = std::ferror(list.get()) != 0;
    const bool closeFailed = std::fclose(list.release()) != 0;
    return !writeFailed && !closeFailed;
}

// Lines bound for one stream, gathered so that a large answer (a line per
// file in the packet and in the response list) costs the stream a write
// per some kilobytes rather than one per line. A line is put straight into
// the room it asked for. What is gathered goes out before anything else is
// written to the stream, and before it is closed.
class GatheredLines {
  public:
    explicit GatheredLines(std::FILE* stream) : stream_(stream) {}

    // Room for a line of size bytes behind those gathered, made by writing
    // them out when they leave too little; Took then counts the line in.
    char* Room(std::size_t size) {
        if (capacity_ - used_ < size) MakeRoom(size);
        return bytes_.get() + used_;
    }
    void Took(std::size_t size) { used_ += size; }
    void Put(std::string_view line) {
        line.copy(Room(line.size()), line.size());
        Took(line.size());
    }
    void Flush() {
        PutBytes(stream_, std::string_view(bytes_.get(), used_));
        used_ = 0;
    }

  private:
    static constexpr std::size_t kSize = 16 * 1024;

    void MakeRoom(std::size_t size) {
        Flush();
        if (size <= capacity_) return;
        bytes_ = std::make_unique_for_overwrite<char[]>(std::max(size, kSize));
        capacity_ = std::max(size, kSize);
    }

    std::FILE* stream_;
    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

// Lines of one outcome beyond those shown, in the order first met.
class OutcomeCounts {
  public:
    void Count(std::string_view outcome) {
        const auto same = [outcome](const auto& counted) { return counted.first == outcome; };
        const auto found = std::find_if(counts_.begin(), counts_.end(), same);
        if (found != counts_.end()) {
            ++found->second;
        } else {
            counts_.emplace_back(outcome, 1);
        }
    }
    const std::vector<std::pair<std::string_view, std::uint64_t>>& Counts() const {
        return counts_;
    }

  private:
    std::vector<std::pair<std::string_view, std::uint64_t>> counts_;
};

// The result lines of a call in report order, requests first: the reply
// shows the first of them and counts the rest per outcome; the log writes
// the same first lines and, beyond them, every file sent, counting the rest
// likewise. A call of a wildcard on a large archive so stays readable.
class ResultLines {
  public:
    explicit ResultLines(std::uint16_t shown) : shown_(shown) {}

    // Counts the next line in: whether it is among those shown.
    bool Next() { return shown_ == 0 || seen_++ < shown_; }
    OutcomeCounts reply;
    OutcomeCounts log;

  private:
    std::uint16_t shown_;  // 0: every line
    std::uint64_t seen_ = 0;
};

// The passes write one line per request or file; the packet's lines go to
// table when there is a packet.
void RequestPass(Config& cfg, GatheredLines* table, ResultLines& lines, bool& failed) {
    std::string line;
    FLwalk<ReqInfo>(cfg.reqList, [&](ReqInfo* req) {
        if (req == nullptr) return;
        const char* outcome = RequestOutcome(req->status);
        if (outcome == nullptr) return;
        failed = true;
        if (!lines.Next()) {
            lines.reply.Count(RequestResult(req->status));
            lines.log.Count(outcome);
            return;
        }
        if (table != nullptr) {
            RequestLine(*req, line);
            table->Put(line);
        }
        Log("%s - %s.\n", req->name.c_str(), outcome);
    });
}

// After the passes: a line for each outcome of the lines not shown, and the
// line that tells how far the request list was read.
void CountedPass(const Config& cfg, GatheredLines* table, const ResultLines& lines, bool& failed) {
    std::string line;
    if (table != nullptr) {
        for (const auto& [result, count] : lines.reply.Counts()) {
            CountedLine(line, count, result);
            table->Put(line);
        }
    }
    for (const auto& [outcome, count] : lines.log.Counts()) {
        Log("%s more - %.*s.\n", GroupedNumber(count).c_str(), static_cast<int>(outcome.size()),
            outcome.data());
    }
    if (cfg.requestListCut) {
        failed = true;
        if (table != nullptr) {
            RequestListCutLine(line, *cfg.requestListCut);
            table->Put(line);
        }
    }
}

// A line of the response list: the mark, the path and the line end.
void AddListLine(GatheredLines& list, char mark, std::string_view path, std::string_view lineEnd) {
    const std::size_t size = 1 + path.size() + lineEnd.size();
    char* at = list.Room(size);
    *at++ = mark;
    at += path.copy(at, path.size());
    lineEnd.copy(at, lineEnd.size());
    list.Took(size);
}

void CandidatePass(Config& cfg, const ResponseForm& form, GatheredLines* table, GatheredLines& list,
                   ResultLines& lines, bool& failed) {
    const std::string_view lineEnd = form.lineEnd;
    FLwalk<RspInfo>(cfg.rspList, [&](RspInfo* rsp) {
        if (rsp == nullptr) return;
        const bool shown = lines.Next();
        if (table != nullptr) {
            if (shown) {
                const TableCells cells = CandidateCells(*rsp);
                const std::size_t size = TableLineSize(cells);
                PutTableLine(cells, table->Room(size));
                table->Took(size);
            } else {
                lines.reply.Count(CandidateResultWord(*rsp));
            }
        }
        // A file already listed for an earlier candidate is sent once.
        const bool sent = rsp->status == Okay && !rsp->again;
        if (sent) {
            if (!form.listedPath) {
                AddListLine(list, '+', rsp->path.c_str(), lineEnd);
            } else if (const std::optional<std::string> listed = form.listedPath(*rsp)) {
                AddListLine(list, '+', *listed, lineEnd);
            }
        }
        if (shown || sent) {
            const std::optional<std::string> logged =
                form.loggedPath ? form.loggedPath(*rsp) : std::nullopt;
            Log("%s - %s.\n", logged ? logged->c_str() : rsp->path.c_str(),
                CandidateOutcome(rsp->status));
        } else {
            lines.log.Count(CandidateOutcome(rsp->status));
        }
        if (CandidateFails(rsp->status)) failed = true;
    });
}

// Ends the report and the packet and closes it; false when any write to the
// packet or its close failed. The stream's buffer stays with the File until
// the caller lets it go, after the close.
bool FinishPacket(File& pkt, const Config& cfg, bool failed) {
    WriteLowerRule(pkt.get());
    if (failed) CopyAppendFile(pkt.get(), cfg.badReqPath, cfg.files);
    WriteClosingText(pkt.get());
    WritePacketEnd(pkt.get());
    const bool writeFailed = std::ferror(pkt.get()) != 0;
    const bool closeFailed = std::fclose(pkt.release()) != 0;
    return !writeFailed && !closeFailed;
}

int WriteResponseSteps(Config& cfg, const ResponseForm& form, std::string* listedPacket) {
    // The time stays 64 bits wide up to the packet's own fields.
    const std::int64_t now = ClockNow();
    const LocalTime when = ToLocalTime(now);

    const char* listPath = cfg.rspListPath ? cfg.rspListPath->c_str() : "(null)";
    errno = 0;
    File list = cfg.rspListPath ? OpenFile(cfg.files, *cfg.rspListPath, "a", Share::Plain) : File{};
    if (!list) {
        ReportListOpenFailure(listPath, errno != 0 ? errno : ENOENT);
        return 0;
    }

    CreatedPacket packet;
    if (cfg.reqAddr.zone != 0) {
        packet = CreatePacket(static_cast<std::uint16_t>(now), form.packetDir, cfg.files);
        if (!packet.file) {
            const int why = errno;
            LogErr("Warning: Unable to create reply packet file:\n");
            if (form.packetDir) {
                // A folder of the sysop's choosing: which one, and why not.
                LogErr("         %s/%s: %s.\n", form.packetDir->c_str(), packet.name.c_str(),
                       std::strerror(why));
            } else {
                LogErr("         %s.\n", packet.name.c_str());
            }
        }
    }
    std::FILE* pkt = packet.file.get();
    if (pkt != nullptr) {
        WritePacketStart(pkt, cfg, when);
        WriteReportHeading(pkt);
    }

    bool failed = false;
    GatheredLines table(pkt);
    GatheredLines listLines(list.get());
    GatheredLines* packetLines = pkt != nullptr ? &table : nullptr;
    ResultLines lines(cfg.resultLines);
    RequestPass(cfg, packetLines, lines, failed);
    CandidatePass(cfg, form, packetLines, listLines, lines, failed);
    CountedPass(cfg, packetLines, lines, failed);
    table.Flush();

    // The mailer is told of the packet only once it stands whole on disk; a
    // packet that could not be written is not left for anyone to send.
    std::string packetPath;
    bool packetListed = false;
    if (pkt != nullptr) {
        packetPath = form.packetDir ? *form.packetDir + "/" + packet.name : packet.name;
        if (FinishPacket(packet.file, cfg, failed)) {
            AddListLine(listLines, '-', packetPath, form.lineEnd);
            packetListed = true;
        } else {
            RemoveFile(cfg.files, packetPath);
            LogErr("Warning: Unable to write reply packet file:\n");
            LogErr("         %s.\n", packetPath.c_str());
        }
        packet.file.reset();
    }
    listLines.Flush();
    const bool listWritten = CloseResponseList(list);
    if (!listWritten) {
        LogErr("Error: Unable to write response list file:\n");
        LogErr("       %s.\n", listPath);
        // No list that the mailer may act on names the packet: left, it would
        // lie in the folder for good, named by nothing.
        if (packetListed) RemoveFile(cfg.files, packetPath);
        return 0;
    }
    if (packetListed && listedPacket != nullptr) *listedPacket = packetPath;
    return 1;
}

}  // namespace

int WriteResponse(Config* cfg) {
    return WriteResponse(cfg, ResponseForm{});
}

int WriteResponse(Config* cfg, const ResponseForm& form, std::string* listedPacket) {
    if (cfg == nullptr) return 0;
    try {
        return WriteResponseSteps(*cfg, form, listedPacket);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

}  // namespace kavro
