// The mailer's security file REQUEST.FD: records of 59 bytes, each a file
// name, a password and an in-force byte.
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

}  // namespace kavro::formats
