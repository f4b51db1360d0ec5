/*
 * Hands the command line to tarnstatMain and returns its exit status.
 */
#include "tarnstat.h"

int main(int argc, char** argv) {
    return tarnstatMain(argc, argv);
}
