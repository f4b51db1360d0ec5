/*
 * Hands the command line to tarnstatMain and exits with its result.
 */
#include "tarnstat/tarnstat.h"

int main(int argc, char** argv) {
    return tarn::tarnstatMain(argc, argv);
}
