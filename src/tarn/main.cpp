/*
 * Hands the command line to tarnMain and returns its status.
 */
#include "matchloop.h"

int main(int argc, char** argv) {
    return tarnMain(argc, argv);
}
