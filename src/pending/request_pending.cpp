// Placeholders for functions not built yet; the owner deletes each one as
// the real definition lands, and this file with the last one.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "request/request.h"

namespace kavro {
int CreateReqInfo(ReqInfo** out, std::string_view name, std::optional<std::string_view> password, std::int32_t since) { return 0; }
void DestroyReqInfo(ReqInfo* req) {}
int CreateReqList(ReqList** out) { return 0; }
void DestroyReqList(ReqList* list) {}
int LoadRequests(Config* cfg) { return 0; }
int CreateRspInfo(RspInfo** out, std::string_view path, ReqInfo* req, std::uint16_t areaNum, std::uint16_t fileNum) { return 0; }
void DestroyRspInfo(RspInfo* rsp) {}
int CreateRspList(RspList** out) { return 0; }
void DestroyRspList(RspList* list) {}
int patmat(const char* text, const char* pattern) { return 0; }
int CmpRspInfoToRspInfo(const void* a, const void* b) { return 0; }
int CmpReqInfoToStr(const void* item, const void* text) { return 0; }
int CmpRspInfoToPath(const void* item, const void* text) { return 0; }
int AddCandidates(Config* cfg, const char* name, const char* path, std::uint16_t areaNum, std::uint16_t fileNum) { return 0; }
int LoadAliases(Config* cfg) { return 0; }
}  // namespace kavro
