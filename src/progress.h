// Progress lines on a terminal: one line on standard error, redrawn at most ten times a
// second and replaced at the end by a result: tarn's unattended matches (MatchProgress) and
// tarnleague's runs (progressLine).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine.h"

// Draws text as the terminal's current line, over what the last call drew; final ends the
// line, so that later output starts below it.
void drawStatusLine(std::FILE* out, const std::string& text, bool final);

// Seconds on a monotonic clock.
double monotonicSeconds();

// ---------------------------------------------------------------- tarn's matches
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

// The progress line's text after games games in elapsed seconds.
std::string progressText(const MatchProgress& p, const ProgressLimits& limits, double elapsed,
                         const std::string& nameA, const std::string& nameB);

// The result line: "t000 44 wins, random 16, ties 0, in 60 games, 0.01 s".
std::string resultText(const MatchProgress& p, double elapsed, const std::string& nameA,
                       const std::string& nameB);

// ---------------------------------------------------------------- tarnleague

struct ProgressFigures {
    long long done = 0;      // games finished, those of earlier runs included
    long long total = -1;    // games of the whole run, -1 when open (a sequential test)
    long long played = 0;    // games played by this run
    double seconds = 0;      // this run's time so far
    std::string leader;      // the player on top of the finished units, empty before one
    double leaderScore = 0;  // its score %
    bool sprt = false;       // a sequential test: its LLR and bounds follow
    double llr = 0, lower = 0, upper = 0;
    bool final = false;  // the run is over: the time it took instead of the time left
};

// "D of T games, R games/s, M:SS left, leader NAME P%" (a sequential test: "D games, R
// games/s, LLR x in (a, b), leader ..."); the time left is unknown ("?") before any game,
// and the final line says "M:SS taken" instead.
std::string progressLine(const ProgressFigures& figures);

// A duration in whole seconds as M:SS, or H:MM:SS from an hour on.
std::string clockText(double seconds);
