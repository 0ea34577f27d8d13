// Writers of the line-based lists KAVRO reads: the mailer's request list and
// the alias name list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kavro::formats {

enum class LineEnd {
    CrLf,  // as DOS programs write text
    Lf,
};

// Every line followed by the line end.
std::string JoinLines(const std::vector<std::string>& lines, LineEnd end = LineEnd::CrLf);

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

// One alias: the name requests are matched against and the file it stands for.
struct AliasEntry {
    std::string name;
    std::string path;
};

std::string AliasLine(const AliasEntry& entry);
std::string AliasListText(const std::vector<AliasEntry>& entries, LineEnd end = LineEnd::CrLf);

}  // namespace kavro::formats
