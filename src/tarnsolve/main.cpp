/*
 * Hands the command line to tarnsolveMain and returns its exit status.
 */
#include "tarnsolve.h"

int main(int argc, char** argv) {
    return tarnsolveMain(argc, argv);
}
