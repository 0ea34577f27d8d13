// A packet file read whole and decoded.
#include "packet_file.h"

#include <fstream>
#include <sstream>

namespace kavro::formats {

bool ReadPacketFile(const std::string& hostPath, Packet& out, std::string& error) {
    std::ifstream file(hostPath, std::ios::binary);
    if (!file) {
        error = "cannot open " + hostPath;
        return false;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    // Only a read error counts here. Copying an empty file sets the fail state of bytes, not the
    // bad state of file, so DecodePacket gets an empty string and judges it.
    if (file.bad()) {
        error = "cannot read " + hostPath;
        return false;
    }
    return DecodePacket(bytes.str(), out, error);
}

}  // namespace kavro::formats
