// Per-node rules of the configuration file ("node PATTERN SETTING VALUE..."):
// the reading of a rule's line and the matching of its pattern. The records
// (AddressPattern, NodeRule) stand in base/config.h; what a rule means for a
// call is decided in src/checks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/config.h"

namespace kavro {

[[nodiscard]] bool PatternMatches(const AddressPattern& pattern, const Address& addr);
// The number of fixed parts: the more, the narrower the pattern.
[[nodiscard]] int PatternParts(const AddressPattern& pattern);

// Reads a node line's words after the keyword: the pattern, then setting and
// value pairs. Nothing for a pattern that is not one, an unknown setting, a
// value out of its field's range (a level is a privilege name or a number
// from 0 to 32767; a limit fits its field), a
// setting given twice or a rule that sets nothing: a rule that guards files
// is never half read.
std::optional<NodeRule> ReadNodeRule(std::span<const std::string_view> words);

}  // namespace kavro
