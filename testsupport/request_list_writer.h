// Writer of the mailer's request list, for tests and the sample system: the
// mailer writes the real one for each session.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "list_text_writer.h"

namespace kavro::formats {

// One requested name as the mailer writes it: the name, then "!" and the
// password when there is one, then the update time with its sign ("+" for
// 0 and above) when there is one.
struct RequestEntry {
    std::string name;
    std::optional<std::string> password = std::nullopt;
    std::optional<std::int32_t> since = std::nullopt;
};

std::string RequestLine(const RequestEntry& entry);
std::string RequestListText(const std::vector<RequestEntry>& entries, LineEnd end = LineEnd::CrLf);

}  // namespace kavro::formats
