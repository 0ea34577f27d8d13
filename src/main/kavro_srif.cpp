// kavro-srif: answers the file requests a Unix mailer (binkd) hands over with
// a session information file, from the file areas of a Maximus BBS.
#include "base/version_help.h"
#include "srif/srif.h"

namespace {

constexpr const char* kUsage =
    "Usage: kavro-srif -C config [-L log] SRIF\n"
    "Answers the file requests that a mailer hands over in the session\n"
    "information file SRIF; in binkd.cfg:\n"
    "  exec \"/usr/bin/kavro-srif -C /etc/kavro/kavro.cfg *S\" *.req\n"
    "  -C config  KAVRO's configuration file\n"
    "  -L log     the log file; wins over the configuration file's log line\n"
    "  --help     this text; --version: the version\n"
    "See kavro-srif(1).\n";

}  // namespace

int main(int argc, char** argv) {
    if (const auto answered = kavro::AnswerVersionOrHelp(argc, argv, "kavro-srif", kUsage)) {
        return *answered;
    }
    return kavro::srif::RunKavroSrif(argc, argv);
}
