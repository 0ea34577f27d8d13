// Readable names for the cases of a table of parameterised tests, so that
// ctest lists "PatmatTable.MatchesAsTheRulesSay/StarDotZIP_on_NODELISTDotZIP"
// instead of a case's index.
#pragma once

#include <string>
#include <string_view>

namespace kavro::testing {

// The text as a test name: letters and digits kept, the wildcards and the
// dot spelt "Star", "Query" and "Dot" (so "*.ZIP" and "?.ZIP" stay apart),
// any other run of characters one "_"; "empty" for a text with none left.
std::string CaseName(std::string_view text);

}  // namespace kavro::testing
