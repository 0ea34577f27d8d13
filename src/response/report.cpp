// The report: the result table of the reply message, the append text and
// the closing text.
#include "response/report.h"

#include "base/log.h"
#include "base/text.h"
#include "platform/files.h"
#include "response/packet.h"
#include "response/response.h"

namespace kavro {

namespace {

constexpr std::size_t kNameColumn = 12;
constexpr std::size_t kAppendBufferSize = 512;

constexpr const char* kHeading = "File           Description or [ Result ]\r";
constexpr const char* kRule = "============================================================\r";
constexpr const char* kClosing = "This message created automatically by the\rKAVRO.\r\r";

// A record's text as C would print it: up to its first NUL.
std::string_view CText(const std::string& text) {
    return std::string_view(text.c_str());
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

}  // namespace

char* FixLinefeeds(char* text) {
    if (text == nullptr) return text;
    for (char* p = text; *p != '\0'; ++p) {
        if (*p == '\n') *p = '\r';
    }
    return text;
}

void BlankControlBytes(std::string& text) {
    for (std::size_t i = ControlFreePrefix(text); i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte != 0 && byte < 0x20 && byte != '\r' && byte != '\n') || byte == 0x7F) {
            text[i] = ' ';
        }
    }
}

std::string_view BareName(std::string_view path) {
    std::size_t start = path.size();
    while (start > 0 && path[start - 1] != '\\' && path[start - 1] != '/') --start;
    return path.substr(start);
}

void TableLine(std::string& line, std::string_view name, std::string_view result, ResultForm form) {
    line.assign(name);
    if (line.size() < kNameColumn) line.append(kNameColumn - line.size(), ' ');
    line += "   ";
    if (form == ResultForm::Bracketed) line += "[ ";
    line += result;
    if (form == ResultForm::Bracketed) line += " ]";
    // Names and descriptions come from the caller and from the BBS's files:
    // no byte of theirs may open a control line of the message.
    BlankControlBytes(line);
    line += ".\r";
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

void CandidateLine(const RspInfo& rsp, std::string& line) {
    const std::string_view bare = BareName(CText(rsp.path));
    if (rsp.status == Okay) {
        return TableLine(line, bare, rsp.desc ? CText(*rsp.desc) : std::string_view("Ok"),
                         ResultForm::Plain);
    }
    // Refusals for a password or for privilege name what was asked for, so
    // that the requester can tell which of his requests to correct.
    const bool byRequest = rsp.status == BadPassword || rsp.status == NoPrivilege;
    const std::string_view name = byRequest && rsp.req != nullptr ? CText(rsp.req->name) : bare;
    TableLine(line, name, CandidateResult(rsp.status), ResultForm::Bracketed);
}

void WriteReportHeading(std::FILE* pkt) {
    PutBytes(pkt, kHeading);
    PutBytes(pkt, kRule);
}

void WriteLowerRule(std::FILE* pkt) {
    PutBytes(pkt, kRule);
    PutBytes(pkt, "\r");
}

void CopyAppendFile(std::FILE* pkt, const std::optional<std::string>& path) {
    if (!path || path->empty()) return;
    File text = OpenFile(*path, "r", Share::DenyNone);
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
