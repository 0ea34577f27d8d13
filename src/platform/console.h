// The colour console: standard error, written at the cursor.
//
// DOS console writes pair LF with CR; here every CR is dropped, so the
// console shows plain lines ending in "\n". Colour attributes become ANSI
// codes only when standard error is a terminal and NO_COLOR is unset or empty.
#pragma once

#include <string_view>

namespace kavro {

// DOS text attributes used by the program (foreground on black).
inline constexpr int kAttrCyan = 3;
inline constexpr int kAttrLightCyan = 11;
inline constexpr int kAttrLightRed = 12;

void ConsoleSetAttr(int attr);
void ConsoleWrite(std::string_view text);

}  // namespace kavro
