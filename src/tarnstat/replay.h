// tarnstat --verify: replays a logged run through the engine and the players and compares
// every move, final score and the final seed with the log.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/rememberedgames.h"
#include "game/runreplay.h"
#include "outside/roster.h"
#include "tarnstat/runs.h"

namespace tarn {

// Replays counted by outcome; a run that differs or is cut off fails --verify.
struct ReplayCounts {
    long long exact = 0, differing = 0, unchecked = 0, cutOff = 0;
    void add(ReplayOutcome outcome);
    long long runs() const { return exact + differing + unchecked + cutOff; }
    bool failed() const { return differing > 0 || cutOff > 0; }
};

// True when a logged name is one of this tarn's computer players (as the replay and the
// judging of repeats resolve it): such a run's games are fixed by their start states, and it
// ends inside a game only when a signal or a failed write stopped it.
bool isComputerPlayer(const std::string& name);

// The games that judging repeats and the replay have played, for the few pairs last played,
// each pair's remembered by start state (names in lower case, at one card count). Runs of one
// pair walk the same states, so later runs and the replay of a run follow what was played
// before instead of playing it again.
struct PlayedGames {
    std::string nameA, nameB;
    int cards = 0;
    GameMemory memory;
};
struct PlayedPairs {
    std::vector<std::unique_ptr<PlayedGames>> recent;  // the most recently used last
    // The players the runs are replayed with (outside players among them); the league
    // registry's when null.
    RosterStrategies* players = nullptr;
};

// Replays a run read by a scanner of the same file: from its starting seed, with the
// logged names and card count, through the engine, comparing every move and final score;
// the games of two computer players that keep nothing between games are taken from, and
// kept in, played.
ReplayResult replayRun(std::FILE* file, long long limit, const RunInfo& run, PlayedPairs& played);

// Whether a run of two computer players falls into a cycle, from the hashes of its first
// finished games (a scanner's gameHashes) and its distinct count: No when no game repeats;
// else the run is played again from its starting seed through the engine, noting the start
// state of each game, until a state comes back (Yes: from that game on the run repeats) or
// the run's games are played (No). Unknown when the players are not computer players of this
// tarn, the seed or the card count is not known, or a game played differs from the logged one
// (a preset deal, or an edited log). Sets run.repeats, run.repeatFrom and run.period.
void judgeRepeats(RunInfo& run, const std::vector<std::uint64_t>& loggedGames, PlayedPairs& played);

}  // namespace tarn
