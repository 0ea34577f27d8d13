// Writer of the text fields of the fixed-record file formats.
#include "formats/field_text.h"

#include <stdexcept>

namespace kavro::formats {

void PutFieldText(std::string& bytes, std::size_t offset, std::size_t room, std::string_view text,
                  const char* what) {
    if (text.size() > room) {
        throw std::length_error(std::string(what) + " of " + std::to_string(room) +
                                " bytes cannot hold \"" + std::string(text) + "\"");
    }
    bytes.replace(offset, text.size(), text);
}

}  // namespace kavro::formats
