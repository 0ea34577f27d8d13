// Writer of the mailer's security file REQUEST.FD: records of 59 bytes, each
// a file name, a password and an in-force byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavro::formats {

inline constexpr std::size_t kRequestFdRecordSize = 59;
inline constexpr std::size_t kRequestFdNameWidth = 41;  // offset 0
inline constexpr std::size_t kRequestFdPasswordOffset = 41;
inline constexpr std::size_t kRequestFdPasswordWidth = 17;
inline constexpr std::size_t kRequestFdInForceOffset = 58;

struct SecurityRecord {
    // A text as long as its field fills it without a NUL; a longer one is a
    // mistake in the test and throws std::length_error.
    std::string name;
    std::string password;
    std::uint8_t inForce = 1;  // 1: the record applies
};

// One record: the texts NUL-padded in their fields, the in-force byte last.
std::string RequestFdRecord(const SecurityRecord& record);

// A whole file: the records one after another.
std::string RequestFdFile(const std::vector<SecurityRecord>& records);

}  // namespace kavro::formats
