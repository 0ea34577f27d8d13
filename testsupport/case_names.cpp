/*
 * Builds the name in one pass, holding a separator back until another part follows it.
 */
#include "case_names.h"

namespace kavro::testing {

std::string CaseName(std::string_view text) {
    std::string name;
    bool separate = false;
    const auto add = [&](std::string_view part) {
        // Runs at either end therefore leave no underscore: " a- b " gives "a_b", and "--" leaves
        // nothing and becomes "empty".
        if (separate && !name.empty()) name += '_';
        separate = false;
        name += part;
    };
    for (const char c : text) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum) {
            add(std::string_view(&c, 1));
        } else if (c == '*') {
            add("Star");
        } else if (c == '?') {
            add("Query");
        } else if (c == '.') {
            add("Dot");
        } else {
            separate = true;
        }
    }
    return name.empty() ? "empty" : name;
}

}  // namespace kavro::testing
