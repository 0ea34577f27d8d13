// The file passwords' names, made ready for the search (see
// password_names.h).
#include "checks/password_names.h"

#include <algorithm>
#include <limits>

namespace kavro {

namespace {

std::size_t FirstByte(const std::string& name) {
    return static_cast<unsigned char>(name.front());
}

}  // namespace

PasswordNames::PasswordNames(const std::vector<FilePassword>& passwords) {
    std::size_t shortest = std::numeric_limits<std::size_t>::max();
    for (const FilePassword& p : passwords) {
        if (p.name.empty()) {
            everywhere_.push_back(&p);
        } else if (p.name.size() == 1) {
            ofOneByte_.push_back(&p);
        } else {
            ++from_[FirstByte(p.name) + 1];
            shortest = std::min(shortest, p.name.size());
        }
    }
    for (std::size_t b = 1; b < from_.size(); ++b) from_[b] += from_[b - 1];
    byFirst_.resize(from_.back());
    std::array<std::uint32_t, 256> next;
    std::copy_n(from_.begin(), next.size(), next.begin());
    for (const FilePassword& p : passwords) {
        if (p.name.size() >= 2) byFirst_[next[FirstByte(p.name)]++] = &p;
    }
    if (byFirst_.empty()) return;

    // A pair that stands in no name's first window bytes lets the window
    // slide all but its last byte; one that ends a name's first window
    // bytes, not at all.
    window_ = std::min<std::size_t>(shortest, std::numeric_limits<std::uint8_t>::max());
    slide_.assign(std::size_t{1} << 16, static_cast<std::uint8_t>(window_ - 1));
    for (const FilePassword* p : byFirst_) {
        for (std::size_t j = 0; j + 2 <= window_; ++j) {
            std::uint8_t& slide = slide_[PairAt(p->name.data() + j)];
            slide = std::min(slide, static_cast<std::uint8_t>(window_ - 2 - j));
        }
    }
}

}  // namespace kavro
