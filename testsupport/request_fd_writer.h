// Writer of the mailer's security file REQUEST.FD, for tests and the sample
// system: the mailer's own setup program writes the real one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/request_fd.h"

namespace kavro::formats {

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
