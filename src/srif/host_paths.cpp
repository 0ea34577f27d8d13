// The paths binkd is given: absolute host paths as found on disk, and never
// one that its response list reader would cut at a space or misread.
#include <filesystem>
#include <system_error>

#include "base/log.h"
#include "request/request.h"
#include "srif/srif.h"

namespace kavro::srif {

bool ListablePath(std::string_view path) {
    if (path.empty() || path.size() > kMaxListedPath) return false;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    return true;
}

std::optional<std::string> AbsoluteHostPath(const std::string& hostPath) {
    if (!hostPath.empty() && hostPath.front() == '/') return hostPath;
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec) return std::nullopt;
    return (cwd / hostPath).lexically_normal().string();
}

bool MailerCanTake(const RspInfo& rsp, const std::string& mapped) {
    const std::optional<std::string> host = AbsoluteHostPath(mapped);
    if (!host || !ListablePath(*host)) {
        LogErr("Warning: A file the mailer cannot be given is not sent:\n");
        LogErr("         %s.\n", rsp.path.c_str());
        return false;
    }
    return true;
}

bool KeepHostPath(const RspInfo& rsp, const std::string& mapped, HostPaths& paths) {
    std::optional<std::string> host = AbsoluteHostPath(mapped);
    if (!host) return false;
    paths[&rsp] = std::move(*host);
    return true;
}

}  // namespace kavro::srif
