/*
 * Hands the command line to tarnMain and returns its status.
 */
#include "tarn/tarn.h"

int main(int argc, char** argv) {
    return tarn::tarnMain(argc, argv);
}
