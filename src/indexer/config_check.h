// kavro-index --check: the configuration file read as kavro, kavro-srif and
// kavro-index will read it, and every trap in it reported, one line each
// with the file and the line, without writing anything.
//
// It lives with kavro-index, the program that runs it; the keywords of all
// three programs come from the one table of the file's keywords below it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kavro::indexer {

enum class Severity {
    Warning,  // legal, but not what a sysop means
    Error,    // a program will fail on it or silently pass it over
};

struct ConfigProblem {
    std::string where;  // "FILE:LINE", or "FILE" for the file as a whole
    Severity severity;
    std::string text;
};

// Every problem of the configuration file at a DOS path, in the order of
// the file's lines, the whole file's problems last.
std::vector<ConfigProblem> CheckConfiguration(const std::string& cfgPath);

// The known keyword nearest to a word (fewest letters to change, insert or
// drop; the table's first of equally near ones).
std::string_view NearestKeyword(std::string_view word);

// Writes one line per problem and a summary to out; the exit status: 1 when
// any problem is an error, else 0.
int RunConfigCheck(const std::string& cfgPath, std::FILE* out);

}  // namespace kavro::indexer
