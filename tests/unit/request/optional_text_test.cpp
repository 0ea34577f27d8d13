// The optional text of the request and candidate records: it must answer as
// std::optional<std::string> does, absent and empty told apart, a copy must
// not share the text of the original, and a text is one block.
#include "request/optional_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "memory_faults.h"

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
            EXPECT_EQ((*text).size(), value->size());
            EXPECT_STREQ(text.c_str(), value->c_str());
        }
        for (const std::optional<std::string>& other : values) {
            EXPECT_EQ(text == OptionalText(other), value == other) << shown;
            EXPECT_EQ(text == other, value == other) << shown;
            EXPECT_EQ(other == text, other == value) << shown;
            if (other) {
                EXPECT_EQ(text == *other, value == *other) << shown;
            }
        }
    }
}

TEST(OptionalText, CopiesOwnTheirText) {
    OptionalText original = std::string("SECRET");
    OptionalText copy = original;
    EXPECT_NE(copy.c_str(), original.c_str());
    copy = std::string("OTHER");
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

// A text given as a temporary (a description just read) is kept in a block
// of its own, whatever becomes of the temporary; a NUL inside it stays part
// of the text, and the C string ends at it.
TEST(OptionalText, KeepsATemporaryTextInABlockOfItsOwn) {
    std::optional<std::string> value = std::string(100, 'd');
    const OptionalText text = std::move(value);
    value = std::string(100, 'x');
    EXPECT_EQ(text, std::string(100, 'd'));
    const OptionalText none = std::optional<std::string>();
    EXPECT_FALSE(none.has_value());
    OptionalText empty = std::optional<std::string>("");
    EXPECT_EQ(empty, "");
    EXPECT_STREQ(empty.c_str(), "");

    const OptionalText withNul = std::string_view("AB\0CD", 5);
    EXPECT_EQ((*withNul).size(), 5u);
    EXPECT_STREQ(withNul.c_str(), "AB");
}

// A present text costs one allocation, however long it is; an absent one
// none.
TEST(OptionalText, APresentTextIsOneBlock) {
    for (const std::size_t size : {0u, 15u, 16u, 200u}) {
        const std::string source(size, 'd');
        testing::FailAllocationsAfter(1000);
        {
            const OptionalText text = source;
            const OptionalText copy = text;
            const OptionalText none = std::nullopt;
            EXPECT_EQ(copy, source);
            EXPECT_FALSE(none.has_value());
        }
        EXPECT_EQ(testing::EndAllocationFailures(), 2u) << size;
    }
}

}  // namespace
}  // namespace kavro
