// The mailer's security file REQUEST.FD: records of 59 bytes, each a file
// name, a password and an in-force byte.
#pragma once

#include <cstddef>
#include <string_view>

#include "formats/field_text.h"

namespace kavro::formats {

inline constexpr std::size_t kRequestFdRecordSize = 59;
inline constexpr std::size_t kRequestFdNameOffset = 0;
inline constexpr std::size_t kRequestFdNameWidth = 41;
inline constexpr std::size_t kRequestFdPasswordOffset = 41;
inline constexpr std::size_t kRequestFdPasswordWidth = 17;
inline constexpr std::size_t kRequestFdInForceOffset = 58;  // 1: the record applies

// One record as read: each text up to its NUL, cut at the end of its field.
struct RequestFdEntry {
    std::string_view name;
    std::string_view password;
    bool inForce;
};

// Decodes the kRequestFdRecordSize bytes at record; the texts point into them.
inline RequestFdEntry DecodeRequestFdRecord(const char* record) {
    return {FieldText(record + kRequestFdNameOffset, kRequestFdNameWidth),
            FieldText(record + kRequestFdPasswordOffset, kRequestFdPasswordWidth),
            record[kRequestFdInForceOffset] == 1};
}

}  // namespace kavro::formats
