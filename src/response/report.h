// The report in the reply message: the result table, the operator's append
// text and the closing text. Every line ends with a single CR.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"
#include "request/request.h"

namespace kavro {

// The part of a path after its last backslash or slash (a DOS path may use
// either, a host path has slashes); the whole path without one.
std::string_view BareName(std::string_view path);

// What a line of the table shows: the name left-aligned in 12 columns (a
// longer name is written whole), three blanks, the result (in "[ " and
// " ]" when bracketed), "." and CR.
inline constexpr std::size_t kTableNameColumn = 12;
enum class ResultForm { Plain, Bracketed };
struct TableCells {
    std::string_view name;
    std::string_view result;
    ResultForm form = ResultForm::Plain;
};

// The length of the line of cells.
inline std::size_t TableLineSize(const TableCells& cells) {
    const std::size_t brackets = cells.form == ResultForm::Bracketed ? 4 : 0;
    return std::max(cells.name.size(), kTableNameColumn) + 3 + brackets + cells.result.size() + 2;
}
// Writes the line of cells at out, which has room for its TableLineSize
// bytes; a large answer puts its lines one behind another in one buffer.
void PutTableLine(const TableCells& cells, char* out);
// The line into line, whose room is kept for the next.
void TableLine(std::string& line, std::string_view name, std::string_view result, ResultForm form);

// The result of a request that is reported on its own (nothing found, a
// limit); empty for a request reported through its candidates.
std::string_view RequestResult(ReqStatus status);
// The line for a request that is reported on its own; empty for every
// other status.
void RequestLine(const ReqInfo& req, std::string& line);
// What a candidate's line says of it when its lines are counted: its result,
// or "Ok" for a file sent.
std::string_view CandidateResultWord(const RspInfo& rsp);
// The line that stands for count further lines of one result:
// "[ 65,515 more: File limit exceeded ]" under an empty name.
void CountedLine(std::string& line, std::uint64_t count, std::string_view result);
// The line that tells the requester how far his request list was read.
void RequestListCutLine(std::string& line, std::string_view howFar);

// What a candidate's line shows; the texts are the candidate's own.
TableCells CandidateCells(const RspInfo& rsp);

void WriteReportHeading(std::FILE* pkt);
void WriteLowerRule(std::FILE* pkt);
// Copies the append file into the message, followed by a rule; a missing
// file is reported and adds nothing.
void CopyAppendFile(std::FILE* pkt, const std::optional<std::string>& path,
                    HostFiles* files = nullptr);
void WriteClosingText(std::FILE* pkt);

}  // namespace kavro
