// A logged run played again: from a starting seed, through the engine, with the players its
// names give and, for the person, a stand-in that plays the logged cards; every move, final
// score and the final seed compared with the log as the engine makes them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/base.h"
#include "game/engine.h"
#include "game/logruns.h"
#include "game/rememberedgames.h"
#include "game/strategy.h"

namespace tarn {

// CutOff: a run without its END lines (the log was cut, or tarn was killed) whose logged part
// replays as logged.
enum class ReplayOutcome { Exact, Differs, Unchecked, CutOff };

struct ReplayResult {
    ReplayOutcome outcome;
    std::string text;  // "replays exactly", "differs at ...", or why it cannot be checked
    // Differs in the final seed alone: every logged move and final score matched.
    bool onlyTheEndDiffers = false;
};

// Why the run cannot be replayed whatever its seed, or "" when it can: a name that is not
// logged, no finished game (so no card count), more moves a game than a suit holds.
std::string replayObstacle(const LoggedRun& run);

// True when a logged name is the person's ("human" in any case), whose cards the replay takes
// from the log.
bool isPersonName(const std::string& name);

// Replays the run read by a scanner of the same file (limit: its bytes, -1 for all) from seed
// with cards cards a game: the person's side by the stand-in, every other by the player that
// players makes for its name (which must be a computer player). Logged lines the replay never
// reaches, or a final seed it does not end on, differ; a run without END lines is CutOff when
// its logged part replays. follower, when given, sees only what matched the log: each game's
// start (the random state before its deal), each move and each final score, in order.
// memory, when given, both players keep nothing between games and the run logs no forfeit,
// is the remembered games of these two players at this card count: games met before are
// given back from it, and the games played are kept in it.
ReplayResult replayLoggedRun(std::FILE* file, long long limit, const LoggedRun& run,
                             std::uint32_t seed, int cards, StrategyFactory& players,
                             GameObserver* follower, GameMemory* memory = nullptr);

// What a caller that replays runs of players that must be told of each replay (outside
// players, told each game's seat and seed) does before each one: gets its players ready, and
// names what is to see the replay's games as the engine plays them (null: nothing).
class ReplayPreparation {
  public:
    virtual ~ReplayPreparation() = default;
    virtual GameObserver* prepare() = 0;
};

// One turn of a logged game as the engine showed it to player A: the hands, the deck with any
// carried stake in deck[cardsLeft-1], the scores so far, and the two cards then played.
struct DealtTurn {
    int cardsLeft = 0;
    int handA[Suitsize] = {}, handB[Suitsize] = {}, deck[Suitsize] = {};
    int scoreA = 0, scoreB = 0;
    int cardA = 0, cardB = 0;
};

// One game's logged cards played again through the engine from the random state before its
// deal, each side playing its logged card (the state of the random source is left as it
// was): the turns up to the last logged one, and the final score when every turn was logged.
struct DealtGame {
    std::vector<DealtTurn> turns;
    DealtTurn stop;  // where the logged cards ran out (cardsLeft 0 when they did not)
    bool finished = false;
    int scoreA = 0, scoreB = 0;  // after the last logged turn
};
DealtGame dealLoggedGame(int cards, std::uint32_t state, const std::vector<int>& cardsA,
                         const std::vector<int>& cardsB);

}  // namespace tarn
