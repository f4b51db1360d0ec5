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
#include "players/exactplayer.h"
#include "players/humanplayer.h"

namespace tarn {

int playAgainstExact(int cards, const std::string& logName) {
    if (!reopenClosedStandardStreams()) {
        std::fputs("Couldn't open /dev/null\n", stderr);
        return 1;
    }
    std::fprintf(stderr, "%s\n", versionBanner());
    std::unique_ptr<Strategy> a(exactFactory.create("exact"));
    std::unique_ptr<Strategy> b(humanFactory.create("human"));
    GameLog log;
    switch (openLog(log, logName.c_str())) {
        case LogOpen::Opened:
            break;
        case LogOpen::CannotOpen:
            std::fprintf(stderr, "Couldn't open or create log file %s\n", logName.c_str());
            return 1;
        case LogOpen::CannotExamine:
            std::fprintf(stderr, "Couldn't examine log file %s\n", logName.c_str());
            return 1;
        case LogOpen::CannotSetUp:
            std::fprintf(stderr, "Couldn't set up log file %s for writing\n", logName.c_str());
            return 1;
    }
    std::uint32_t seed = static_cast<std::uint32_t>(std::time(nullptr));
    if (!readLogSeed(log, seed)) {
        std::fputs("Error in reading seed.\n", stderr);
        return 1;
    }
    std::fprintf(stderr, "Log file is %s\n", logName.c_str());
    setRandomSeed(seed);
    watchStopSignals();
    writeStartLines(log, std::time(nullptr), ticks(), a->name.c_str(), b->name.c_str());
    Game game;
    game.size = cards;
    GameEnd end = GameEnd::Again;
    while (!log.writeFailed && end == GameEnd::Again && stopSignal() == 0)
        end = playGame(game, a.get(), b.get(), &log);
    const bool interrupted = stopSignal() != 0 || log.writeFailed;
    if (interrupted) {
        a->matchInterrupted();
        b->matchInterrupted();
    }
    if (end == GameEnd::Abandoned) {
        std::fflush(stdout);
        std::fputs("End of input: the game is abandoned.\n", stderr);
    }
    writeEndLines(log, std::time(nullptr), ticks(), getRandomSeed());
    if (!closeLog(log)) {
        std::fprintf(stderr, "Error writing log file %s\n", logName.c_str());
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

}  // namespace tarn
