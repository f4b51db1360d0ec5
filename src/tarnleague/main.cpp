/*
 * Passes the command line to tarnleagueMain, whose result becomes the exit status.
 */
#include "tarnleague/tarnleague.h"

int main(int argc, char** argv) {
    return tarn::tarnleagueMain(argc, argv);
}
