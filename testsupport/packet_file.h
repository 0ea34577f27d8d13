// The reply packet read whole from a file, for the tests (kavro-pkt streams
// its input instead).
#pragma once

#include <string>

#include "formats/packet_reader.h"

namespace kavro::formats {

// Reads a packet file from a host path and decodes it.
bool ReadPacketFile(const std::string& hostPath, Packet& out, std::string& error);

}  // namespace kavro::formats
