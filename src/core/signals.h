// The standard streams and the signals that end a run.
#pragma once

// Reopens each of the descriptors 0, 1 and 2 that is closed on /dev/null, so that no file
// the program opens takes a standard stream's place. False when /dev/null cannot be opened.
bool reopenClosedStandardStreams();

// From now on SIGINT, SIGTERM, SIGHUP and SIGPIPE (those not ignored when the program
// started) are noted instead of ending the process, and a read they interrupt returns;
// standard input then reads as its end. SIGXFSZ is ignored, so a write beyond the file-size
// limit fails as a write.
void watchStopSignals();

// The first signal noted since watchStopSignals, 0 while there is none: the match ends at
// its next safe point.
int stopSignal();

// Reads one character of standard input; a read cut short by a signal is tried again unless
// the signal ends the match, which reads as the end of input (EOF).
int readInputChar();
