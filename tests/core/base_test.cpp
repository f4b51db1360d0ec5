// The ground floor: checked allocation behind every new, the standard streams reopened on
// /dev/null, and the signals that end a match.
#include "base.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "signals.h"

// Under AddressSanitizer an allocation too large for memory must fail as malloc fails, so
// the program's own report is seen (after the sanitizer's warning).
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {
size_t huge = (size_t)1 << 62;  // not a constant: the compiler must not see its size
const std::string hugeReport = "Couldn't get 4611686018427387904 bytes!\n$";

// Sinks for allocated pointers, so the allocations are not optimised away.
void* volatile kept = nullptr;
}  // namespace

TEST(CheckedAllocation, ReportsExhaustedMemoryWhereverItIsAskedFor) {
    EXPECT_EXIT(kept = checkedAlloc((long)huge), testing::ExitedWithCode(2), hugeReport);
    EXPECT_EXIT(kept = ::operator new(huge), testing::ExitedWithCode(2), hugeReport);
    EXPECT_EXIT(kept = new (std::nothrow) char[huge], testing::ExitedWithCode(2), hugeReport);
    EXPECT_EXIT(kept = new char[huge], testing::ExitedWithCode(2), hugeReport);
    EXPECT_EXIT(std::vector<char>().reserve(huge), testing::ExitedWithCode(2), hugeReport);
    EXPECT_EXIT(kept = ::operator new(huge, std::align_val_t(64)), testing::ExitedWithCode(2),
                hugeReport);
    EXPECT_EXIT(kept = ::operator new((size_t)-1), testing::ExitedWithCode(2),
                "Couldn't get " + std::to_string(LONG_MAX) + " bytes!\n$");
}

TEST(CheckedAllocation, GivesUsableMemoryForEveryForm) {
    std::vector<std::string> words(100, std::string(50, 'x'));
    EXPECT_EQ(words[99][49], 'x');
    struct alignas(128) Wide {
        char c;
    };
    Wide* wide = new Wide[3];
    EXPECT_EQ((uintptr_t)wide % 128, 0u);
    delete[] wide;
    int* zero = allocInts(0);
    EXPECT_NE(zero, nullptr);
    freeArray(zero);
}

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
