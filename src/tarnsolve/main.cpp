/*
 * Passes the command line to tarnsolveMain and returns its exit status.
 */
#include "tarnsolve/tarnsolve.h"

int main(int argc, char** argv) {
    return tarn::tarnsolveMain(argc, argv);
}
