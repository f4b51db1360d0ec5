#include "base.h"

#include <climits>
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
