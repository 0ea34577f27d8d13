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

// In place: bytes 0x01 to 0x1F but CR and LF, and 0x7F, of text[0, size)
// become blanks. A text shown to the sysop or the caller carries names that
// others chose: an ESC or a bell of theirs must not reach a terminal or open
// a control line. Bytes from 0x80 up are code page text and stay.
void BlankControlBytes(char* text, std::size_t size);
inline void BlankControlBytes(std::string& text) {
    BlankControlBytes(text.data(), text.size());
}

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
