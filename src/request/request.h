// Request resolution: requested names (ReqInfo), candidate files (RspInfo),
// barricade entries (BarInfo), their status codes and the stages that fill
// the two lists of a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/config.h"
#include "request/optional_text.h"

namespace kavro {

// One numbering shared by requests and candidates.
enum ReqStatus : std::uint8_t {
    Matched = 0,     // at least one candidate exists
    NoFiles = 1,     // nothing matched the name
    MatchLimit = 5,  // a further match would exceed matchLimit
    // Refused unseen: the run already serves as many different wildcard
    // patterns as the configuration allows.
    WildcardLimit = 9,
    // Its further files found no room: the candidate list of a call is full,
    // or what is left of it is kept for the requests that have no file yet.
    TooManyMatches = 10,
};

enum RspStatus : std::uint8_t {
    Okay = 0,         // to be sent
    Missing = 1,      // the file does not exist
    NoUpdate = 2,     // the request's update condition excludes it
    BadPassword = 3,  // wrong or missing file password
    NoPrivilege = 4,  // the area demands more privilege
    FileLimit = 6,
    ByteLimit = 7,
    TimeLimit = 8,
    // The caller's daily quota (per-node rules) has no room left for it.
    QuotaLimit = 11,
};

// Area and catalogue number of an alias candidate.
inline constexpr std::uint16_t kAliasArea = 65535;

// One requested name.
struct ReqInfo {
    std::string name;       // upper-cased pattern
    OptionalText password;  // upper-cased; absent without "!"
    std::int32_t since;     // update time; 0: no condition
    std::uint16_t matches;  // candidates created so far
    ReqStatus status;       // Matched, NoFiles, MatchLimit, WildcardLimit or TooManyMatches
};

// What besides its level closed an area to the caller (NoPrivilege): the
// area's barricade list lowered the caller's level below the area's, or the
// barricade file could not be read whole, which closes the area.
enum class Barred : std::uint8_t { No, Lowered, Unread };

// One candidate file.
struct RspInfo {
    std::string path;       // upper-cased; bare name until the area is entered
    OptionalText desc;      // from the area's catalogue
    ReqInfo* req;           // producing request (not owned)
    std::uint16_t areaNum;  // kAliasArea for an alias candidate
    std::uint16_t fileNum;  // record in the area's FILES.DAT
    RspStatus status;       // Okay or the reason it is not sent
    // Okay for a file that an earlier candidate of the call already has:
    // reported, but neither listed for the mailer nor counted again.
    bool again = false;
    Barred barred = Barred::No;  // for NoPrivilege
};

// One barricade entry: a password, or "!" and an operator name.
struct BarInfo {
    std::string name;  // upper-cased
    Priv priv;
};

using BarList = FlexList;  // items: one BarInfo* each

// ---- Request list ------------------------------------------------------------
int CreateReqInfo(ReqInfo** out, std::string_view name, std::optional<std::string_view> password,
                  std::int32_t since);
void DestroyReqInfo(ReqInfo* req);
int CreateReqList(ReqList** out);
void DestroyReqList(ReqList* list);
int LoadRequests(Config* cfg);
// FrontDoor leaves the request list to its processor to delete; binkd deletes
// it itself once the processor has returned.
enum class RequestListAfter { Remove, Keep };
int LoadRequests(Config* cfg, RequestListAfter after);
// Refuses (status WildcardLimit) every request whose wildcard pattern is a
// new one once cfg->wildcardLimit different patterns are served; copies of
// a served pattern are served. 0 when memory runs out.
int LimitWildcards(Config* cfg);

// ---- Candidates and matching ---------------------------------------------------
int CreateRspInfo(RspInfo** out, std::string_view path, ReqInfo* req, std::uint16_t areaNum,
                  std::uint16_t fileNum);
void DestroyRspInfo(RspInfo* rsp);
int CreateRspList(RspList** out);
// Releases every candidate of the list and its node; the list stays, empty.
void ClearRspList(RspList* list);
void DestroyRspList(RspList* list);

// The candidate list of a call keeps a place for the first file of every
// request that has none yet, so that a wildcard matching more files than a
// call holds leaves room for the names after it. A request's first file
// needs a free place; a further one a place beyond those kept (waiting: the
// requests that may still get a first file).
inline bool RoomForMatch(const ReqInfo& req, std::size_t free, std::size_t waiting) {
    return req.matches == 0 ? free > 0 : free > waiting;
}
// The requests that have no candidate yet and may get one.
std::size_t RequestsWaiting(ReqList* list);

// 1 when the pattern ("*" and "?" wildcards) matches the whole text.
int patmat(const char* text, const char* pattern);

// Compare functions of the two lists; items are RspInfo** / ReqInfo**.
int CmpRspInfoToRspInfo(const void* a, const void* b);     // descending areaNum
int CmpReqInfoToStr(const void* item, const void* text);   // 0 when the pattern matches
int CmpRspInfoToPath(const void* item, const void* text);  // 0 when path contains text

// ---- Sources of candidates ------------------------------------------------------
// Opens the long-name list, the index and the areas file together (into
// cfg->base), again while they are of different builds, as they are for a
// moment while kavro-index replaces them; and takes the build's lock. A file
// that does not open is left to its stage to report. Always 1.
int OpenFileBase(Config* cfg);
// The mailer's alias list, the list of long names, then the magic names.
int LoadAliases(Config* cfg);
int LoadIndex(Config* cfg);
int LoadAreas(Config* cfg);
// The descriptions of the area candidates still to be sent (status Okay),
// from the catalogues that would open when the area search entered their
// areas; run once the checks are done, so that a refused file costs no
// reading. A description that cannot be read by then stays absent. Always
// true.
bool LoadDescriptions(Config* cfg);

// ---- Barricade lists --------------------------------------------------------------
int CreateBarInfo(BarInfo** out, std::string_view name, Priv priv);
void DestroyBarInfo(BarInfo* bar);
void ClearBarList(BarList* list);
// Reads the barricade file at path into list (emptied first). A file that
// cannot be opened leaves the list empty with a warning; false, with the
// list empty and a warning, when a read failed partway.
bool LoadBarList(BarList* list, const char* path, HostFiles* files = nullptr);
// Privilege of the first matching entry, or def. opName is matched against
// "!" entries, password against the others; either may be null.
Priv ChkBarPriv(BarList* list, const char* opName, const char* password, Priv def);

}  // namespace kavro
