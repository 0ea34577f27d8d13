// The reading of a "node" line and the matching of its address pattern.
#include "base/node_rule.h"

#include "base/config_values.h"
#include "platform/ascii_case.h"

namespace kavro {

namespace {

// One part of a pattern: a number, or "*" for any (then every later part is
// any too).
bool ReadPart(std::string_view text, std::optional<std::uint16_t>& part, bool& any) {
    // part stays absent for "*", which PatternMatches takes as any value. any is only ever set
    // here, never cleared, so the caller starts it as false.
    if (text == "*") {
        any = true;
        return true;
    }
    const std::optional<std::uint32_t> value = ReadNumberWithin(text, 0xFFFF);
    if (!value) return false;
    part = static_cast<std::uint16_t>(*value);
    return true;
}

std::optional<AddressPattern> ReadPattern(std::string_view text) {
    AddressPattern pattern;
    if (text == "*") return pattern;
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    bool any = false;
    // any must be tested before the zone is dereferenced: for "*:280/5" ReadPart succeeds but
    // leaves the zone empty. A wildcard zone is valid only as the lone "*" handled above.
    if (!ReadPart(text.substr(0, colon), pattern.zone, any) || any || *pattern.zone == 0) {
        return std::nullopt;
    }
    std::string_view rest = text.substr(colon + 1);
    if (rest == "*") return pattern;
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    if (!ReadPart(rest.substr(0, slash), pattern.net, any) || any) return std::nullopt;
    rest = rest.substr(slash + 1);
    const std::size_t dot = rest.find('.');
    // Without a dot, substr takes everything to the end, so the node is read the same way in both
    // forms.
    if (!ReadPart(rest.substr(0, dot), pattern.node, any)) return std::nullopt;
    if (any) return dot == std::string_view::npos ? std::optional(pattern) : std::nullopt;
    if (dot == std::string_view::npos) {
        // No point written means point 0, not any point: "2:280/5" leaves out 2:280/5.1, which
        // "2:280/5.*" takes in.
        pattern.point = 0;
        return pattern;
    }
    if (!ReadPart(rest.substr(dot + 1), pattern.point, any)) return std::nullopt;
    return pattern;
}

// A level as every keyword reads it; only a whole number within the field
// or a name of the table: a rule that guards files takes nothing loosely.
std::optional<Priv> RuleLevel(std::string_view text) {
    // ReadLevel hands back 12 for "12x" as well, so the kind has to be checked and not just the
    // level.
    const LevelValue level = ReadLevel(text);
    if (level.kind != LevelValue::Kind::Number && level.kind != LevelValue::Kind::Name) {
        return std::nullopt;
    }
    return level.level;
}

// False both for a field already set and for a value that could not be read, so one result covers
// the two reasons to refuse a line. The field is left as it was.
template <typename T>
bool SetOnce(std::optional<T>& field, std::optional<T> value) {
    if (field || !value) return false;
    field = value;
    return true;
}

// The cast loses nothing as long as max fits T; each caller passes the largest value of its
// field's type.
template <typename T>
std::optional<T> Limit(std::string_view text, std::uint32_t max) {
    const std::optional<std::uint32_t> value = ReadNumberWithin(text, max);
    if (!value) return std::nullopt;
    return static_cast<T>(*value);
}

}  // namespace

bool PatternMatches(const AddressPattern& pattern, const Address& addr) {
    return (!pattern.zone || *pattern.zone == addr.zone) &&
           (!pattern.net || *pattern.net == addr.net) &&
           (!pattern.node || *pattern.node == addr.node) &&
           (!pattern.point || *pattern.point == addr.point);
}

int PatternParts(const AddressPattern& pattern) {
    return int{pattern.zone.has_value()} + int{pattern.net.has_value()} +
           int{pattern.node.has_value()} + int{pattern.point.has_value()};
}

std::optional<NodeRule> ReadNodeRule(std::span<const std::string_view> words) {
    // One pattern and whole pairs make an odd count, so a setting without its value is caught
    // here, and so is a pattern with no setting at all.
    if (words.size() < 3 || words.size() % 2 == 0) return std::nullopt;
    NodeRule rule;
    if (EqualNoCase(words[0], "unprotected")) {
        rule.unprotectedPool = true;
    } else if (std::optional<AddressPattern> pattern = ReadPattern(words[0])) {
        rule.pattern = *pattern;
    } else {
        return std::nullopt;
    }
    for (std::size_t i = 1; i + 1 < words.size(); i += 2) {
        const std::string_view name = words[i];
        const std::string_view value = words[i + 1];
        // Stays false when no branch below knows the name, which is how an unknown setting refuses
        // the line.
        bool read = false;
        if (EqualNoCase(name, "dayfiles")) {
            read = SetOnce(rule.dayFiles, Limit<std::uint32_t>(value, 0xFFFFFFFFu));
        } else if (EqualNoCase(name, "daykbytes")) {
            // The two day quotas stand before the test for the pool, so they are the settings an
            // "unprotected" rule can reach; any setting added below that test is closed to it.
            read = SetOnce(rule.dayKbytes, Limit<std::uint32_t>(value, 0xFFFFFFFFu));
        } else if (rule.unprotectedPool) {
            read = false;  // the shared pool is a quota and nothing else
        } else if (EqualNoCase(name, "priv")) {
            read = SetOnce(rule.priv, RuleLevel(value));
        } else if (EqualNoCase(name, "filelimit")) {
            read = SetOnce(rule.fileLimit, Limit<std::uint8_t>(value, 0xFF));
        } else if (EqualNoCase(name, "kbytelimit")) {
            read = SetOnce(rule.kbyteLimit, Limit<std::uint16_t>(value, 0xFFFF));
        } else if (EqualNoCase(name, "timelimit")) {
            read = SetOnce(rule.timeLimit, Limit<std::uint16_t>(value, 0xFFFF));
        }
        // One bad pair drops the whole rule, including the settings already read into it.
        if (!read) return std::nullopt;
    }
    return rule;
}

}  // namespace kavro
