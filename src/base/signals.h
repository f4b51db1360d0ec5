// The standard streams and the signals that end a run.
#pragma once

#include <signal.h>

#include <initializer_list>

namespace tarn {

// Reopens each of the descriptors 0, 1 and 2 that is closed on /dev/null, so that no file
// the program opens takes a standard stream's place. False when /dev/null cannot be opened.
bool reopenClosedStandardStreams();

// The dispositions a watch replaced, put back by endWatch.
struct SignalWatch {
    static constexpr int Most = 4;
    int count = 0;
    int signals[Most] = {};
    struct sigaction old[Most];
};

// From now on the signals given (at most SignalWatch::Most; those ignored when the watch
// starts stay ignored) are noted instead of ending the process: stopSignal gives the first,
// a read or wait they interrupt returns, and standard input then reads as its end. Forgets
// any signal noted before.
void watchSignals(std::initializer_list<int> signals, SignalWatch& watch);

// Puts back the dispositions the watch replaced.
void endWatch(const SignalWatch& watch);

// A match's watch, for the rest of the run: SIGINT, SIGTERM, SIGHUP and SIGPIPE. SIGXFSZ is
// ignored, so a write beyond the file-size limit fails as a write.
void watchStopSignals();

// The first signal noted since the watch started, 0 while there is none: the match ends at
// its next safe point.
int stopSignal();

// Reads one character of standard input; a read cut short by a signal is tried again unless
// the signal ends the match, which reads as the end of input (EOF).
int readInputChar();

}  // namespace tarn
