// Letter case as the program means it: only the ASCII letters a to z and A to
// Z have a case; every other byte (code page text from 0x80 up included)
// stays as it is. Shared by the path mapping and every reader above it.
#pragma once

#include <cstddef>
#include <string_view>

namespace kavro {

constexpr char UpperChar(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char LowerChar(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal without regard to the case of the letters a to z.
constexpr bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperChar(a[i]) != UpperChar(b[i])) return false;
    }
    return true;
}

}  // namespace kavro
