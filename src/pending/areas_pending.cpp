// Placeholders for functions not built yet; the owner deletes each one as
// the real definition lands, and this file with the last one.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "request/request.h"

namespace kavro {
int LoadIndex(Config* cfg) { return 0; }
int LoadAreas(Config* cfg) { return 0; }
int CreateBarInfo(BarInfo** out, std::string_view name, Priv priv) { return 0; }
void DestroyBarInfo(BarInfo* bar) {}
void ClearBarList(BarList* list) {}
void LoadBarList(BarList* list, const char* path) {}
Priv ChkBarPriv(BarList* list, const char* opName, const char* password, Priv def) { return 0; }
}  // namespace kavro
