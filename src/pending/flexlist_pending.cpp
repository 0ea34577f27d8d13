// Placeholders for functions not built yet; the owner deletes each one as
// the real definition lands, and this file with the last one.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "flexlist/flexlist.h"

namespace kavro {
// Gives the list interface definitions that link but do nothing: each function ignores its
// arguments and returns null or 0, and no state is kept between calls. No list is ever created, so
// callers get null from the creating functions and nothing they pass in is stored, copied or
// freed. Each definition must leave in the same change that brings the real one, since two
// definitions of one function in a program fail to link.
const FlexNodeVFT FlexNodeStrVFT{};
void* FLextra(FlexList* list) { return nullptr; }
FlexList* FLfixed(FlexList* list, std::uint16_t itemSize) { return nullptr; }
FlexList* FLunpack(FlexList* list, std::uint16_t itemSize, std::uint16_t itemCount, const void* items) { return nullptr; }
FlexList* FLvariant(FlexList* list, const FlexNodeVFT* vft) { return nullptr; }
FlexList* FLfixedNew(std::uint16_t itemSize, std::uint16_t extraSize, FlexDestroyHook hook) { return nullptr; }
FlexList* FLunpackNew(std::uint16_t itemSize, std::uint16_t itemCount, const void* items, std::uint16_t extraSize, FlexDestroyHook hook) { return nullptr; }
FlexList* FLvariantNew(const FlexNodeVFT* vft, std::uint16_t extraSize, FlexDestroyHook hook) { return nullptr; }
// The caller's list variable is neither freed nor set to null; it holds the same pointer after the
// call.
int FLdelete(FlexList** listVar) { return 0; }
int FLclear(FlexList* list) { return 0; }
int FLsetMaxNodes(FlexList* list, std::uint16_t maxNodes) { return 0; }
void* FLpushN(FlexList* list, FlexNode* node) { return nullptr; }
void* FLpushD(FlexList* list, const void* src) { return nullptr; }
void* FLinsQN(FlexList* list, FlexNode* node) { return nullptr; }
void* FLinsQD(FlexList* list, const void* src) { return nullptr; }
FlexNode* FLpopN(FlexList* list) { return nullptr; }
// Nothing is written to out, so after the 0 result the buffer still holds what the caller had
// there.
int FLpopD(FlexList* list, void* out) { return 0; }
void* FLtopD(FlexList* list, void* out) { return nullptr; }
void* FLmkcur(FlexList* list, std::uint16_t pos) { return nullptr; }
void* FLnextD(FlexList* list, void* out) { return nullptr; }
void* FLprevD(FlexList* list, void* out) { return nullptr; }
void* FLinsN(FlexList* list, FlexNode* node) { return nullptr; }
void* FLinsD(FlexList* list, const void* src) { return nullptr; }
FlexNode* FLdelN(FlexList* list) { return nullptr; }
int FLdelD(FlexList* list, void* out) { return 0; }
int FLsetCompare(FlexList* list, FlexCompare compare) { return 0; }
// compare is never called, so a sort changes no order.
int FLsort(FlexList* list, FlexCompare compare) { return 0; }
void* FLinsSortN(FlexList* list, FlexNode* node) { return nullptr; }
void* FLinsSortD(FlexList* list, const void* src) { return nullptr; }
// Null comes back without a look at key, so a loop that searches until null ends before its first
// pass.
void* FLfindFirstD(FlexList* list, const void* key) { return nullptr; }
void* FLfindNextD(FlexList* list, const void* key) { return nullptr; }
void* FLfindLastD(FlexList* list, const void* key) { return nullptr; }
void* FLfindPrevD(FlexList* list, const void* key) { return nullptr; }
int FLstoreD(FlexList* list, const void* src, std::uint16_t pos) { return 0; }
int FLrecallD(FlexList* list, void* out, std::uint16_t pos) { return 0; }
void* FLpack(FlexList* list) { return nullptr; }
void** FLpackPtrs(FlexList* list) { return nullptr; }
}  // namespace kavro
