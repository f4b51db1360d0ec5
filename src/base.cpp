#include "base.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

const char* versionBanner() {
    return "TARN 0.7 95/12/05";
}

bool verbose = false;
bool veryVerbose = false;

[[noreturn]] static void allocationFailed(long bytes) {
    std::fprintf(stderr, "Couldn't get %ld bytes!\n", bytes);
    std::exit(2);
}

void* checkedAlloc(long bytes) {
    void* p = bytes > 0 ? std::malloc((size_t)bytes) : std::malloc(1);
    if (p == nullptr) allocationFailed(bytes);
    return p;
}

// The allocation behind operator new: a size beyond the reach of a long is exhausted memory.
static void* checkedAllocSize(std::size_t bytes) {
    if (bytes > (std::size_t)LONG_MAX) allocationFailed(LONG_MAX);
    return checkedAlloc((long)bytes);
}

// Over-aligned objects: the size rounded up to a multiple of the alignment, as aligned_alloc
// wants it.
static void* checkedAllocAligned(std::size_t bytes, std::align_val_t alignment) {
    std::size_t align = (std::size_t)alignment;
    if (bytes > (std::size_t)LONG_MAX - align) allocationFailed(LONG_MAX);
    std::size_t rounded = bytes > 0 ? (bytes + align - 1) / align * align : align;
    void* p = std::aligned_alloc(align, rounded);
    if (p == nullptr) allocationFailed((long)bytes);
    return p;
}

int* allocInts(int count) {
    return (int*)checkedAlloc((long)count * (long)sizeof(int));
}

double* allocDoubles(int count) {
    return (double*)checkedAlloc((long)count * (long)sizeof(double));
}

void freeArray(void* p) {
    std::free(p);
}

// The program's global operator new and delete: exhausted memory is reported as for the
// work arrays, never thrown.
// clang-format off
void* operator new(std::size_t n) { return checkedAllocSize(n); }
void* operator new[](std::size_t n) { return checkedAllocSize(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return checkedAllocSize(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return checkedAllocSize(n); }
void* operator new(std::size_t n, std::align_val_t a) { return checkedAllocAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return checkedAllocAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
// clang-format on

namespace {
struct CheckReport {
    const char* text;
    const char* unit;
    int line;
};
// Indexed by Check; the texts, units and lines are the program's fixed report texts.
const CheckReport checkReports[] = {
    {"size > 0 && size <= Suitsize", "tarn", 472},
    {"size > 1", "plthink", 409},
    {"statval == 1", "plthink", 473},
    {"skip < size", "plthink", 576},
    {"na > 0 && nb > 0", "solvei", 60},
    {"vala - valb > -1e-9", "solvei", 196},
    {"fabs(m) < HUGE_VAL", "solvei", 266},
    {"newStrategy != 0", "strategy", 67},
};
}  // namespace

void checkFailed(Check which) {
    const CheckReport& r = checkReports[(int)which];
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", r.text, r.unit, r.line);
    std::abort();
}

static timespec monotonicNow() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

static const timespec programStart = monotonicNow();

std::uint32_t ticks() {
    timespec now = monotonicNow();
    long long ns = (long long)(now.tv_sec - programStart.tv_sec) * 1000000000LL +
                   (now.tv_nsec - programStart.tv_nsec);
    return (std::uint32_t)(ns / 10000000LL);
}

std::string format(const char* fmt, ...) {
    va_list args, again;
    va_start(args, fmt);
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string text(length > 0 ? (size_t)length : 0, '\0');
    std::vsnprintf(&text[0], text.size() + 1, fmt, again);
    va_end(again);
    return text;
}

// ---------------------------------------------------------------- streams and signals

int writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        data += n;
        size -= (std::size_t)n;
    }
    return 0;
}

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

void watchStopSignals() {
    if (nullInput < 0) nullInput = open("/dev/null", O_RDONLY | O_CLOEXEC);
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action = {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        struct sigaction old = {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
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
