/*
 * Hands the command line to tarnleagueMain and returns its exit status.
 */
#include "tarnleague.h"

int main(int argc, char** argv) {
    return tarnleagueMain(argc, argv);
}
