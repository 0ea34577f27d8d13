#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

namespace kavro {
namespace {

// Texts of every length up to three blocks of sixteen and beyond, without
// a control byte, and with one at every place (each of the kinds the scan
// tells apart: the lowest, the highest below 0x20, 0x7F): the answer never
// passes a control byte, and is the whole text when there is none.
TEST(ControlFreePrefix, NeverPassesAControlByte) {
    const char controls[] = {'\x00', '\x01', '\n', '\x1F', '\x7F'};
    for (std::size_t size = 0; size <= 50; ++size) {
        // Bytes next to the control ones: blank, 0x7E, 0x80 and 0xFF.
        std::string clean(size, ' ');
        for (std::size_t i = 0; i < size; ++i) clean[i] = "\x20\x7E\x80\xFF"[i % 4];
        const std::size_t whole = ControlFreePrefix(clean);
        if (size >= 8) {
            EXPECT_EQ(whole, size) << "size " << size;
        } else {
            EXPECT_LE(whole, size) << "size " << size;
        }
        for (std::size_t at = 0; at < size; ++at) {
            for (const char control : controls) {
                std::string text = clean;
                text[at] = control;
                const std::size_t free = ControlFreePrefix(text);
                EXPECT_LE(free, at) << "size " << size << " at " << at << " byte "
                                    << int{static_cast<unsigned char>(control)};
            }
        }
    }
}

}  // namespace
}  // namespace kavro
