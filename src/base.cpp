#include "base.h"

#include <time.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

const char* versionBanner() { return "TARN 0.7 95/12/05"; }

bool verbose = false;
bool veryVerbose = false;

void* checkedAlloc(long bytes) {
    void* p = bytes > 0 ? std::malloc((size_t)bytes) : std::malloc(1);
    if (p == nullptr) {
        std::fprintf(stderr, "Couldn't get %ld bytes!\n", bytes);
        std::exit(2);
    }
    return p;
}

int* allocInts(int count) { return (int*)checkedAlloc((long)count * (long)sizeof(int)); }

double* allocDoubles(int count) {
    return (double*)checkedAlloc((long)count * (long)sizeof(double));
}

void freeArray(void* p) { std::free(p); }

namespace {
struct CheckReport {
    const char* text;
    const char* unit;
    int line;
};
// Indexed by Check; the texts, units and lines are the program's fixed report texts.
const CheckReport checkReports[] = {
    {"size > 0 && size <= Suitsize", "tarn", 472}, {"size > 1", "plthink", 409},
    {"statval == 1", "plthink", 473},              {"skip < size", "plthink", 576},
    {"na > 0 && nb > 0", "solvei", 60},            {"vala - valb > -1e-9", "solvei", 196},
    {"fabs(m) < HUGE_VAL", "solvei", 266},         {"newStrategy != 0", "strategy", 67},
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
