// Match control: the start-up, the match loop and its stop rules, and the one place that
// turns a status into a message, an exit status and an exit.
#pragma once

// The program tarn: returns 0 after a complete match; every other ending exits at once.
int tarnMain(int argc, char** argv);
