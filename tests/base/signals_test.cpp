#include "base/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace tarn {

// Closes standard input and error, reopens them, and exits with 0 when both are /dev/null
// and standard output, which was open, is what it was.
void reopenAndExit() {
    struct stat null, before, in, out, err;
    bool ok = stat("/dev/null", &null) == 0 && fstat(1, &before) == 0;
    int saved = dup(2);
    close(0);
    close(2);
    ok = ok && reopenClosedStandardStreams();
    ok = ok && fstat(0, &in) == 0 && fstat(1, &out) == 0 && fstat(2, &err) == 0;
    ok = ok && in.st_rdev == null.st_rdev && err.st_rdev == null.st_rdev;
    ok = ok && S_ISCHR(in.st_mode) && S_ISCHR(err.st_mode) && out.st_ino == before.st_ino;
    dup2(saved, 2);
    _exit(ok ? 0 : 1);
}

TEST(StandardStreams, ClosedOnesAreReopenedOnDevNull) {
    EXPECT_EXIT(reopenAndExit(), testing::ExitedWithCode(0), "");
}

// Watches the stop signals with SIGHUP ignored beforehand, raises some, and exits with 0 when
// only the first of those not ignored is noted and standard input then reads as its end.
void raiseAndExit() {
    signal(SIGHUP, SIG_IGN);
    watchStopSignals();
    bool ok = stopSignal() == 0;
    raise(SIGHUP);
    ok = ok && stopSignal() == 0;
    raise(SIGTERM);
    ok = ok && stopSignal() == SIGTERM && readInputChar() == EOF;
    raise(SIGINT);
    ok = ok && stopSignal() == SIGTERM;
    _exit(ok ? 0 : 1);
}

TEST(StopSignals, AreNotedAndEndTheInput) {
    EXPECT_EXIT(raiseAndExit(), testing::ExitedWithCode(0), "");
}

// A handler that a watch replaces and must put back.
static volatile sig_atomic_t ownHandlerRan = 0;
extern "C" void ownHandler(int) {
    ownHandlerRan = 1;
}

// Watches SIGUSR1 (own handler) and SIGUSR2 (ignored), raises both, ends the watch and raises
// SIGUSR1 again: exits with 0 when the watch noted only SIGUSR1, left SIGUSR2 ignored, forgot
// what an earlier watch noted, and the own handler is back afterwards.
void watchEndAndExit() {
    signal(SIGUSR1, ownHandler);
    signal(SIGUSR2, SIG_IGN);
    SignalWatch first;
    watchSignals({SIGUSR1}, first);
    raise(SIGUSR1);
    bool ok = stopSignal() == SIGUSR1 && ownHandlerRan == 0;
    endWatch(first);
    SignalWatch second;
    watchSignals({SIGUSR2, SIGUSR1}, second);
    ok = ok && stopSignal() == 0 && second.count == 1;
    raise(SIGUSR2);
    ok = ok && stopSignal() == 0;
    raise(SIGUSR1);
    ok = ok && stopSignal() == SIGUSR1 && ownHandlerRan == 0;
    endWatch(second);
    raise(SIGUSR1);
    ok = ok && ownHandlerRan == 1;
    _exit(ok ? 0 : 1);
}

TEST(SignalWatch, NotesOnlyWhatItWatchesAndPutsBackWhatItReplaced) {
    EXPECT_EXIT(watchEndAndExit(), testing::ExitedWithCode(0), "");
}

}  // namespace tarn
