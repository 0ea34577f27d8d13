// The names of the file passwords, looked for in the candidates' paths: all
// of them in one pass over a path, for every candidate of a run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "checks/checks.h"

namespace kavro {

// A name of two bytes or more is looked for as Wu and Manber look for many
// patterns at once: a window as long as the shortest such name slides along
// the path, and the pair of bytes at the window's end tells how far it may
// slide before a name could start in it. Where it may not slide, the names
// that start with the window's first byte are compared. The paths of a file
// base share few pairs with the names, so most windows slide their whole
// length. A name of one byte is looked for at every byte; an empty name is
// contained in every path.
class PasswordNames {
  public:
    // Refers to passwords, which must outlive it. Throws std::bad_alloc.
    explicit PasswordNames(const std::vector<FilePassword>& passwords);

    // True when test is true for one of the passwords whose name path
    // contains.
    template <typename Test>
    bool AnyContained(const std::string& path, Test&& test) const {
        for (const FilePassword* p : everywhere_) {
            if (test(*p)) return true;
        }
        if (window_ != 0) {
            for (std::size_t at = 0; at + window_ <= path.size();) {
                const std::uint8_t slide = slide_[PairAt(path.data() + at + window_ - 2)];
                if (slide != 0) {
                    at += slide;
                    continue;
                }
                const std::string_view rest = std::string_view(path).substr(at);
                const std::size_t b = static_cast<unsigned char>(path[at]);
                for (std::uint32_t k = from_[b]; k < from_[b + 1]; ++k) {
                    const FilePassword& p = *byFirst_[k];
                    if (rest.starts_with(p.name) && test(p)) return true;
                }
                ++at;
            }
        }
        if (!ofOneByte_.empty()) {
            for (const char c : path) {
                for (const FilePassword* p : ofOneByte_) {
                    if (p->name.front() == c && test(*p)) return true;
                }
            }
        }
        return false;
    }

  private:
    // The two bytes at text as one number; names and paths are read alike,
    // so the byte order of the host does not matter.
    static std::uint16_t PairAt(const char* text) {
        std::uint16_t pair;
        std::memcpy(&pair, text, sizeof pair);
        return pair;
    }

    std::vector<const FilePassword*> everywhere_;  // empty names
    std::vector<const FilePassword*> ofOneByte_;
    // The names of two bytes or more, by their first byte: those starting
    // with byte b are byFirst_[from_[b]] to byFirst_[from_[b + 1]].
    std::vector<const FilePassword*> byFirst_;
    std::array<std::uint32_t, 257> from_{};
    // The window: no longer than any name of two bytes or more, nor than a
    // slide can say; 0 when there is no such name.
    std::size_t window_ = 0;
    // By the pair of bytes at a window's end: how far the window may slide
    // before a name could start in it (0: one may start at the window's
    // start).
    std::vector<std::uint8_t> slide_;
};

}  // namespace kavro
