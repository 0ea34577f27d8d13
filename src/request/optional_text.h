// A text that may be absent, as std::optional<std::string> is, in the room
// of one pointer. The records of a run are made by the ten thousand (a
// request and a candidate for each name of a long request list), and their
// optional texts, a request's file password and a candidate's description,
// are mostly absent: as std::optional each took 40 bytes of every record.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kavro {

class OptionalText {
  public:
    OptionalText() = default;
    OptionalText(std::nullopt_t) {}
    OptionalText(std::string text) : text_(std::make_unique<std::string>(std::move(text))) {}
    OptionalText(const char* text) : OptionalText(std::string(text)) {}
    OptionalText(const std::optional<std::string>& text) {
        if (text) text_ = std::make_unique<std::string>(*text);
    }
    // Takes the text over instead of copying it (a description read for
    // every file sent).
    OptionalText(std::optional<std::string>&& text) {
        if (text) text_ = std::make_unique<std::string>(std::move(*text));
    }
    OptionalText(const OptionalText& other) {
        if (other) text_ = std::make_unique<std::string>(*other);
    }
    OptionalText(OptionalText&&) noexcept = default;
    OptionalText& operator=(OptionalText other) noexcept {
        text_.swap(other.text_);
        return *this;
    }

    bool has_value() const { return text_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const std::string& operator*() const { return *text_; }
    std::string& operator*() { return *text_; }
    const std::string* operator->() const { return text_.get(); }
    std::string* operator->() { return text_.get(); }
    std::string value_or(std::string_view absent) const {
        return text_ ? *text_ : std::string(absent);
    }
    operator std::optional<std::string>() const {
        return text_ ? std::optional<std::string>(*text_) : std::nullopt;
    }

    friend bool operator==(const OptionalText& text, std::nullopt_t) { return !text; }
    friend bool operator==(const OptionalText& a, const OptionalText& b) {
        return a && b ? *a == *b : !a && !b;
    }
    friend bool operator==(const OptionalText& text, const std::string& other) {
        return text && *text == other;
    }
    friend bool operator==(const OptionalText& text, std::string_view other) {
        return text && *text == other;
    }
    friend bool operator==(const OptionalText& text, const char* other) {
        return text && *text == other;
    }

  private:
    std::unique_ptr<std::string> text_;
};

}  // namespace kavro
