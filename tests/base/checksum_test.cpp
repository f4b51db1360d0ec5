// The league's checksum against the published FNV-1a 64 test values.
#include "base/checksum.h"

#include <gtest/gtest.h>

#include <string>

namespace tarn {

// The state left by "foo" is passed in as the start for "bar", so the two pieces must end at the
// value "foobar" gives when hashed whole.
TEST(Checksum, Fnv1a64GivesThePublishedValuesAndContinuesAcrossPieces) {
    struct Case {
        std::string text, hex;
    };
    const Case cases[] = {
        {"", "cbf29ce484222325"},
        {"a", "af63dc4c8601ec8c"},
        {"foobar", "85944171f73967e8"},
    };
    for (const Case& c : cases) EXPECT_EQ(hex16(fnv1a64(c.text.data(), c.text.size())), c.hex);
    std::uint64_t half = fnv1a64("foo", 3);
    EXPECT_EQ(hex16(fnv1a64("bar", 3, half)), "85944171f73967e8");
    // Leading zeros are kept, so 15 still fills sixteen digits.
    EXPECT_EQ(hex16(15), "000000000000000f");
}

}  // namespace tarn
