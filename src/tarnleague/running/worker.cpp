#include "tarnleague/running/worker.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "base/checksum.h"
#include "base/clock.h"
#include "base/text.h"
#include "game/engine.h"
#include "game/random.h"
#include "tarnleague/plan/compress.h"
#include "tarnleague/plan/directory.h"

namespace tarn {

GameScore playFromState(std::uint32_t state, Strategy* a, Strategy* b, int cards, GameLog& log) {
    writeLogLine(log, logKeyText(LogKey::Seed), format("%ld", (long)state).c_str());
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
    Tally tally;
    std::vector<PairOutcome> outcomes;
    for (int i = 0; i < unit.states; i++) {
        if (work.stop != nullptr && work.stop->load() != 0) return false;
        std::uint32_t state = (*work.states)[(size_t)(unit.firstState + i)];
        GameScore first = playFromState(state, x, y, plan.cards, log);
        GameScore second = playFromState(state, y, x, plan.cards, log);
        addTally(tally, gamePairTally(first, {second.theirs, second.mine}));
        if (keepsOutcomes(plan)) outcomes.push_back(gamePairOutcome(first, {second.theirs, second.mine}));
        if (work.gamesPlayed != nullptr) work.gamesPlayed->fetch_add(2);
    }
    result.unit = unit.index;
    result.first = pair.first;
    result.second = pair.second;
    result.states = unit.states;
    result.tally = tally;
    result.outcomes = outcomes;
    return true;
}

// Marks the outcome failed at a step with the current errno value.
static void failAt(UnitOutcome& outcome, const char* step, int error) {
    outcome.status = UnitStatus::Failed;
    outcome.step = step;
    outcome.error = error != 0 ? error : EIO;
}

// The games of a unit into a temporary log (none for LogForm::None); false with the outcome
// set when they were stopped or could not be written.
static bool playIntoLog(const UnitWork& work, long long index, const std::string& temporary,
                        UnitOutcome& outcome) {
    Unit unit = planUnit(*work.plan, index);
    GameLog log;
    if (work.logs != LogForm::None) {
        log.fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (log.fd < 0) {
            failAt(outcome, "create", errno);
            return false;
        }
        std::string header = unitLogHeader(*work.plan, index);
        writeLogLine(log, "LEAGUE_UNIT", header.c_str() + std::strlen("LEAGUE_UNIT "));
    }
    bool played = playGames(work, unit, log, outcome.result);
    bool written = !log.writeFailed;
    int error = !written ? errno : played && log.fd >= 0 && fdatasync(log.fd) != 0 ? errno : 0;
    if (!closeLog(log) && written) {
        written = false;
        error = errno;
    }
    if (played && written && error == 0) return true;
    if (work.logs != LogForm::None) unlink(temporary.c_str());
    if (!played) outcome.status = UnitStatus::Stopped;
    if (played) failAt(outcome, written ? "sync" : "write", error);
    return false;
}

// Reads the temporary log back into the form it is kept in (a temporary file of its own for
// gzip) and records its length and checksum; 0 or an errno value, step set.
static int keepLog(const UnitWork& work, long long index, std::string& temporary, LogRecord& record,
                   const char*& step) {
    if (work.logs == LogForm::None) return 0;
    record.name = unitLogName(index, work.logs);
    std::string bytes;
    step = "read";
    int error = readWholeFile(temporary, bytes);
    if (error == 0 && work.logs == LogForm::Gzip) {
        std::string compressed;
        step = "compress";
        error = gzipText(bytes, compressed);
        std::string packed = temporaryPath(work.dir + "/" + record.name);
        if (error == 0) error = writeFileSynced(packed, compressed);
        unlink(temporary.c_str());
        temporary = packed;
        bytes.swap(compressed);
    }
    record.bytes = (long long)bytes.size();
    record.checksum = fnv1a64(bytes.data(), bytes.size());
    return error;
}

UnitOutcome playUnit(const UnitWork& work, long long index) {
    UnitOutcome outcome;
    std::string temporary = temporaryPath(unitLogPath(work.dir, index));
    if (!playIntoLog(work, index, temporary, outcome)) return outcome;
    outcome.result.league = unitLeagueKey(*work.plan, index);
    const char* step = "commit";
    int error = keepLog(work, index, temporary, outcome.result.log, step);
    if (error == 0) {
        step = "commit";
        error = writeFileAtomically(unitResultPath(work.dir, index), formatResult(outcome.result));
    }
    std::string logPath = work.dir + "/" + outcome.result.log.name;
    if (error == 0 && work.logs != LogForm::None && rename(temporary.c_str(), logPath.c_str()) != 0)
        error = errno;
    if (error != 0) {
        if (work.logs != LogForm::None) unlink(temporary.c_str());
        failAt(outcome, step, error);
    }
    return outcome;
}

}  // namespace tarn
