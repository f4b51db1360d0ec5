// The figures of a league's rows: each player against the field, then against each
// opponent, in standings order, as the text of one table of named columns ("" where a figure
// does not exist). The text report takes its tables from these rows; CSV and JSON print them
// whole.
#pragma once

#include <string>
#include <vector>

#include "base/table.h"
#include "tarnleague/ratings/rankings.h"
#include "tarnleague/ratings/results.h"
#include "tarnleague/ratings/standings.h"
#include "tarnleague/ratings/strongest.h"

namespace tarn {

// The columns of the rows, in the order of the machine-readable forms. Their names stand in
// a namespace of their own, which the report's sources open.
namespace column {
enum Column : int {
    Rank,
    Player,
    Opponent,
    Games,
    Wins,
    Ties,
    Losses,
    Score,
    ScorePct,
    Elo,
    EloLow,
    EloHigh,
    Los,
    MeanDiff,
    DiffLow,
    DiffHigh,
    Exact,
    JointElo,
    JointLow,
    JointHigh,
    EqRank,
    EqWeight,
    EqResult,
    EqLow,
    EqHigh,
    EqStrongestPct,
    EqScoreRank,
    EqScoreWeight,
    EqScoreResult,
    EqScoreLow,
    EqScoreHigh,
    EqScoreStrongestPct,
    Pairs0,
    Pairs1,
    Pairs2,
    Pairs3,
    Pairs4,
    DrawPct,
    Forfeits,  // games this side lost by forfeit, then by kind, in game/forfeit.h's order
    ForfeitTimeout,
    ForfeitHang,
    ForfeitExit,
    ForfeitIllegal,
    ForfeitGarbage,
    ForfeitFlood,
    ForfeitError,
    MovesTimed,  // time values, of the player's rows against the field only
    CpuPerMove,
    WallPerMove,
    Columns
};
}  // namespace column

// Every column's name and JSON kind.
extern const DataField columnFields[column::Columns];

// One row's figures as text, "" where there is none.
struct Figures {
    std::string cells[column::Columns];
};

// The figures of a tally; intervals only with two game pairs or more, outside exact mode.
// They take its game pairs as independent samples, or as the spread given has them (a
// player's against the field: standings.h's fieldSpread).
void fillFigures(const Tally& t, bool exact, Figures& f);
void fillFigures(const Tally& t, const Spread& spread, bool exact, Figures& f);

// What a player's moves cost: how many were timed, and their wall and CPU time in seconds
// (time values, which vary from run to run).
struct PlayerCost {
    long long moves = 0;
    double wall = 0, cpu = 0;
};

// The time columns of a player's row against the field, microseconds per move; none when no
// move was timed.
void fillCost(const PlayerCost& cost, Figures& f);

// The likelihood of superiority of a head-to-head tally, or of the spread of a player's game
// pairs against the field; "" as an interval would be.
std::string losCell(const Tally& t, bool exact);
std::string losCell(const Spread& spread, bool exact);

// The rows of the machine-readable forms: each player against the field, then against each
// opponent, in standings order. A gauntlet's challenger stands apart: its rows come first,
// unranked, its LOS over its opponents together; the opponents are ranked among themselves.
// The equilibria's intervals and shares of the strongest are those of the verdict. costs,
// when given, holds each player's (by index) for the time columns.
std::vector<Figures> leagueFigures(const League& league, const std::vector<Standing>& order,
                                   const Rankings& rankings, const LeagueVerdict& verdict,
                                   const std::vector<PlayerCost>* costs = nullptr);

// A lead or result with decimals enough to be told from zero: the count given, more for a
// small one that would show as 0 (up to 8).
int leadDecimals(double value, int decimals);

// The verdict of one aim as the machine-readable forms give it, as text ("" where a figure
// does not exist): what it is measured by (points or score), what it rests on (exact, sample,
// or a sample not resampled), the resamples, the strongest (named), the players level or not
// told apart, the strongest's mixture partners, the best of the rest and the lead over it
// with its interval, the strongest's share of the resamples; of a gauntlet, the challenger,
// its lead over all its opponents and whom it beats, loses to and is level with.
namespace verdictcolumn {
enum Column : int {
    Measure,
    Basis,
    Resamples,
    Strongest,
    Level,
    Mixture,
    Over,
    LeadBy,
    LeadLow,
    LeadHigh,
    StrongestPct,
    Challenger,
    Beats,
    LosesTo,
    LevelWith,
    Columns
};
}  // namespace verdictcolumn

// The names of the verdict's columns; lists of players are kinds of their own.
extern const char* const verdictNames[verdictcolumn::Columns];
bool verdictIsList(int column);
bool verdictIsNumber(int column);

// The verdict's rows, one for each aim: a cell each, lists of players in one cell, names
// separated by blanks.
struct VerdictFigures {
    std::string cells[verdictcolumn::Columns];
    std::vector<std::string> lists[verdictcolumn::Columns];
};
std::vector<VerdictFigures> verdictFigures(const League& league, const std::vector<Standing>& order,
                                           const LeagueVerdict& verdict);

}  // namespace tarn
