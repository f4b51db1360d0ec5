#include "base/base.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace tarn {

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

}  // namespace tarn

// The program's global operator new and delete: exhausted memory is reported as for the
// work arrays, never thrown.
// clang-format off
void* operator new(std::size_t n) { return tarn::checkedAllocSize(n); }
void* operator new[](std::size_t n) { return tarn::checkedAllocSize(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return tarn::checkedAllocSize(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return tarn::checkedAllocSize(n); }
void* operator new(std::size_t n, std::align_val_t a) { return tarn::checkedAllocAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return tarn::checkedAllocAligned(n, a); }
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

namespace tarn {

void checkFailed(const CheckSite& site) {
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", site.condition, site.unit,
                 site.line);
    std::abort();
}

}  // namespace tarn
