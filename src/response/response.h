// The response writer: the response list for the mailer, the reply packet
// with its report, and the result log lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/config.h"

namespace kavro {

// Writes the response list, the reply packet and the result lines; 1 once
// the response list was written, 0 when it could not be.
int WriteResponse(Config* cfg);

struct RspInfo;

// How the response list is written for the mailer that reads it. The
// default is FrontDoor's form: DOS text, each file's path as the run holds
// it, the packet in the current folder, listed by its bare name.
struct ResponseForm {
    const char* lineEnd = "\r\n";
    // The folder the packet is created in; it is then listed as this folder,
    // "/" and its name.
    std::optional<std::string> packetDir;
    // The path listed for a file that is sent; nothing leaves the file out of
    // the list. Unset: the candidate's path.
    std::function<std::optional<std::string>(const RspInfo&)> listedPath;
    // The path the log names a file by; nothing, or unset: the candidate's
    // path.
    std::function<std::optional<std::string>(const RspInfo&)> loggedPath;
};

// WriteResponse for a mailer that reads the response list in another form.
// When the list was written and names a packet, listedPacket (if given)
// receives the packet's path as listed. A list that could not be written
// leaves no packet behind.
int WriteResponse(Config* cfg, const ResponseForm& form, std::string* listedPacket = nullptr);

// Running CRC-32 (reflected, polynomial 0xEDB88320) without inversion on
// entry or exit.
std::uint32_t UpdBlkCrc32(std::uint16_t count, const void* block, std::uint32_t value);

// In place: every underscore becomes a space; null is returned unchanged.
char* StripUnderscores(char* text);
// In place: every LF becomes CR; null is returned unchanged.
char* FixLinefeeds(char* text);

}  // namespace kavro
