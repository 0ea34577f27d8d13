// Writer of the mailer's request list.
#include "request_list_writer.h"

namespace kavro::formats {

std::string RequestLine(const RequestEntry& entry) {
    std::string line = entry.name;
    if (entry.password) line += " !" + *entry.password;
    // to_string writes the minus sign of a negative time itself, so only 0 and above need a "+"
    // added: 0 gives " +0" and -5 gives " -5".
    if (entry.since) line += (*entry.since >= 0 ? " +" : " ") + std::to_string(*entry.since);
    return line;
}

std::string RequestListText(const std::vector<RequestEntry>& entries, LineEnd end) {
    std::vector<std::string> lines;
    for (const RequestEntry& entry : entries) lines.push_back(RequestLine(entry));
    return JoinLines(lines, end);
}

}  // namespace kavro::formats
