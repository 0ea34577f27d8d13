// kavro-index --check: the configuration file read as kavro, kavro-srif and
// kavro-index will read it, through their own readers, value parsers and
// path tests, and every trap in it reported, one line each with the file,
// the line and the program it concerns, without writing anything.
//
// Files and folders are judged for the user who runs the check. The role
// says whose work is checked: the mailer's user checks what kavro and
// kavro-srif read, append to and write into; the indexing user checks what
// kavro-index lists, reads and writes.
//
// It lives with kavro-index, the program that runs it; the keywords of all
// three programs come from the one table of the file's keywords below it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kavro::indexer {

enum class Severity {
    Warning,  // legal, but not what a sysop means
    Error,    // a program will refuse it, fail on it or silently pass it over
};

// Whose files the check judges.
enum class CheckRole : std::uint8_t {
    Every,    // both: one user runs the mailer and kavro-index
    Mailer,   // the mailer's user: kavro and kavro-srif
    Indexer,  // the user who runs kavro-index
};

struct ConfigProblem {
    std::string where;  // "FILE:LINE", or "FILE" for the file as a whole
    Severity severity;
    std::string programs;  // the programs it concerns: "kavro, kavro-srif", "kavro-index", ...
    std::string text;
};

// Every problem of the configuration file at a DOS path, in the order of
// the file's lines, the whole file's problems last.
std::vector<ConfigProblem> CheckConfiguration(const std::string& cfgPath,
                                              CheckRole role = CheckRole::Every);

// The known keyword nearest to a word (fewest letters to change, insert or
// drop; the table's first of equally near ones).
std::string_view NearestKeyword(std::string_view word);

// Writes one line per problem ("FILE:LINE: error: PROGRAMS: text") and a
// summary to out; the exit status: 1 when any problem is an error, else 0.
int RunConfigCheck(const std::string& cfgPath, std::FILE* out, CheckRole role = CheckRole::Every);

}  // namespace kavro::indexer
