// Writer of the mailer's security file REQUEST.FD.
#include "request_fd_writer.h"

#include <stdexcept>

namespace kavro::formats {

namespace {

void PutField(std::string& record, std::size_t offset, std::size_t width, std::string_view text) {
    if (text.size() > width) {
        throw std::length_error("REQUEST.FD field of " + std::to_string(width) +
                                " bytes cannot hold \"" + std::string(text) + "\"");
    }
    record.replace(offset, text.size(), text);
}

}  // namespace

std::string RequestFdRecord(const SecurityRecord& record) {
    std::string bytes(kRequestFdRecordSize, '\0');
    PutField(bytes, 0, kRequestFdNameWidth, record.name);
    PutField(bytes, kRequestFdNameWidth, kRequestFdPasswordWidth, record.password);
    bytes[kRequestFdInForceOffset] = static_cast<char>(record.inForce);
    return bytes;
}

std::string RequestFdFile(const std::vector<SecurityRecord>& records) {
    std::string bytes;
    for (const auto& record : records) bytes += RequestFdRecord(record);
    return bytes;
}

}  // namespace kavro::formats
