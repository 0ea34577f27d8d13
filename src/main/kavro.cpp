// KAVRO: answers FidoNet file requests for a FrontDoor mailer from the file
// areas of a Maximus BBS.
#include "run/kavro.h"

int main(int argc, char** argv) {
    return kavro::RunKavro(argc, argv);
}
