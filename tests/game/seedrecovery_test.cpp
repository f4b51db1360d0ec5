// The calendar seconds a START_TIME text names, in the reader's zone and in every other.
#include "game/seedrecovery.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "support.h"

namespace tarn {

namespace {

// The reader's zone for one test.
class Zone {
  public:
    explicit Zone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    ~Zone() {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

std::vector<long long> localSeconds(const std::vector<NamedSecond>& named) {
    std::vector<long long> local;
    for (const NamedSecond& n : named)
        if (n.localZone) local.push_back(n.second);
    return local;
}

}  // namespace

TEST(SeedRecovery, ReadsTheStartTimeInTheReadersZoneAndThenInEveryOther) {
    const long long second = 1798744255;  // Thu Dec 31 19:10:55 2026 UTC
    {
        Zone zone("UTC");
        std::vector<NamedSecond> named = secondsNamedBy(startTimeText(second, 0));
        EXPECT_EQ(localSeconds(named), std::vector<long long>{second});
        // Every quarter hour from -12:00 to +14:00 but the reader's own.
        ASSERT_EQ(named.size(), 1u + 104u);
        for (const NamedSecond& n : named) {
            if (n.localZone) continue;
            EXPECT_EQ(startTimeText(n.second, n.offset), startTimeText(second, 0));
        }
        EXPECT_EQ(named[1].offset, EarliestZoneOffset);
        EXPECT_EQ(named.back().offset, LatestZoneOffset);
    }
    {
        Zone zone("NPT-5:45");
        std::vector<NamedSecond> named = secondsNamedBy(startTimeText(second, 5 * 3600 + 2700));
        EXPECT_EQ(localSeconds(named), std::vector<long long>{second});
    }
    {
        // The hour that the end of summer time repeats names two seconds an hour apart; the
        // hour it skips names none in this zone.
        Zone zone("CET-1CEST,M3.5.0,M10.5.0/3");
        const long long fold = 1792888200;  // Sun Oct 25 00:30:00 2026 UTC, 02:30 summer time
        std::vector<NamedSecond> named = secondsNamedBy(startTimeText(fold, 7200));
        EXPECT_EQ(localSeconds(named), (std::vector<long long>{fold + 3600, fold}));
        named = secondsNamedBy("Sun Mar 29 02:30:00 2026");
        EXPECT_EQ(localSeconds(named), std::vector<long long>{});
        EXPECT_EQ(named.size(), 105u);
    }
    // What ctime never writes names no second.
    for (const char* text :
         {"Wed Dec 31 19:10:55 2026", "Thu Dec 31 19:10:55 2026 ", "Thu Dec 31 19:10:5 2026",
          "Thu Dez 31 19:10:55 2026", "Thu Feb 30 19:10:55 2026", "?", ""})
        EXPECT_TRUE(secondsNamedBy(text).empty()) << text;
}

}  // namespace tarn
