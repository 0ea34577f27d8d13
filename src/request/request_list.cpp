// The mailer's request list: one ReqInfo per requested name, with its
// optional file password ("!") and update time ("+" or "-"), read into the
// run's ReqList in file order; the file is deleted once read.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "base/log.h"
#include "base/text.h"
#include "formats/text_lists.h"
#include "platform/files.h"
#include "request/record_list.h"
#include "request/request.h"

namespace kavro {

namespace {

// The update time of a "+" or "-" token: its sign and the digits behind it up
// to the first other character, no digits giving 0. A value beyond 32 bits is
// held at the nearest end of the range, so it keeps the sign the requester
// wrote and with it the kind of update condition.
std::int32_t ParseUpdateTime(std::string_view token) {
    const bool negative = token.front() == '-';
    constexpr std::int64_t kMagnitudeCap =
        std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (const char c : token.substr(1)) {
        if (c < '0' || c > '9') break;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > kMagnitudeCap) magnitude = kMagnitudeCap;
    }
    if (negative) return static_cast<std::int32_t>(-magnitude);
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(magnitude, std::numeric_limits<std::int32_t>::max()));
}

// One request line split into its parts; nothing for a comment.
struct RequestLine {
    std::string_view name;
    std::optional<std::string_view> password;
    std::int32_t since = 0;
};

std::optional<RequestLine> SplitRequestLine(const char* line) {
    Tokens tokens(line, kTokenDelims);
    const auto name = tokens.Next();
    if (!name || name->front() == ';') return std::nullopt;
    RequestLine request{*name, std::nullopt, 0};
    auto token = tokens.Next();
    if (token && token->front() == '!') {
        request.password = token->substr(1);
        token = tokens.Next();
    }
    if (token && (token->front() == '+' || token->front() == '-')) {
        request.since = ParseUpdateTime(*token);
    }
    return request;
}

// Appends one request to the list; false when memory (or the list's room)
// runs out.
bool AddRequest(ReqList* list, const RequestLine& line) {
    ReqInfo* req = nullptr;
    if (!CreateReqInfo(&req, line.name, line.password, line.since)) return false;
    if (FLinsD(list, &req) == nullptr) {
        DestroyReqInfo(req);
        return false;
    }
    return true;
}

// The request list is read to a bound, so that neither a list too long
// for the run's list of requests nor an endless or sparse file holds the
// call: at most the bytes of 65,535 lines, and no more names than the list
// of requests holds.
constexpr std::size_t kMostListBytes = 16 * 1024 * 1024;
// DOS text ends at a Ctrl-Z.
constexpr char kCtrlZ = 0x1A;

// What the request list holds up to kMostListBytes: the text to read, and
// whether the file goes on beyond it. A list cut by the bound ends with its
// last whole line, since a cut line could name another file; a Ctrl-Z
// before the bound ends the text there, as DOS text mode reads it.
struct ListText {
    std::string bytes;
    bool cut = false;
};

ListText ReadListText(std::FILE* file) {
    // Read to the bound and one byte more, which tells whether the file goes
    // on. The text grows as it is read: a list of a few names takes no room
    // for the bound, which a limit on the address space could refuse.
    ListText text;
    std::size_t got = 0;
    for (;;) {
        text.bytes.resize(std::min(got + kStreamBufferSize, kMostListBytes + 1));
        const std::size_t n = ReadBytes(file, text.bytes.data() + got, text.bytes.size() - got);
        got += n;
        if (got < text.bytes.size() || got > kMostListBytes) break;
    }
    text.bytes.resize(std::min(got, kMostListBytes));
    if (got > kMostListBytes && text.bytes.find(kCtrlZ) == std::string::npos) {
        text.cut = true;
        const std::size_t lastEnd = text.bytes.rfind('\n');
        text.bytes.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    }
    return text;
}

// The requests of the text, in order, up to the room of the list; false
// when memory runs out. howFar tells where the reading stopped short.
bool AddRequests(ReqList* list, const ListText& text, std::optional<std::string>& howFar) {
    if (text.cut) howFar = "its first " + GroupedNumber(kMostListBytes) + " bytes";
    if (text.bytes.empty()) return true;
    // The text is read as the file would be, piece by piece.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(
        fmemopen(const_cast<char*>(text.bytes.data()), text.bytes.size(), "r"), std::fclose);
    if (!stream) return false;
    char line[formats::kListPieceSize];
    while (ReadTextLine(stream.get(), line, sizeof line, TextMode::Dos)) {
        const auto request = SplitRequestLine(line);
        if (!request) continue;
        if (list->count >= list->maxNodes) {
            howFar = "its first " + GroupedNumber(list->count) + " names";
            break;
        }
        if (!AddRequest(list, *request)) return false;
    }
    return true;
}

}  // namespace

int CreateReqInfo(ReqInfo** out, std::string_view name, std::optional<std::string_view> password,
                  std::int32_t since) {
    if (out == nullptr) return 0;
    *out = nullptr;
    try {
        auto req = std::make_unique<ReqInfo>();
        req->name = UpperCase(name);
        if (password) req->password = UpperCase(*password);
        req->since = since;
        req->matches = 0;
        req->status = NoFiles;
        *out = req.release();
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

void DestroyReqInfo(ReqInfo* req) {
    delete req;
}

int CreateReqList(ReqList** out) {
    return CreateRecordList(out) ? 1 : 0;
}

void DestroyReqList(ReqList* list) {
    DestroyRecordList<ReqInfo>(list, DestroyReqInfo);
}

int LoadRequests(Config* cfg) {
    return LoadRequests(cfg, RequestListAfter::Remove);
}

int LoadRequests(Config* cfg, RequestListAfter after) {
    const char* path = cfg->reqListPath ? cfg->reqListPath->c_str() : "(null)";
    File file =
        cfg->reqListPath ? OpenFile(cfg->files, *cfg->reqListPath, "r", Share::Plain) : File{};
    if (!file) {
        LogErr("Error: Unable to open request list file:\n");
        LogErr("       %s.\n", path);
        return 0;
    }
    bool complete = true;
    try {
        complete = AddRequests(cfg->reqList, ReadListText(file.get()), cfg->requestListCut);
    } catch (const std::bad_alloc&) {
        complete = false;
    }
    if (!complete) LogErr("Error: Insufficient memory.\n");
    // The names within the bound are answered; the rest is refused here.
    if (complete && cfg->requestListCut) {
        Log("%s - Not read beyond %s.\n", path, cfg->requestListCut->c_str());
    }
    file.reset();
    // The mailer's list has been taken over; whether it can be deleted does
    // not change the outcome.
    if (after == RequestListAfter::Remove) RemoveFile(cfg->files, *cfg->reqListPath);
    return complete ? 1 : 0;
}

}  // namespace kavro
