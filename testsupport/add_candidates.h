// The item-by-item offering of candidates: each file name is offered to
// every request at once and inserted into the RspList in order. The
// programs make their candidates in batches (request/candidate_batch.h);
// this is the plain form that the tests hold the batches against.
#pragma once

#include <cstdint>

#include "base/config.h"

namespace kavro {

// Offers one file name to every request whose pattern matches it; 0 when
// memory runs out. A match that the RspList has no room for (RoomForMatch)
// sets the request's status to TooManyMatches.
int AddCandidates(Config* cfg, const char* name, const char* path, std::uint16_t areaNum,
                  std::uint16_t fileNum);

}  // namespace kavro
