// The inflater over any bytes: it ends, it never gives more text than the
// window can make of the input (258 bytes a code of at least one bit), and a
// file it calls whole gives the same text however the bytes are handed over.
#include <algorithm>
#include <optional>
#include <string>

#include "formats/gzip_stream.h"
#include "support.h"
#include "targets.h"

namespace kavro::fuzz::gzip {

namespace {

struct Inflated {
    std::optional<std::string> fault;
    std::string text;
};

Inflated Inflate(std::string_view bytes, std::size_t piece) {
    std::size_t at = 0;
    Inflated result;
    result.fault = formats::Gunzip(
        [&](std::uint8_t* buf, std::size_t size) {
            const std::size_t n = std::min({size, piece, bytes.size() - at});
            std::copy_n(bytes.data() + at, n, buf);
            at += n;
            return n;
        },
        [&](std::string_view text) { result.text.append(text); });
    return result;
}

}  // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = AsText(data, size);
    const Inflated whole = Inflate(bytes, 65536);
    if (whole.text.size() > 258 * 8 * (size + 1)) Fail("more text than the input can code");
    const Inflated bytewise = Inflate(bytes, 1);
    if (bytewise.fault != whole.fault || bytewise.text != whole.text) {
        Fail("the text depends on how the bytes are handed over");
    }
    return 0;
}

}  // namespace kavro::fuzz::gzip
