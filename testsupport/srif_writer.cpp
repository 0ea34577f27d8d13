// The session information file's text.
#include "srif_writer.h"

namespace kavro::srif {

std::string SrifText(const SrifInfo& info) {
    std::string text;
    const auto line = [&text](const char* keyword, const std::string& value) {
        text.append(keyword).append(" ").append(value).append("\n");
    };
    // An unset field gives no line, but one set to an empty text still gives its keyword and a
    // space. A baud of 9600 becomes "Baud 9600".
    if (info.sysop) line("Sysop", *info.sysop);
    for (const std::string& aka : info.akas) line("AKA", aka);
    if (info.baud) line("Baud", std::to_string(*info.baud));
    if (info.minutes) line("Time", std::to_string(*info.minutes));
    if (info.requestList) line("RequestList", *info.requestList);
    if (info.responseList) line("ResponseList", *info.responseList);
    // Written unconditionally, so an otherwise empty record still gives one line.
    line("RemoteStatus", info.protectedSession ? "PROTECTED" : "UNPROTECTED");
    return text;
}

}  // namespace kavro::srif
