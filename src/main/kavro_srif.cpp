// kavro-srif: answers the file requests a Unix mailer (binkd) hands over with
// a session information file, from the file areas of a Maximus BBS.
#include <string_view>

#include "base/version_help.h"
#include "srif/srif.h"

namespace {

// Two forms share this text: one takes a SRIF, the other describes the call by options after
// --test.
constexpr const char* kUsage =
    "Usage: kavro-srif -C config [-L log] SRIF\n"
    "       kavro-srif --test -C config -A address [-X S|U] [-B baud] [-O name]\n"
    "                  [-M minutes] REQUEST...\n"
    "Answers the file requests that a mailer hands over in the session\n"
    "information file SRIF; in binkd.cfg:\n"
    "  exec \"/usr/bin/kavro-srif -C /etc/kavro/kavro.cfg *S\" *.req\n"
    "  -C config  KAVRO's configuration file\n"
    "  -L log     the log file; wins over the configuration file's log line\n"
    "  --test     tells what a caller would get for each REQUEST (a line of a\n"
    "             request list: name, !password, +time or -time) and which\n"
    "             rule decided; writes nothing. The call, instead of a SRIF:\n"
    "  -A address the caller's address\n"
    "  -X S|U     S: a password-protected session; U (default): one without\n"
    "  -B baud    the connect speed\n"
    "  -O name    the caller's operator name\n"
    "  -M minutes the minutes left in the session (default -1: no limit)\n"
    "  --help     this text; --version: the version\n"
    "See kavro-srif(1).\n";

}  // namespace

int main(int argc, char** argv) {
    if (const auto answered = kavro::AnswerVersionOrHelp(argc, argv, "kavro-srif", kUsage)) {
        return *answered;
    }
    // The count is checked first because argv[1] is null when there are no arguments, and a
    // string_view must not be built from null. Only the first argument selects the test: "--test
    // -C cfg" does, while "-C cfg --test" goes on to RunKavroSrif.
    if (argc > 1 && std::string_view(argv[1]) == "--test") {
        // The whole argument list is passed, so "--test" is still at index 1 and the options start
        // at 2.
        return kavro::srif::RunSrifTest(argc, argv);
    }
    return kavro::srif::RunKavroSrif(argc, argv);
}
