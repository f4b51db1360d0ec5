#include "tarnsolve/play.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>

#include "base/base.h"
#include "base/clock.h"
#include "base/signals.h"
#include "game/engine.h"
#include "game/logwriter.h"
#include "game/random.h"
#include "outside/outsideplayer.h"
#include "players/registry.h"
#include "tarnsolve/board.h"

namespace tarn {

namespace {

// Opens the log; false, with tarn's message, when it cannot be used.
bool openPlayLog(GameLog& log, const std::string& name) {
    switch (openLog(log, name.c_str())) {
        case LogOpen::Opened:
            return true;
        case LogOpen::CannotOpen:
            std::fprintf(stderr, "Couldn't open or create log file %s\n", name.c_str());
            return false;
        case LogOpen::CannotExamine:
            std::fprintf(stderr, "Couldn't examine log file %s\n", name.c_str());
            return false;
        case LogOpen::CannotSetUp:
            std::fprintf(stderr, "Couldn't set up log file %s for writing\n", name.c_str());
            return false;
    }
    return false;
}

// The opponent the request names; null, with the message, when it is none or a person.
std::unique_ptr<Strategy> opponentOf(const PlayRequest& request) {
    Resolution r = request.roster != nullptr
                       ? resolvePlayer(*request.roster, request.against.c_str())
                       : resolveStrategyName(request.against.c_str(), Voice::Companion);
    if (r.player == nullptr) {
        std::fprintf(stderr, "tarnsolve: %s\n%s", r.message.c_str(),
                     r.listing ? leagueStrategyListing().c_str() : "");
        return nullptr;
    }
    if (r.player->isInteractive()) {
        std::fprintf(stderr, "tarnsolve: --against takes a computer player, not %s\n",
                     request.against.c_str());
        return nullptr;
    }
    return std::move(r.player);
}

// Ends the match: the log's end lines, and the stop signal's own ending if one came.
int finishPlay(GameLog& log, const std::string& name, GameEnd end) {
    if (end == GameEnd::Abandoned) {
        std::fflush(stdout);
        std::fputs("End of input: the game is abandoned.\n", stderr);
    }
    writeEndLines(log, std::time(nullptr), ticks(), getRandomSeed());
    if (!closeLog(log)) {
        std::fprintf(stderr, "Error writing log file %s\n", name.c_str());
        return 1;
    }
    if (stopSignal() != 0) {
        std::fflush(stdout);
        const int signal = stopSignal();
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return 128 + signal;
    }
    return end == GameEnd::Abandoned || log.writeFailed ? 1 : 0;
}

}  // namespace

int playAtBoard(const PlayRequest& request) {
    if (!reopenClosedStandardStreams()) {
        std::fputs("Couldn't open /dev/null\n", stderr);
        return 1;
    }
    std::fprintf(stderr, "%s\n", versionBanner());
    std::unique_ptr<Strategy> a = opponentOf(request);
    if (a == nullptr) return UsageStatus;
    AdvisedPerson b(a->name, request.hints, request.objective, request.cards);
    GameLog log;
    if (!openPlayLog(log, request.log)) return 1;
    // One reading of the clock for the seed and START_TIME, so that the seed of a new log is
    // the second its START_TIME names.
    const std::time_t start = std::time(nullptr);
    std::uint32_t seed = static_cast<std::uint32_t>(start);
    if (!readLogSeed(log, seed)) {
        std::fputs("Error in reading seed.\n", stderr);
        return 1;
    }
    std::fprintf(stderr, "Log file is %s\n", request.log.c_str());
    setRandomSeed(seed);
    watchStopSignals();
    writeStartLines(log, start, ticks(), a->name.c_str(), b.name.c_str());
    SeatAnnouncer seats(a.get(), nullptr);  // an outside opponent learns each game's seed
    ObserverPair logAndBoard(&log, &b.watch());
    ObserverPair observers(&seats, &logAndBoard);
    Game game;
    game.size = request.cards;
    GameEnd end = GameEnd::Again;
    while (!log.writeFailed && end == GameEnd::Again && stopSignal() == 0)
        end = playGame(game, a.get(), &b, &observers);
    if (stopSignal() != 0 || log.writeFailed) {
        a->matchInterrupted();
        b.matchInterrupted();
    }
    return finishPlay(log, request.log, end);
}

}  // namespace tarn
