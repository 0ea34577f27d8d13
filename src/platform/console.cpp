// The colour console on standard error.
#include "platform/console.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace kavro {
namespace {

// No attribute set yet: plain text.
constexpr int kNoAttr = -1;
int currentAttr = kNoAttr;

// Colour only for a person at a terminal who has not asked for none.
bool ColourWanted() {
    if (isatty(STDERR_FILENO) != 1) return false;
    const char* noColor = std::getenv("NO_COLOR");
    return noColor == nullptr || *noColor == '\0';
}

// The ANSI foreground code of a DOS attribute. DOS numbers its colours blue,
// green, red where ANSI has red, green, blue; the background nibble is left
// to the terminal, whose own background stands in for DOS black.
int AnsiForeground(int attr) {
    static constexpr std::array<int, 8> kAnsiOfDos = {0, 4, 2, 6, 1, 5, 3, 7};
    const int fg = attr & 0x0F;
    return ((fg & 8) != 0 ? 90 : 30) + kAnsiOfDos[static_cast<std::size_t>(fg & 7)];
}

void Put(std::string_view text) {
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace

void ConsoleSetAttr(int attr) {
    currentAttr = attr;
}

void ConsoleWrite(std::string_view text) {
    // A write of nothing but CRs shows nothing, not even colour codes.
    if (text.find_first_not_of('\r') == text.npos) return;
    const bool colour = currentAttr != kNoAttr && ColourWanted();
    if (colour) {
        char code[16];
        std::snprintf(code, sizeof code, "\x1b[%dm", AnsiForeground(currentAttr));
        Put(code);
    }
    // A DOS console needs CR to return to the start of the line; a host
    // terminal does that on LF, so every CR goes.
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t cr = text.find('\r', pos);
        if (cr == text.npos) cr = text.size();
        Put(text.substr(pos, cr - pos));
        pos = cr + 1;
    }
    if (colour) Put("\x1b[0m");
}

}  // namespace kavro
