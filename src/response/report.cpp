// The report: the result table of the reply message, the append text and
// the closing text.
#include "response/report.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "base/log.h"
#include "base/text.h"
#include "platform/files.h"
#include "response/packet.h"
#include "response/response.h"

namespace kavro {

namespace {

constexpr std::size_t kAppendBufferSize = 512;

constexpr const char* kHeading = "File           Description or [ Result ]\r";
constexpr const char* kRule = "============================================================\r";
constexpr const char* kClosing = "This message created automatically by the\rKAVRO.\r\r";

// A record's text as C would print it: up to its first NUL.
std::string_view CText(const char* text) {
    return std::string_view(text);
}
std::string_view CText(const std::string& text) {
    return CText(text.c_str());
}

std::string_view CandidateResult(RspStatus status) {
    switch (status) {
        case Okay:
            break;  // a sent file shows its description instead
        case Missing:
            return "Missing";
        case NoUpdate:
            return "No Newer/Older file(s)";
        case BadPassword:
            return "Incorrect password";
        case NoPrivilege:
            return "Insufficient security";
        case FileLimit:
            return "File limit exceeded";
        case ByteLimit:
            return "Byte limit exceeded";
        case TimeLimit:
            return "Time limit exceeded";
        case QuotaLimit:
            return "Daily quota exceeded";
    }
    return "Unknown error";
}

// Refusals for a password or for privilege name what was asked for, so
// that the requester can tell which of his requests to correct.
std::string_view CandidateName(const RspInfo& rsp) {
    const bool byRequest = rsp.status == BadPassword || rsp.status == NoPrivilege;
    if (byRequest && rsp.req != nullptr) return CText(rsp.req->name);
    return BareName(CText(rsp.path));
}

}  // namespace

char* FixLinefeeds(char* text) {
    if (text == nullptr) return text;
    for (char* p = text; *p != '\0'; ++p) {
        if (*p == '\n') *p = '\r';
    }
    return text;
}

std::string_view BareName(std::string_view path) {
    if (path.empty()) return path;
    // Found by memrchr, a few words a step: every file of a large answer has
    // its line, and its path a dozen bytes of name behind the last separator.
    const char* start = path.data();
    const char* end = start + path.size();
    if (const void* backslash = memrchr(start, '\\', path.size())) {
        start = static_cast<const char*>(backslash) + 1;
    }
    if (const void* slash = memrchr(start, '/', static_cast<std::size_t>(end - start))) {
        start = static_cast<const char*>(slash) + 1;
    }
    return std::string_view(start, static_cast<std::size_t>(end - start));
}

void PutTableLine(const TableCells& cells, char* out) {
    const bool bracketed = cells.form == ResultForm::Bracketed;
    const std::size_t nameWidth = std::max(cells.name.size(), kTableNameColumn);
    char* at = out + cells.name.copy(out, cells.name.size());
    at = std::fill_n(at, nameWidth - cells.name.size() + 3, ' ');
    if (bracketed) at = std::copy_n("[ ", 2, at);
    at += cells.result.copy(at, cells.result.size());
    if (bracketed) at = std::copy_n(" ]", 2, at);
    // Names and descriptions come from the caller and from the BBS's files:
    // no byte of theirs may open a control line of the message.
    BlankControlBytes(out, static_cast<std::size_t>(at - out));
    std::copy_n(".\r", 2, at);
}

void TableLine(std::string& line, std::string_view name, std::string_view result, ResultForm form) {
    const TableCells cells{name, result, form};
    line.resize(TableLineSize(cells));
    PutTableLine(cells, line.data());
}

std::string_view RequestResult(ReqStatus status) {
    switch (status) {
        case NoFiles:
            return "No file(s)";
        case MatchLimit:
            return "Wildcard match limit exceeded";
        case WildcardLimit:
            return "Too many wildcard requests";
        case TooManyMatches:
            return "Too many files match; the rest were left out";
        case Matched:
            break;  // reported through its candidates
    }
    return {};
}

void RequestLine(const ReqInfo& req, std::string& line) {
    const std::string_view result = RequestResult(req.status);
    if (result.empty()) {
        line.clear();
        return;
    }
    TableLine(line, CText(req.name), result, ResultForm::Bracketed);
}

void CountedLine(std::string& line, std::uint64_t count, std::string_view result) {
    const std::string text = GroupedNumber(count) + " more: " + std::string(result);
    TableLine(line, "", text, ResultForm::Bracketed);
}

void RequestListCutLine(std::string& line, std::string_view howFar) {
    const std::string text = "Request list not read beyond " + std::string(howFar);
    TableLine(line, "", text, ResultForm::Bracketed);
}

std::string_view CandidateResultWord(const RspInfo& rsp) {
    return rsp.status == Okay ? "Ok" : CandidateResult(rsp.status);
}

TableCells CandidateCells(const RspInfo& rsp) {
    if (rsp.status == Okay) {
        return {BareName(CText(rsp.path)), rsp.desc ? CText(rsp.desc.c_str()) : "Ok",
                ResultForm::Plain};
    }
    return {CandidateName(rsp), CandidateResult(rsp.status), ResultForm::Bracketed};
}

void WriteReportHeading(std::FILE* pkt) {
    PutBytes(pkt, kHeading);
    PutBytes(pkt, kRule);
}

void WriteLowerRule(std::FILE* pkt) {
    PutBytes(pkt, kRule);
    PutBytes(pkt, "\r");
}

void CopyAppendFile(std::FILE* pkt, const std::optional<std::string>& path, HostFiles* files) {
    if (!path || path->empty()) return;
    File text = OpenFile(files, *path, "r", Share::DenyNone);
    if (!text) {
        LogErr("Warning: Unable to open append file:\n");
        LogErr("         %s.\n", path->c_str());
        return;
    }
    char piece[kAppendBufferSize];
    while (ReadTextLine(text.get(), piece, sizeof piece, TextMode::Dos)) {
        PutBytes(pkt, FixLinefeeds(piece));
    }
    PutBytes(pkt, kRule);
    PutBytes(pkt, "\r");
}

void WriteClosingText(std::FILE* pkt) {
    PutBytes(pkt, kClosing);
    PutBytes(pkt, kRule);
}

}  // namespace kavro
