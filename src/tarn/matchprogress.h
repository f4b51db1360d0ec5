// The progress line of tarn's unattended matches on a terminal, redrawn at most ten times a
// second and replaced at the end by the match's result.
#pragma once

#include <cstdio>
#include <string>

#include "game/engine.h"

namespace tarn {

// What the line says of the match's limits.
struct ProgressLimits {
    bool byCount = false;
    long long games = 0;  // the game limit, when byCount
    bool byTime = false;
    double seconds = 0;  // the time budget, when byTime
};

// Counts the games and the wins as the engine reports them, and draws the line on out.
class MatchProgress : public GameObserver {
  public:
    MatchProgress(std::FILE* out, const std::string& nameA, const std::string& nameB,
                  const ProgressLimits& limits);
    void gameEnds(int scoreA, int scoreB) override;
    // Replaces the line by the result line (once; later calls do nothing).
    void finish();

    long long games = 0, winsA = 0, winsB = 0, ties = 0;

  private:
    void draw(double now);

    std::FILE* out;
    std::string nameA, nameB;
    ProgressLimits limits;
    double start, lastDraw;
    bool finished = false;
};

// The progress line's text after games games in elapsed seconds: "game G of N (P%), M:SS
// left, R games/s, A wins, B wins, ties T" (the share only with a game limit, the time left,
// "?" while no game has ended, only with a limit).
std::string progressText(const MatchProgress& p, const ProgressLimits& limits, double elapsed,
                         const std::string& nameA, const std::string& nameB);

// The result line: "t000 44 wins, random 16, ties 0, in 60 games, 0.01 s".
std::string resultText(const MatchProgress& p, double elapsed, const std::string& nameA,
                       const std::string& nameB);

}  // namespace tarn
