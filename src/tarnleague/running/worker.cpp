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
    for (int i = 0; i < unit.states; i++) {
        if (work.stop != nullptr && work.stop->load() != 0) return false;
        std::uint32_t state = (*work.states)[(size_t)(unit.firstState + i)];
        GameScore first = playFromState(state, x, y, plan.cards, log);
        GameScore second = playFromState(state, y, x, plan.cards, log);
        addTally(tally, gamePairTally(first, {second.theirs, second.mine}));
        if (work.gamesPlayed != nullptr) work.gamesPlayed->fetch_add(2);
    }
    result.unit = unit.index;
    result.first = pair.first;
    result.second = pair.second;
    result.states = unit.states;
    result.tally = tally;
    return true;
}

// Marks the outcome failed at a step with the current errno value.
static void failAt(UnitOutcome& outcome, const char* step, int error) {
    outcome.status = UnitStatus::Failed;
    outcome.step = step;
    outcome.error = error != 0 ? error : EIO;
}

// Plays the unit's games into its log, gathered in memory: the header line, then every game;
// false with the outcome set when they were stopped.
static bool playIntoText(const UnitWork& work, long long index, std::string& text,
                         UnitOutcome& outcome) {
    Unit unit = planUnit(*work.plan, index);
    GameLog log;
    if (work.logs != LogForm::None) {
        log.holdLines = true;
        std::string header = unitLogHeader(*work.plan, index);
        writeLogLine(log, "LEAGUE_UNIT", header.c_str() + std::strlen("LEAGUE_UNIT "));
    }
    bool played = playGames(work, unit, log, outcome.result);
    text.swap(log.pending);
    if (!played) outcome.status = UnitStatus::Stopped;
    return played;
}

// Writes the unit's log in the form it is kept in, compressed first for gzip, to a temporary
// file flushed to the disk, and records its length and checksum; 0 or an errno value, step
// set.
static int writeLog(const UnitWork& work, long long index, const std::string& text,
                    const std::string& temporary, LogRecord& record, const char*& step) {
    record.name = unitLogName(index, work.logs);
    std::string compressed;
    if (work.logs == LogForm::Gzip) {
        step = "compress";
        int error = gzipText(text, compressed);
        if (error != 0) return error;
    }
    const std::string& bytes = work.logs == LogForm::Gzip ? compressed : text;
    record.bytes = (long long)bytes.size();
    record.checksum = fnv1a64(bytes.data(), bytes.size());
    return writeFileSynced(temporary, bytes, &step);
}

UnitOutcome playUnit(const UnitWork& work, long long index) {
    UnitOutcome outcome;
    std::string text;
    if (!playIntoText(work, index, text, outcome)) return outcome;
    outcome.result.league = unitLeagueKey(*work.plan, index);
    bool logged = work.logs != LogForm::None;
    std::string logPath = logged ? work.dir + "/" + unitLogName(index, work.logs) : "";
    std::string temporary = logged ? temporaryPath(logPath) : "";
    const char* step = "write";
    int error = logged ? writeLog(work, index, text, temporary, outcome.result.log, step) : 0;
    // A log of the unit in another form, left by an earlier run that did not count it, goes
    // before the new one does: a unit has one log.
    for (LogForm form : {LogForm::Plain, LogForm::Gzip})
        if (error == 0 && form != work.logs)
            unlink((work.dir + "/" + unitLogName(index, form)).c_str());
    if (error == 0) {
        step = "commit";
        error = writeFileAtomically(unitResultPath(work.dir, index), formatResult(outcome.result));
    }
    if (error == 0 && logged && rename(temporary.c_str(), logPath.c_str()) != 0) error = errno;
    if (error != 0) {
        if (logged) unlink(temporary.c_str());
        failAt(outcome, step, error);
    }
    return outcome;
}

}  // namespace tarn
