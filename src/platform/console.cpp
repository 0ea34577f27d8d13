// The colour console on standard error.
#include "platform/console.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// What one write puts on the console, gathered so that a line reaches it in
// one piece (standard error is unbuffered: each piece would be a call of its
// own, and another writer's text could come between them).
class Gathered {
  public:
    Gathered() = default;
    ~Gathered() { Put({bytes_.data(), used_}); }
    Gathered(const Gathered&) = delete;
    Gathered& operator=(const Gathered&) = delete;

    void Add(std::string_view text) {
        while (!text.empty()) {
            if (used_ == bytes_.size()) {
                Put({bytes_.data(), used_});
                used_ = 0;
            }
            const std::size_t n = std::min(text.size(), bytes_.size() - used_);
            std::memcpy(bytes_.data() + used_, text.data(), n);
            used_ += n;
            text.remove_prefix(n);
        }
    }

  private:
    std::array<char, 256> bytes_{};
    std::size_t used_ = 0;
};

}  // namespace

void ConsoleSetAttr(int attr) {
    currentAttr = attr;
}

void ConsoleWrite(std::string_view text) {
    // A write of nothing but CRs shows nothing, not even colour codes.
    if (text.find_first_not_of('\r') == text.npos) return;
    const bool colour = currentAttr != kNoAttr && ColourWanted();
    Gathered out;
    if (colour) {
        char code[16];
        std::snprintf(code, sizeof code, "\x1b[%dm", AnsiForeground(currentAttr));
        out.Add(code);
    }
    // A DOS console needs CR to return to the start of the line; a host
    // terminal does that on LF, so every CR goes.
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t cr = text.find('\r', pos);
        if (cr == text.npos) cr = text.size();
        out.Add(text.substr(pos, cr - pos));
        pos = cr + 1;
    }
    if (colour) out.Add("\x1b[0m");
}

}  // namespace kavro
