// The report in the reply message: the result table, the operator's append
// text and the closing text. Every line ends with a single CR.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "request/request.h"

namespace kavro {

// In place: every control byte (0x01 to 0x1F, and 0x7F) but CR and LF
// becomes a blank. Bytes from 0x80 up are code page text and stay.
void BlankControlBytes(std::string& text);

// The part of a path after its last backslash or slash (a DOS path may use
// either, a host path has slashes); the whole path without one.
std::string_view BareName(std::string_view path);

// One table line into line, whose room is kept for the next: the name
// left-aligned in 12 columns (a longer name is written whole), three blanks,
// the result (in "[ " and " ]" when bracketed), "." and CR.
enum class ResultForm { Plain, Bracketed };
void TableLine(std::string& line, std::string_view name, std::string_view result, ResultForm form);
// The same line, appended to what out holds.
void AppendTableLine(std::string& out, std::string_view name, std::string_view result,
                     ResultForm form);

// The line for a request that is reported on its own (nothing found, or
// the match limit); empty for every other status.
void RequestLine(const ReqInfo& req, std::string& line);
// The candidate's table line, behind what out holds; CandidateLine puts it
// in line in place of what stood there.
void AppendCandidateLine(const RspInfo& rsp, std::string& out);
inline void CandidateLine(const RspInfo& rsp, std::string& line) {
    line.clear();
    AppendCandidateLine(rsp, line);
}

void WriteReportHeading(std::FILE* pkt);
void WriteLowerRule(std::FILE* pkt);
// Copies the append file into the message, followed by a rule; a missing
// file is reported and adds nothing.
void CopyAppendFile(std::FILE* pkt, const std::optional<std::string>& path);
void WriteClosingText(std::FILE* pkt);

}  // namespace kavro
