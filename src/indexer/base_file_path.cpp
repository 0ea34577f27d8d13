#include "indexer/base_file_path.h"

#include "base/text.h"
#include "platform/dos_path.h"

namespace kavro::indexer {

std::optional<std::string> BaseFileHost(const std::string& written) {
    const std::string upper = UpperCase(written);
    if (std::optional<std::string> found = MapDosPath(upper)) return found;
    std::optional<std::string> host = MapDosPath(upper, PathUse::Create);
    if (!host) return std::nullopt;
    // The new name ends the host path as KAVRO spells it; upper-casing keeps
    // its length, so the name as written takes its place.
    const std::size_t nameAt = written.find_last_of("\\/:") + 1;  // npos + 1 is 0
    const std::size_t length = written.size() - nameAt;
    if (length == 0 || length > host->size()) return host;
    host->replace(host->size() - length, length, written, nameAt, length);
    return host;
}

}  // namespace kavro::indexer
