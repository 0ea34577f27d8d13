// Magic names: a name that the configuration ties to a path ("magic NAME
// PATH"), offered to every request after the alias lists, as an alias line
// is. When the last component of the path holds "*" or "?", the name stands
// for the newest regular file of that folder that the wildcards match.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/config.h"
#include "platform/host_files.h"

namespace kavro {

// Adds the name of one configuration line to the record, upper-cased as
// requests are; a line without a path names nothing. When memory runs out
// the line is passed over, as other configuration values are.
void AddMagicName(Config& cfg, std::string_view name, std::optional<std::string_view> path);

// True when the path's last component holds a wildcard.
bool IsMagicPattern(std::string_view path);

// The file a magic path stands for at this moment: the path itself when it
// names one file, else the newest regular file (a link is never taken) that
// the last component matches, letters of either case alike; of equally new
// files the greatest name. Nothing when no file matches, the folder cannot
// be read, or a wildcard stands outside the last component.
// files: the run's host files; without them the folder is read afresh.
std::optional<std::string> ResolveMagicPath(HostFiles& files, const std::string& path);
std::optional<std::string> ResolveMagicPath(const std::string& path);

// Offers every magic name to the requests, after the alias lists: area and
// catalogue number as an alias's. A pattern that matches no file gives a
// candidate of its own path that is Missing, as an alias of a missing file
// does. False when memory runs out.
[[nodiscard]] bool LoadMagicNames(Config* cfg);

}  // namespace kavro
