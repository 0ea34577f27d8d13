// KAVRO: answers FidoNet file requests for a FrontDoor mailer from the file
// areas of a Maximus BBS.
#include "base/version_help.h"
#include "run/run_sequence.h"

namespace {

// Adjacent literals join into one string, so each line of the help needs its own \n.
constexpr const char* kUsage =
    "Usage: kavro -C config -R request-list -T response-list [-A address] [-B speed]\n"
    "             [-X kind] [-O operator] [-L log] [-F path]\n"
    "Answers one FidoNet file request for the mailer that runs it.\n"
    "Options begin with - or /, in either case; a value follows in the same word\n"
    "or the next.\n"
    "  -A address        the requester's address, zone:net/node.point\n"
    "  -B speed          the connect speed in bits per second\n"
    "  -C config         KAVRO's configuration file\n"
    "  -F path           accepted and kept, not used\n"
    "  -L log            the log file; wins over the configuration file's log line\n"
    "  -O operator       the requester's operator name (underscores for blanks)\n"
    "  -R request-list   the request list the mailer wrote (deleted after reading)\n"
    "  -T response-list  the response list the mailer reads\n"
    "  -X kind           S for a password-protected session, U or I otherwise\n"
    "  --help            this text; --version: the version\n"
    "See kavro(1).\n";

}  // namespace

int main(int argc, char** argv) {
    // The condition tests whether there is an answer, not what it is, so an exit status of 0 ends
    // the program here too. This comes first so that asking for the version or help never starts a
    // request run.
    if (const auto answered = kavro::AnswerVersionOrHelp(argc, argv, "kavro", kUsage)) {
        return *answered;
    }
    // The arguments go on with the program name still at index 0, and the result becomes the exit
    // status the mailer sees.
    return kavro::RunKavro(argc, argv);
}
