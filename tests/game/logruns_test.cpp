// The log read as runs and games: what each run holds, and the events in the order of its
// lines.
#include "game/logruns.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "game/forfeit.h"

namespace tarn {

namespace {

// The events of a log as text, one word each ("move 3 1", "end 4 2", "run 1", "damage 7").
std::vector<std::string> eventsOf(std::string log, std::vector<LoggedRun>* runs = nullptr) {
    std::FILE* file = fmemopen(&log[0], log.size(), "rb");
    auto scanner = std::make_unique<RunScanner>();
    startScanning(*scanner, file, 0, 1, -1);
    std::vector<std::string> events;
    for (ScanEvent e; (e = nextScanEvent(*scanner)) != ScanEvent::End;) {
        const RunScanner& s = *scanner;
        if (e == ScanEvent::Move) events.push_back(format("move %d %d", s.moveA, s.moveB));
        if (e == ScanEvent::GameEnd)
            events.push_back(format("end %d %d", s.scoreA, s.scoreB) +
                             (s.forfeitSide < 0 ? ""
                                                : format(" forfeit %c %s", "AB"[s.forfeitSide],
                                                         forfeitName(s.forfeitKind))));
        if (e == ScanEvent::Damage) events.push_back(format("damage %ld", s.damageLine));
        if (e == ScanEvent::RunEnd) events.push_back(format("run %d", s.run.number));
        if (e == ScanEvent::RunEnd && runs != nullptr) runs->push_back(s.run);
        if (e == ScanEvent::ReadError) break;
    }
    std::fclose(file);
    return events;
}

}  // namespace

TEST(LogRuns, SplitsALogIntoRunsAndGamesWithTheSeedBeforeEach) {
    const std::string log =
        "LEAGUE_UNIT 3 0123456789abcdef\n"
        "SEED 77\n"
        "START_TIME Tue Dec  5 14:03:12 1995\nSTART_CLOCK 3      0.030\nSTRATA random\n"
        "STRATB human\nMOVES  2  2\nMOVES  3  1\nMOVES  1  3\nFINAL_SCORE   4   2\n"
        "MOVES  1  2\nxyzzy\n"  // a second game cut after one turn, and a damaged line
        "END_TIME Tue Dec  5 14:03:13 1995\nEND_CLOCK 41      0.410\nSEED 80431\n"
        "START_TIME Tue Dec  5 14:05:00 1995\nSTRATA match\nMOVES  1  1\nFINAL_SCORE 0 0\n";
    std::vector<LoggedRun> runs;
    EXPECT_EQ(eventsOf(log, &runs),
              (std::vector<std::string>{"move 2 2", "move 3 1", "move 1 3", "end 4 2", "move 1 2",
                                        "damage 12", "run 1", "move 1 1", "end 0 0", "run 2"}));
    ASSERT_EQ(runs.size(), 2u);
    const LoggedRun& first = runs[0];
    EXPECT_EQ(first.startTime, "Tue Dec  5 14:03:12 1995");
    EXPECT_EQ(first.nameA + " " + first.nameB, "random human");
    EXPECT_TRUE(first.hasStartSeed && first.hasEndSeed && first.ended);
    EXPECT_EQ(first.startSeed, 77);
    EXPECT_EQ(first.endSeed, 80431);
    EXPECT_EQ(first.cards, 3);
    EXPECT_EQ(first.games, 1);
    EXPECT_EQ(first.movesInGame, 1);
    EXPECT_EQ(first.startOffset, (long long)log.find("START_TIME"));
    EXPECT_EQ(first.endOffset, (long long)log.find("START_TIME Tue Dec  5 14:05"));
    const LoggedRun& second = runs[1];
    EXPECT_EQ(second.startSeed, 80431);  // the run before it left it
    EXPECT_FALSE(second.hasNameB || second.ended || second.hasEndSeed);
    EXPECT_EQ(second.nameB, "?");
    EXPECT_EQ(second.ties, 1);
    EXPECT_EQ(second.endOffset, (long long)log.size());

    // Lines outside a run are damage, and a run without a SEED line before it says so.
    EXPECT_EQ(eventsOf("MOVES  1  2\nSTART_TIME x\nEND_TIME x\nMOVES  1  2\n", &runs),
              (std::vector<std::string>{"damage 1", "damage 4", "run 1"}));
    EXPECT_FALSE(runs.back().hasStartSeed);
}

// A game lost by forfeit ends on its FORFEIT line and the forfeit's score: the side that
// forfeited 0, the other every stake, which gives the game's card count even when no turn
// was played. A forfeit line out of place, or another score after it, is damage.
TEST(LogRuns, AForfeitEndsAGameOnTheForfeitsScore) {
    const std::string log =
        "SEED 5\nSTART_TIME x\nSTRATA pyrandom\nSTRATB random\n"
        "MOVES  3  1\nFORFEIT B hang\nFINAL_SCORE  15   0\n"  // 5 cards, at the second turn
        "FORFEIT  A   exit \nFINAL_SCORE   0  15\n"           // at the first
        "MOVES  1  2\nFORFEIT A timeout\nMOVES  2  1\nFINAL_SCORE   1  14\n"
        "FORFEIT C hang\nFORFEIT A tired\nEND_TIME x\nFORFEIT A hang\nSEED 9\n";
    std::vector<LoggedRun> runs;
    EXPECT_EQ(eventsOf(log, &runs),
              (std::vector<std::string>{
                  "move 3 1", "end 15 0 forfeit B hang", "end 0 15 forfeit A exit", "move 1 2",
                  "damage 12", "damage 13", "damage 14", "damage 15", "damage 17", "run 1"}));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].cards, 5);
    EXPECT_EQ(runs[0].games, 2);
    EXPECT_EQ(runs[0].forfeits, 2);
    EXPECT_EQ(runs[0].unevenGames, 0);
    EXPECT_EQ(runs[0].winsA, 1);
    EXPECT_EQ(runs[0].winsB, 1);
}

}  // namespace tarn
