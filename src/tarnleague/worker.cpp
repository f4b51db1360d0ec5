/*
 * Plays one unit of a league: for each of its start states the unit's two players meet twice, once
 * from each seat, and the scores go into a tally. The games are logged under a temporary name,
 * then the result file is written, and last the log is renamed to its final name. A stop or a
 * failed step along the way removes the temporary log.
 */
#include "worker.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "clock.h"
#include "engine.h"
#include "ledger.h"
#include "random.h"
#include "text.h"

GameScore playFromState(std::uint32_t state, Strategy* a, Strategy* b, int cards, GameLog& log) {
    writeLogLine(log, logKeyText(LogKey::Seed), format("%ld", (long)state).c_str());
    // Both games of a state set the same seed here, so they start alike whatever was drawn before.
    setRandomSeed(state);
    writeStartLines(log, std::time(nullptr), ticks(), a->name.c_str(), b->name.c_str());
    Game game;
    game.size = cards;
    playGame(game, a, b, &log);
    writeEndLines(log, std::time(nullptr), ticks(), getRandomSeed());
    return {game.scoreA, game.scoreB};
}

// Plays the unit's games into the open log and tallies them; false when stopped.
static bool playGames(const UnitWork& work, const Unit& unit, GameLog& log, UnitResult& result) {
    const LeaguePlan& plan = *work.plan;
    PlayerPair pair = planPairs(plan)[(size_t)unit.pair];
    Strategy* x = work.players[(size_t)pair.first];
    Strategy* y = work.players[(size_t)pair.second];
    League league = emptyLeague(plan);
    for (int i = 0; i < unit.states; i++) {
        // Read once per state, so a state's two games are both played or neither is; a stop leaves
        // the result unfilled.
        if (work.stop != nullptr && work.stop->load() != 0) return false;
        std::uint32_t state = (*work.states)[(size_t)(unit.firstState + i)];
        GameScore first = playFromState(state, x, y, plan.cards, log);
        GameScore second = playFromState(state, y, x, plan.cards, log);
        // The return game had y in the first seat, so its scores are swapped into x's view: {50,
        // 41} enters as {41, 50}.
        addGamePair(league, pair.first, pair.second, first, {second.theirs, second.mine}, false);
        if (work.gamesPlayed != nullptr) work.gamesPlayed->fetch_add(2);
    }
    bool flipped = false;
    result.unit = unit.index;
    result.first = pair.first;
    result.second = pair.second;
    result.states = unit.states;
    result.tally = findPair(league, pair.first, pair.second, flipped)->tally;
    return true;
}

// Marks the outcome failed at a step with the current errno value.
static void failAt(UnitOutcome& outcome, const char* step, int error) {
    outcome.status = UnitStatus::Failed;
    outcome.step = step;
    // An errno of 0 becomes EIO, so a failed outcome always carries a nonzero error.
    outcome.error = error != 0 ? error : EIO;
}

UnitOutcome playUnit(const UnitWork& work, long long index) {
    UnitOutcome outcome;
    Unit unit = planUnit(*work.plan, index);
    std::string logPath = unitLogPath(work.dir, index);
    std::string temporary = temporaryPath(logPath);
    GameLog log;
    log.fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log.fd < 0) {
        failAt(outcome, "create", errno);
        return outcome;
    }
    bool played = playGames(work, unit, log, outcome.result);
    bool written = !log.writeFailed;
    int error = !written ? errno : played && fdatasync(log.fd) != 0 ? errno : 0;
    if (!closeLog(log) && written) {
        written = false;
        error = errno;
    }
    if (!played || !written || error != 0) {
        unlink(temporary.c_str());
        // A stop takes precedence over a write error, and then no step is named.
        if (!played) outcome.status = UnitStatus::Stopped;
        if (played) failAt(outcome, written ? "sync" : "write", error);
        return outcome;
    }
    // The result must come before the rename: a log under its final name then implies that its
    // result was written.
    error = writeFileAtomically(unitResultPath(work.dir, index), formatResult(outcome.result));
    if (error == 0 && rename(temporary.c_str(), logPath.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        failAt(outcome, "commit", error);
    }
    return outcome;
}
