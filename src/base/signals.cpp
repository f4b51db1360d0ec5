#include "base/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <initializer_list>

namespace tarn {

bool reopenClosedStandardStreams() {
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int opened = open("/dev/null", O_RDWR);  // the lowest free descriptor: this one
        if (opened != fd) return false;
    }
    return true;
}

namespace {
volatile std::sig_atomic_t noted = 0;  // the first stop signal, 0 while there is none
int nullInput = -1;                    // /dev/null, put in standard input's place on a signal
}  // namespace

// Notes the signal; standard input becomes /dev/null, so a read about to begin returns at
// once, and the one under way returns because the handler is installed without SA_RESTART.
extern "C" void noteStopSignal(int signal) {
    int savedErrno = errno;
    if (noted == 0) noted = signal;
    if (nullInput >= 0) dup2(nullInput, STDIN_FILENO);
    errno = savedErrno;
}

void watchSignals(std::initializer_list<int> signals, SignalWatch& watch) {
    if (nullInput < 0) nullInput = open("/dev/null", O_RDONLY | O_CLOEXEC);
    noted = 0;
    struct sigaction action = {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    watch.count = 0;
    for (int signal : signals) {
        struct sigaction old = {};
        if (watch.count == SignalWatch::Most || sigaction(signal, nullptr, &old) != 0 ||
            old.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
        watch.signals[watch.count] = signal;
        watch.old[watch.count++] = old;
    }
}

void endWatch(const SignalWatch& watch) {
    for (int i = 0; i < watch.count; i++) sigaction(watch.signals[i], &watch.old[i], nullptr);
}

void watchStopSignals() {
    std::signal(SIGXFSZ, SIG_IGN);
    static SignalWatch watch;  // never ended
    watchSignals({SIGINT, SIGTERM, SIGHUP, SIGPIPE}, watch);
}

int stopSignal() {
    return noted;
}

int readInputChar() {
    for (;;) {
        int c = std::getc(stdin);
        if (c != EOF || !std::ferror(stdin) || errno != EINTR || noted != 0) return c;
        std::clearerr(stdin);
    }
}

}  // namespace tarn
