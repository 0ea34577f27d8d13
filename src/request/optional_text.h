// A text that may be absent, as std::optional<std::string> is, in the room
// of one pointer. The records of a run are made by the ten thousand (a
// request and a candidate for each name of a long request list), and their
// optional texts, a request's file password and a candidate's description,
// are mostly absent: as std::optional each took 40 bytes of every record.
//
// A present text is one heap block: its size, its bytes and a NUL. A
// description is kept for every file sent, so a text held as a
// std::string behind a pointer (two blocks) cost a run sending 60,000
// files 60,000 more blocks to make and to free.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kavro {

class OptionalText {
  public:
    OptionalText() = default;
    OptionalText(std::nullopt_t) {}
    OptionalText(std::string_view text) : block_(Copy(text)) {}
    OptionalText(const std::string& text) : OptionalText(std::string_view(text)) {}
    OptionalText(const char* text) : OptionalText(std::string_view(text)) {}
    OptionalText(const std::optional<std::string>& text) {
        if (text) block_ = Copy(*text);
    }
    OptionalText(const OptionalText& other) {
        if (other) block_ = Copy(*other);
    }
    OptionalText(OptionalText&&) noexcept = default;
    OptionalText& operator=(OptionalText other) noexcept {
        block_.swap(other.block_);
        return *this;
    }

    bool has_value() const { return block_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    // The text, while there is one.
    std::string_view operator*() const { return {Text(), Size()}; }
    // The text ended by a NUL, for interfaces that take C strings, while
    // there is one.
    const char* c_str() const { return Text(); }
    std::string value_or(std::string_view absent) const {
        return std::string(block_ ? **this : absent);
    }
    operator std::optional<std::string>() const {
        return block_ ? std::optional<std::string>(std::string(**this)) : std::nullopt;
    }

    friend bool operator==(const OptionalText& text, std::nullopt_t) { return !text; }
    friend bool operator==(const OptionalText& a, const OptionalText& b) {
        return a && b ? *a == *b : !a && !b;
    }
    // Spelt out: std::optional's own comparison with a value would take an
    // OptionalText for a value and call every absent pair different.
    friend bool operator==(const OptionalText& text, const std::optional<std::string>& other) {
        return other ? text == std::string_view(*other) : !text;
    }
    friend bool operator==(const OptionalText& text, std::string_view other) {
        return text && *text == other;
    }
    friend bool operator==(const OptionalText& text, const std::string& other) {
        return text == std::string_view(other);
    }
    friend bool operator==(const OptionalText& text, const char* other) {
        return text == std::string_view(other);
    }

  private:
    static constexpr std::size_t kSizeBytes = sizeof(std::size_t);

    // The block is raw memory from operator new, every byte of it written
    // by Copy.
    struct FreeBlock {
        void operator()(char* block) const noexcept { ::operator delete(block); }
    };
    using Block = std::unique_ptr<char, FreeBlock>;

    static Block Copy(std::string_view text) {
        const std::size_t size = text.size();
        Block block(static_cast<char*>(::operator new(kSizeBytes + size + 1)));
        std::memcpy(block.get(), &size, kSizeBytes);
        if (size != 0) std::memcpy(block.get() + kSizeBytes, text.data(), size);
        block.get()[kSizeBytes + size] = '\0';
        return block;
    }
    std::size_t Size() const {
        std::size_t size = 0;
        std::memcpy(&size, block_.get(), kSizeBytes);
        return size;
    }
    const char* Text() const { return block_.get() + kSizeBytes; }

    Block block_;
};

}  // namespace kavro
