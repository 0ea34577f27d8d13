// Small text helpers shared by the readers: upper-casing as the program
// means it (a to z only; the single letters and the case-blind compare live in
// platform/ascii_case.h), first-source-wins text fields, and the strtok-like
// splitting of a line into tokens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ascii_case.h"

namespace kavro {

// Letters a to z become A to Z; nothing else changes.
std::string UpperCase(std::string_view text);

// A length of the leading part of text that holds no byte below 0x20 and no
// 0x7F: a blanker of control bytes need look at each byte only from there
// on. Most lines have none, so sixteen bytes (eight without SSE2) are passed
// by one test; the answer is the whole text when it holds none (and is eight
// bytes long or more), and otherwise at most the place of the first.
std::size_t ControlFreePrefix(std::string_view text);

// A count as the reports show it, its digits in groups of three: 65,515.
std::string GroupedNumber(std::uint64_t n);

// How a text field takes its value.
enum class TextCase { Keep, Upper };

// Gives an absent text field a copy of value (upper-cased when asked); a field
// that is already set keeps its value, so the first source wins. When memory
// for the copy cannot be had, the field stays absent.
void SetTextOnce(std::optional<std::string>& field, std::string_view value, TextCase textCase);

// Delimiter sets of the program's text files.
inline constexpr const char* kTokenDelims = " \t\r\n";
inline constexpr const char* kConfigDelims = " \t\r\n\f\v";

// Splits a NUL-terminated line into tokens: runs of delimiters count as one
// and leading delimiters are skipped. The line must outlive the tokens.
class Tokens {
  public:
    Tokens(const char* line, const char* delims) : rest_(line), delims_(delims) {}
    // The next token, or nothing at the end of the line.
    std::optional<std::string_view> Next();

  private:
    const char* rest_;
    const char* delims_;
};

}  // namespace kavro
