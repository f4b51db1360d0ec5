// The ground floor: checked allocation behind every new, the standard streams reopened on
// /dev/null, and the signals that end a match.
#include "base/base.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace tarn {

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
    void* zero = checkedAlloc(0);
    EXPECT_NE(zero, nullptr);
    freeArray(zero);
}

}  // namespace tarn
