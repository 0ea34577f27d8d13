// The optional text of the request and candidate records: it must answer as
// std::optional<std::string> does, absent and empty told apart, and a copy
// must not share the text of the original.
#include "request/optional_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kavro {
namespace {

TEST(OptionalText, AnswersAsStdOptional) {
    const std::vector<std::optional<std::string>> values = {std::nullopt, "", "SECRET", "A B"};
    for (const std::optional<std::string>& value : values) {
        const OptionalText text = value;
        const std::string shown = value.value_or("(absent)");
        EXPECT_EQ(text.has_value(), value.has_value()) << shown;
        EXPECT_EQ(static_cast<bool>(text), value.has_value()) << shown;
        EXPECT_EQ(text.value_or("-"), value.value_or("-")) << shown;
        EXPECT_EQ(std::optional<std::string>(text), value) << shown;
        EXPECT_EQ(text == std::nullopt, !value) << shown;
        if (value) {
            EXPECT_EQ(*text, *value);
            EXPECT_EQ(text->size(), value->size());
        }
        for (const std::optional<std::string>& other : values) {
            EXPECT_EQ(text == OptionalText(other), value == other) << shown;
            if (other) {
                EXPECT_EQ(text == *other, value == *other) << shown;
            }
        }
    }
}

TEST(OptionalText, CopiesOwnTheirText) {
    OptionalText original = std::string("SECRET");
    OptionalText copy = original;
    *copy = "OTHER";
    EXPECT_EQ(original, "SECRET");
    EXPECT_EQ(copy, "OTHER");

    copy = original;
    EXPECT_EQ(copy, "SECRET");
    copy = std::nullopt;
    EXPECT_FALSE(copy.has_value());
    EXPECT_EQ(original, "SECRET");

    OptionalText moved = std::move(original);
    EXPECT_EQ(moved, "SECRET");
    EXPECT_LE(sizeof(OptionalText), sizeof(void*));
}

// A text given as a temporary (a description just read) is taken over, its
// bytes not copied.
TEST(OptionalText, TakesOverATemporaryText) {
    std::optional<std::string> value = std::string(100, 'd');
    const char* bytes = value->data();
    const OptionalText text = std::move(value);
    EXPECT_EQ(text, std::string(100, 'd'));
    EXPECT_EQ(text->data(), bytes);
    const OptionalText none = std::optional<std::string>();
    EXPECT_FALSE(none.has_value());
    OptionalText empty = std::optional<std::string>("");
    EXPECT_EQ(empty, "");
}

}  // namespace
}  // namespace kavro
