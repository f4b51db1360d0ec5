#include "matchloop.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "base.h"
#include "clock.h"
#include "engine.h"
#include "gamelog.h"
#include "matchprogress.h"
#include "options.h"
#include "random.h"
#include "registry.h"
#include "rememberedgames.h"
#include "signals.h"
#include "strategy.h"
#include "text.h"

// Writes the message and ends the program with the status.
[[noreturn]] static void fail(const std::string& message, int status) {
    std::fputs(message.c_str(), stderr);
    std::exit(status);
}

// Resolves a name or ends the program with status 2: the help listing for an unknown name,
// the ambiguity message for a name that two factories accept.
static Strategy* resolveStrategy(const char* name) {
    Resolution r = resolveStrategyName(name, Voice::Tarn);
    if (r.lookup != Lookup::Found) fail(r.message + "\n" + (r.listing ? strategyListing() : ""), 2);
    return r.player;
}

// The log's name: as given, or built from both players' names (and the card count).
static std::string logFileName(const RunSettings& settings, const Strategy* a, const Strategy* b) {
    if (!settings.logName.empty()) return settings.logName;
    long capacity = (long)(a->name.size() + b->name.size() + 5);
    char* buffer = (char*)checkedAlloc(capacity);
    if (settings.size != Suitsize)
        std::snprintf(buffer, (size_t)capacity, "%s_%s_%d", a->name.c_str(), b->name.c_str(),
                      settings.size);
    else
        std::snprintf(buffer, (size_t)capacity, "%s_%s", a->name.c_str(), b->name.c_str());
    std::string name = buffer;
    freeArray(buffer);
    return name;
}

// Opens the log and returns the seed of its last SEED line, or defaultSeed without one.
static std::uint32_t openLogAndReadSeed(GameLog& log, const std::string& name,
                                        std::uint32_t defaultSeed) {
    switch (openLog(log, name.c_str())) {
        case LogOpen::Opened:
            break;
        case LogOpen::CannotOpen:
            fail("Couldn't open or create log file " + name + "\n", 1);
        case LogOpen::CannotExamine:
            fail("Couldn't examine log file " + name + "\n", 1);
        case LogOpen::CannotSetUp:
            fail("Couldn't set up log file " + name + " for writing\n", 1);
    }
    std::uint32_t seed = defaultSeed;
    if (!readLogSeed(log, seed)) fail("Error in reading seed.\n", 1);
    return seed;
}

// Answers --help (the usage, the options and the players) or --version (the banner) on
// standard output and ends the program.
[[noreturn]] static void answerInfoWord(InfoWord word) {
    if (word == InfoWord::Help) {
        printUsage(stdout);
        std::fputs("Players:\n", stdout);
        printStrategyHelp(stdout);
    } else {
        std::printf("%s\n", versionBanner());
    }
    if (std::fflush(stdout) != 0) std::exit(1);
    std::exit(0);
}

// Takes the options out of the command line and applies them; the first bad one ends the
// program, as --help and --version do once answered (when no bad option came before them).
static RunSettings readOptions(int& argc, char** argv) {
    RunSettings settings;
    OptionScanner scanner;
    while (char* word = nextOption(scanner, argc, argv)) {
        if (infoWord(word) != InfoWord::None) answerInfoWord(infoWord(word));
        std::string message;
        int status = applyOption(settings, word, message);
        if (status != 0) fail(message, status);
    }
    if (argc > 3) fail("Only 2 arguments allowed.\n", 1);
    return settings;
}

namespace {
// How a match ended.
enum class MatchEnd {
    Complete,     // a stop rule, or a player's answer
    Abandoned,    // the input ended while a preset deal or a card was awaited
    Interrupted,  // a signal (stopSignal) asked for the end
    LogFailed,    // a log write failed
};

// The players and the log of a match, and what it was started with.
struct Match {
    RunSettings settings;
    Strategy* a = nullptr;
    Strategy* b = nullptr;
    GameLog log;
    std::string logName;
    std::uint32_t startTicks = 0;
    MatchProgress* progress = nullptr;  // the progress line, when it is drawn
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
    if (mayRememberGames(m.a, m.b)) memory.reset(new GameMemory);
    for (;;) {
        GameEnd end = memory ? memory->play(game, m.a, m.b, &observers)
                             : playGame(game, m.a, m.b, &observers);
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
    if (!closeLog(m.log)) fail("Error writing log file " + m.logName + "\n", 1);
    if (end == MatchEnd::Interrupted) endBySignal(stopSignal());
    if (end != MatchEnd::Complete) std::exit(1);
    delete m.a;
    delete m.b;
    return 0;
}

// The progress line of an unattended match whose standard error is a terminal; none for a
// person's game, or on a pipe or a file.
static std::unique_ptr<MatchProgress> progressLine(const Match& m) {
    if (m.a->isInteractive() || m.b->isInteractive() || isatty(2) != 1) return nullptr;
    ProgressLimits limits;
    limits.byCount = m.settings.limitedByCount;
    limits.games = m.settings.gameLimit < 1 ? 1 : m.settings.gameLimit;
    limits.byTime = m.settings.limitedByTime;
    limits.seconds = m.settings.timeBudget * 0.01;
    return std::unique_ptr<MatchProgress>(new MatchProgress(stderr, m.a->name, m.b->name, limits));
}

int tarnMain(int argc, char** argv) {
    if (!reopenClosedStandardStreams()) fail("Couldn't open /dev/null\n", 1);
    std::fprintf(stderr, "%s\n", versionBanner());
    Match m;
    m.settings = readOptions(argc, argv);
    m.a = resolveStrategy(argc > 1 ? argv[1] : "t000");
    m.b = resolveStrategy(argc > 2 ? argv[2] : "human");

    m.logName = logFileName(m.settings, m.a, m.b);
    std::uint32_t seed = openLogAndReadSeed(m.log, m.logName, (std::uint32_t)std::time(nullptr));
    std::fprintf(stderr, "Log file is %s\n", m.logName.c_str());

    if (!m.settings.limitedByCount && !m.settings.limitedByTime && !m.a->isInteractive() &&
        !m.b->isInteractive()) {
        m.settings.limitedByCount = true;
        m.settings.gameLimit = 1;
    }
    setRandomSeed(seed);

    watchStopSignals();
    std::time_t startTime = std::time(nullptr);
    m.startTicks = ticks();
    writeStartLines(m.log, startTime, m.startTicks, m.a->name.c_str(), m.b->name.c_str());
    std::unique_ptr<MatchProgress> progress = progressLine(m);
    m.progress = progress.get();
    return finishMatch(m, playMatch(m));
}
