// Text fields of the fixed-record file formats: a text starts at a fixed
// offset, is NUL-padded to the end of its room, and when it fills its room
// has no NUL at all.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace kavro::formats {

// The text of a field of room bytes at field: up to its first NUL, or all
// room bytes. Never reads beyond the room, so a damaged record's text cannot
// run into the next field.
inline std::string_view FieldText(const void* field, std::size_t room) {
    const char* text = static_cast<const char*>(field);
    const void* nul = std::memchr(text, '\0', room);
    return {text,
            nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : room};
}

// Stores text at offset into bytes (already zero there), unterminated when it
// fills the room; a longer text throws std::length_error naming what the
// field is.
void PutFieldText(std::string& bytes, std::size_t offset, std::size_t room, std::string_view text,
                  const char* what);

}  // namespace kavro::formats
