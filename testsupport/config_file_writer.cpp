// Writer of KAVRO configuration files.
#include "config_file_writer.h"

#include <fstream>
#include <stdexcept>

namespace kavro::formats {

namespace {

void AddLine(std::string& text, const std::string& line) {
    text += line + "\r\n";
}

// Tells an unset value from an empty one: unset writes no line, while empty writes the keyword
// alone without a trailing space. For badfreq, "" gives "badfreq" and "C:\\BAD.TXT" gives "badfreq
// C:\\BAD.TXT".
void AddKeyword(std::string& text, const char* keyword, const std::optional<std::string>& value) {
    if (!value) return;
    AddLine(text, value->empty() ? std::string(keyword) : std::string(keyword) + " " + *value);
}

}  // namespace

std::string ConfigFileText(const ConfigFileFields& fields) {
    std::string text;
    AddLine(text, "; KAVRO configuration");
    AddKeyword(text, "index", fields.index);
    AddKeyword(text, "areas", fields.areas);
    AddKeyword(text, "log", fields.log);
    AddKeyword(text, "badfreq", fields.badfreq);
    if (fields.describe) AddLine(text, "describe");
    if (fields.barricade) AddLine(text, "barricade");
    AddKeyword(text, "secpriv", fields.secpriv);
    AddKeyword(text, "priv", fields.priv);
    AddKeyword(text, "longnames", fields.longnames);
    for (const auto& magic : fields.magic) AddLine(text, "magic " + magic.name + " " + magic.path);
    // Extra lines come last, so for a keyword whose first line wins, a field that is set prevails
    // over an extra line with the same keyword.
    for (const auto& line : fields.extraLines) AddLine(text, line);
    return text;
}

void WriteConfigFile(const std::string& hostPath, const ConfigFileFields& fields) {
    // Binary mode keeps the CR LF ends as they were built, and trunc replaces a file left from an
    // earlier call.
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    const std::string text = ConfigFileText(fields);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) throw std::runtime_error("cannot write " + hostPath);
}

}  // namespace kavro::formats
