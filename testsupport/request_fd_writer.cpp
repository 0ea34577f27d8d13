// Writer of the mailer's security file REQUEST.FD.
#include "request_fd_writer.h"

namespace kavro::formats {

std::string RequestFdRecord(const SecurityRecord& record) {
    // Starting from zero bytes gives the record its full size at once and leaves every byte that
    // no field writes at zero.
    std::string bytes(kRequestFdRecordSize, '\0');
    PutFieldText(bytes, kRequestFdNameOffset, kRequestFdNameWidth, record.name, "REQUEST.FD field");
    PutFieldText(bytes, kRequestFdPasswordOffset, kRequestFdPasswordWidth, record.password,
                 "REQUEST.FD field");
    bytes[kRequestFdInForceOffset] = static_cast<char>(record.inForce);
    return bytes;
}

std::string RequestFdFile(const std::vector<SecurityRecord>& records) {
    // The records follow one another with no header or count, so an empty list gives an empty
    // file.
    std::string bytes;
    for (const auto& record : records) bytes += RequestFdRecord(record);
    return bytes;
}

}  // namespace kavro::formats
