#include "tarn/matchloop.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "base/clock.h"
#include "base/signals.h"
#include "game/engine.h"
#include "game/random.h"
#include "game/rememberedgames.h"

namespace tarn {

// Writes the message and ends the program with the status.
[[noreturn]] void fail(const std::string& message, int status) {
    std::fputs(message.c_str(), stderr);
    std::exit(status);
}

namespace {
// How a match ended.
enum class MatchEnd {
    Complete,     // a stop rule, or a player's answer
    Abandoned,    // the input ended while a preset deal or a card was awaited
    Interrupted,  // a signal (stopSignal) asked for the end
    LogFailed,    // a log write failed
};

}  // namespace

// Plays games until a stop rule or a player's answer ends the match, or the input ends, a
// signal comes or a log write fails; a running game ends early only for the last three.
static MatchEnd playMatch(Match& m) {
    if (m.log.writeFailed) return MatchEnd::LogFailed;  // the start lines
    Game game;
    game.size = m.settings.size;
    game.presetDeal = m.settings.presetDeal;
    int gamesLeft = m.settings.gameLimit;
    ObserverPair observers(&m.log, m.progress);
    std::unique_ptr<GameMemory> memory;
    if (mayRememberGames(m.a.get(), m.b.get())) memory.reset(new GameMemory);
    for (;;) {
        GameEnd end = memory ? memory->play(game, m.a.get(), m.b.get(), &observers)
                             : playGame(game, m.a.get(), m.b.get(), &observers);
        if (m.log.writeFailed) return MatchEnd::LogFailed;
        if (stopSignal() != 0) return MatchEnd::Interrupted;
        if (end == GameEnd::Abandoned) return MatchEnd::Abandoned;
        if (end != GameEnd::Again) return MatchEnd::Complete;
        if (m.settings.limitedByCount) {
            if (gamesLeft <= 1) return MatchEnd::Complete;  // compared first: it may be INT_MIN
            gamesLeft--;
        }
        if (m.settings.limitedByTime && ticks() - m.startTicks >= m.settings.timeBudget)
            return MatchEnd::Complete;
    }
}

// Ends the process as the signal would have, once the match is wound up.
[[noreturn]] static void endBySignal(int signal) {
    std::fflush(stdout);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}

// What a failed log write is reported as; when the file would not give back what a cut write
// left (an append-only file), also the partial line it now ends in, for the user to mend.
static std::string logWriteError(const Match& m) {
    std::string message = "Error writing log file " + m.logName + "\n";
    if (!m.log.cutLine.empty())
        message += "Log file " + m.logName + " now ends in a partial line: " + m.log.cutLine + "\n";
    return message;
}

// Completes the log block (what the game under way has, then the end lines) and ends the
// match: status 0 when complete, 1 after the end of input or a failed log write (reported
// once), and by the signal that interrupted it.
static int finishMatch(Match& m, MatchEnd end) {
    if (m.progress != nullptr) m.progress->finish();
    if (end == MatchEnd::Interrupted || end == MatchEnd::LogFailed) {
        m.a->matchInterrupted();
        m.b->matchInterrupted();
    }
    if (end == MatchEnd::Abandoned) {
        std::fflush(stdout);
        std::fputs("End of input: the game is abandoned.\n", stderr);
    }
    writeEndLines(m.log, std::time(nullptr), ticks(), getRandomSeed());
    if (!closeLog(m.log)) fail(logWriteError(m), 1);
    if (end == MatchEnd::Interrupted) endBySignal(stopSignal());
    if (end != MatchEnd::Complete) std::exit(1);
    return 0;
}

int runMatch(Match& m) {
    return finishMatch(m, playMatch(m));
}

}  // namespace tarn
