// The mailer's options: request and response lists, the requester's address,
// speed, session kind and operator name, the configuration file and the log.
#include <cstdint>
#include <limits>
#include <string_view>

#include "base/text.h"
#include "getopt/getopt.h"
#include "run/command_line.h"

namespace kavro {

namespace {

constexpr const char* kOptionString = "A:a:B:b:C:c:F:f:L:l:O:o:R:r:T:t:X:x:";

// The white space that the C library's number readers skip.
bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One unsigned number as "%u" reads it (white space, optional sign, digits),
// kept modulo 2^16 as a 16-bit field holds it. False when there are no
// digits; text is then left where the number should have started.
bool ScanUnsigned16(const char*& text, std::uint16_t& out) {
    const char* p = text;
    while (IsCSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    if (!IsDigit(*p)) return false;
    std::uint16_t value = 0;
    for (; IsDigit(*p); ++p) value = static_cast<std::uint16_t>(value * 10u + (*p - '0'));
    out = negative ? static_cast<std::uint16_t>(0u - value) : value;
    text = p;
    return true;
}

// zone:net/node.point; every part that reads is stored, and the scan stops
// at the first one that does not, leaving it and those behind it unchanged.
void ScanAddress(const char* text, Address& addr) {
    std::uint16_t* const parts[] = {&addr.zone, &addr.net, &addr.node, &addr.point};
    constexpr char kSeparators[] = {':', '/', '.'};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*text != kSeparators[i - 1]) return;
            ++text;
        }
        if (!ScanUnsigned16(text, *parts[i])) return;
    }
}

// A decimal number as atol reads it, held to the signed 32-bit range so that
// a huge speed cannot wrap around to a small or negative one.
std::int32_t ReadLong(const char* text) {
    while (IsCSpace(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = (*text++ == '-');
    // Magnitude up to 2^31, the largest that either sign can take.
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    std::int64_t value = 0;
    for (; IsDigit(*text); ++text) {
        value = value * 10 + (*text - '0');
        if (value > kLimit) value = kLimit;
    }
    if (negative) return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(value > std::numeric_limits<std::int32_t>::max()
                                         ? std::numeric_limits<std::int32_t>::max()
                                         : value);
}

void SetSecure(const char* value, Config* cfg) {
    switch (value[0]) {
        case 'U':
        case 'u':
        case 'I':
            cfg->secure = 0;
            break;
        case 'S':
            cfg->secure = 1;
            break;
        default:
            break;  // "i", "s" and anything else leave the session kind as it was
    }
}

}  // namespace

int ParseCommandLine(int argc, char** argv, Config* cfg) {
    for (;;) {
        const std::int16_t opt = getopt(argc, argv, kOptionString);
        if (opt == -1) break;
        if (opt == '?' || optarg == nullptr) continue;
        const char* value = optarg;
        switch (UpperChar(static_cast<char>(opt))) {
            case 'A':
                ScanAddress(value, cfg->reqAddr);
                break;
            case 'B':
                cfg->baudRate = ReadLong(value);
                break;
            case 'C':
                SetTextOnce(cfg->cfgPath, value, TextCase::Upper);
                break;
            case 'F':
                SetTextOnce(cfg->extraPath, value, TextCase::Upper);
                break;
            case 'L':
                SetTextOnce(cfg->logPath, value, TextCase::Upper);
                break;
            case 'O':
                SetTextOnce(cfg->sysopName, value, TextCase::Keep);
                break;
            case 'R':
                SetTextOnce(cfg->reqListPath, value, TextCase::Upper);
                break;
            case 'T':
                SetTextOnce(cfg->rspListPath, value, TextCase::Upper);
                break;
            case 'X':
                SetSecure(value, cfg);
                break;
            default:
                break;
        }
    }
    return 1;
}

}  // namespace kavro
