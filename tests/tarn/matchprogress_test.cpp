// The progress line of unattended matches: its texts, and how often it is drawn.
#include "tarn/matchprogress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/clock.h"

namespace tarn {

namespace {
// What a progress line wrote to its stream.
std::string written(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += (char)c;
    return text;
}
}  // namespace

TEST(MatchProgress, SaysTheGamesTheLimitsAndTheWins) {
    MatchProgress p(nullptr, "t000", "random", ProgressLimits());
    p.games = 1200, p.winsA = 700, p.winsB = 450, p.ties = 50;
    struct Case {
        ProgressLimits limits;
        double elapsed;
        std::string text;
    } cases[] = {
        // clang-format off
        {{true, 200000, false, 0}, 0.1,
         "game 1200 of 200000 (0%), 0:17 left, 12000 games/s, t000 700, random 450, ties 50"},
        {{true, 1600, false, 0}, 2,
         "game 1200 of 1600 (75%), 0:01 left, 600 games/s, t000 700, random 450, ties 50"},
        {{true, 1200, false, 0}, 2,
         "game 1200 of 1200 (100%), 0:00 left, 600 games/s, t000 700, random 450, ties 50"},
        {{true, 2000000, false, 0}, 2,
         "game 1200 of 2000000 (0%), 55:31 left, 600 games/s, t000 700, random 450, ties 50"},
        {{false, 0, true, 60}, 2,
         "game 1200, 0:58 left, 600 games/s, t000 700, random 450, ties 50"},
        {{false, 0, true, 7200}, 2,
         "game 1200, 1:59:58 left, 600 games/s, t000 700, random 450, ties 50"},
        // the sooner limit says how long is left
        {{true, 5000, true, 1}, 2,
         "game 1200 of 5000 (24%), 0:00 left, 600 games/s, t000 700, random 450, ties 50"},
        {{true, 3000, true, 100}, 2,
         "game 1200 of 3000 (40%), 0:03 left, 600 games/s, t000 700, random 450, ties 50"},
        {{true, 30000, true, 10}, 2,
         "game 1200 of 30000 (4%), 0:08 left, 600 games/s, t000 700, random 450, ties 50"},
        // clang-format on
    };
    for (const Case& c : cases)
        EXPECT_EQ(progressText(p, c.limits, c.elapsed, "t000", "random"), c.text);
    // Before a game has ended, the time left by the count is not known.
    p.games = 0;
    EXPECT_EQ(progressText(p, {true, 10, false, 0}, 0.5, "t000", "random"),
              "game 0 of 10 (0%), ? left, 0 games/s, t000 700, random 450, ties 50");
    p.games = 1200;
    EXPECT_EQ(resultText(p, 1.234, "t000", "random"),
              "t000 700 wins, random 450, ties 50, in 1200 games, 1.23 s");
    p.games = 1, p.winsA = 1, p.winsB = p.ties = 0;
    EXPECT_EQ(resultText(p, 0.004, "t000", "random"),
              "t000 1 win, random 0, ties 0, in 1 game, 0.00 s");
}

// Games as fast as they come draw the line at most ten times a second, and the result
// replaces it once; players of one name are told apart by their seats.
TEST(MatchProgress, RedrawsAtMostTenTimesASecondAndEndsWithTheResult) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    double start = monotonicSeconds();
    {
        MatchProgress p(out, "t000", "t000", ProgressLimits());
        while (monotonicSeconds() - start < 0.35) p.gameEnds(3, 1);
        p.gameEnds(2, 2);
        p.finish();
        p.finish();
    }
    double elapsed = monotonicSeconds() - start;
    std::string text = written(out);
    std::fclose(out);
    size_t draws = 0;
    for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1))
        draws++;
    EXPECT_GE(draws, 3u);                          // about every tenth of a second, and the result
    EXPECT_LE(draws, (size_t)(elapsed * 10) + 1);  // never more often
    std::string last = text.substr(text.rfind('\r'));
    EXPECT_EQ(last.substr(0, 10), "\rt000 (A) ");
    EXPECT_NE(last.find(" wins, t000 (B) 0, ties 1, in "), std::string::npos) << last;
    EXPECT_EQ(last.substr(last.size() - 6), " s\x1b[K\n");
    EXPECT_EQ(text.find('\n'), text.size() - 1);  // one line, ended once
}

}  // namespace tarn
