// kavro-srif: answers the file requests a Unix mailer (binkd) hands over with
// a session information file, from the file areas of a Maximus BBS.
#include "srif/srif.h"

int main(int argc, char** argv) {
    return kavro::srif::RunKavroSrif(argc, argv);
}
