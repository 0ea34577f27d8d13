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
    }
    return "Unknown error";
}

// Bytes 0x01 to 0x1F but CR and LF, and 0x7F, of text[0, size) become blanks.
void BlankControlBytes(char* text, std::size_t size) {
    for (std::size_t i = ControlFreePrefix(std::string_view(text, size)); i < size; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte != 0 && byte < 0x20 && byte != '\r' && byte != '\n') || byte == 0x7F) {
            text[i] = ' ';
        }
    }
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

void BlankControlBytes(std::string& text) {
    BlankControlBytes(text.data(), text.size());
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

void RequestLine(const ReqInfo& req, std::string& line) {
    switch (req.status) {
        case NoFiles:
            return TableLine(line, CText(req.name), "No file(s)", ResultForm::Bracketed);
        case MatchLimit:
            return TableLine(line, CText(req.name), "Wildcard match limit exceeded",
                             ResultForm::Bracketed);
        case WildcardLimit:
            return TableLine(line, CText(req.name), "Too many wildcard requests",
                             ResultForm::Bracketed);
        case Matched:
            break;  // reported through its candidates
    }
    line.clear();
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
