// Playing a league's games in this process, through the engine and the players: one game
// from a start state, and one unit of work with its log and result committed to the output
// directory. The random source is process-wide, so a process plays one game at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/forfeit.h"
#include "game/logwriter.h"
#include "game/strategy.h"
#include "tarnleague/plan/logcheck.h"
#include "tarnleague/plan/unitcost.h"
#include "tarnleague/plan/unitresult.h"
#include "tarnleague/ratings/results.h"

namespace tarn {

// What a game came to: the final scores, A's first, and the side that lost it by forfeit
// (0 A, 1 B; -1 for none) with the kind.
struct PlayedGame {
    GameScore score{0, 0};
    int forfeitSide = -1;
    Forfeit kind = Forfeit::None;
};

// Plays the game of a start state: the state is set just before the deal, a is player A and
// b player B (an outside player among them is told its seat, the state as the game's seed).
// Its block goes to log as tarn -n1 writes it on a log ending in "SEED state", preceded by
// that SEED line; a game an outside player forfeits (or forced makes one forfeit) ends on the
// log's FORFEIT line and the forfeit's score.
PlayedGame playLeagueGame(std::uint32_t state, Strategy* a, Strategy* b, int cards, GameLog& log,
                          const ForcedForfeit* forced);

// The final scores of playLeagueGame, A's first, without forced forfeits.
GameScore playFromState(std::uint32_t state, Strategy* a, Strategy* b, int cards, GameLog& log);

// What a worker needs for its units; the pointers outlive it.
struct UnitWork {
    const LeaguePlan* plan = nullptr;
    const std::vector<std::uint32_t>* states = nullptr;  // startStates(plan)
    std::vector<Strategy*> players;                      // one per plan player, in order
    std::string dir;
    LogForm logs = LogForm::Plain;
    std::atomic<long long>* gamesPlayed = nullptr;  // counted up after every game, if set
    const std::atomic<int>* stop = nullptr;         // nonzero: give up the unit, if set
    // The forfeits of the units' stored logs, which their games are to end on again (a
    // check), if set; by unit. A forced forfeit is the side's, at its turn, unasked.
    const std::map<long long, std::vector<ForcedForfeit>>* forced = nullptr;
};

enum class UnitStatus { Done, Stopped, Failed };

struct UnitOutcome {
    UnitStatus status = UnitStatus::Done;
    int error = 0;  // errno value of Failed
    // of Failed: "create", "write", "sync", "read" (the log read back), "compress" or
    // "commit" (the renames)
    const char* step = "";
    UnitResult result;
    UnitCost cost;
};

// Plays a unit: its header line, then every start state of it from both seats, the games into
// a temporary log; the log is read back for its length and checksum (compressed first, for
// gzip), the tally and the log's record go into a temporary result; then the cost of its
// moves, the result and last the log are renamed into place. With LogForm::None no log is
// written at all. A unit stopped or failed leaves no file of its own behind.
UnitOutcome playUnit(const UnitWork& work, long long unit);

}  // namespace tarn
