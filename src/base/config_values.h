// The values of the configuration file's keywords, each read by one parser
// that every program and the configuration check share: a privilege level,
// a count held to its field, a FidoNet address, and whether a path is
// anchored (from the root or a drive).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/config.h"

namespace kavro {

// The largest level the privilege field holds.
inline constexpr Priv kMaxLevel = 32767;

// What a level's text is: a number (its first character a digit) or a
// privilege name.
struct LevelValue {
    enum class Kind : std::uint8_t {
        Number,       // digits only, within the field
        Name,         // a name of the privilege table
        Unknown,      // no name of the table: a line that sets nothing
        LooseNumber,  // digits and then other text: the digits count
        Beyond,       // digits beyond kMaxLevel: refused, never cut to 16 bits
    };
    Kind kind;
    Priv level = 0;  // for Number, Name and LooseNumber
};

// A level as the configuration file gives it. A sign makes a name, not a
// number (so "-2" is an unknown name).
LevelValue ReadLevel(std::string_view text);

// A count of decimal digits only, held at max; nothing for any other text.
std::optional<std::uint32_t> ReadCount(std::string_view text, std::uint32_t max);

// A number of decimal digits only, at most max; nothing for any other text
// or a greater number (where a value beyond its field must refuse the line
// rather than be held at the field's largest).
std::optional<std::uint32_t> ReadNumberWithin(std::string_view text, std::uint32_t max);

// "Z:N/F[.P][@domain]" with 16-bit decimal parts and a zone that is not 0;
// nothing for anything else.
std::optional<Address> ParseFtnAddress(std::string_view text);

// A path from the root or on a drive (whose folder the environment fixes)
// names the same file for every program wherever it runs; a relative one
// names a file in the folder the program runs in.
bool IsAnchored(std::string_view path);

}  // namespace kavro
