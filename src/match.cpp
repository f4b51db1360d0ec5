#include "match.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "base.h"
#include "engine.h"
#include "gamelog.h"
#include "options.h"
#include "random.h"
#include "strategy.h"

// Writes the message and ends the program with the status.
[[noreturn]] static void fail(const std::string& message, int status) {
    std::fputs(message.c_str(), stderr);
    std::exit(status);
}

// Resolves a name or ends the program: the help listing for an unknown name (status 2),
// the ambiguity message for a name that two factories accept (status 2).
static Strategy* resolveStrategy(const char* name) {
    Strategy* found = nullptr;
    switch (findStrategy(name, found)) {
        case Lookup::Found:
            return found;
        case Lookup::Ambiguous:
            fail(format("Ambiguous definition for strategy \"%s\"\n", name), 2);
        case Lookup::Unknown:
            break;
    }
    std::fprintf(stderr, "Strategy %s is unknown.\n", name);
    std::fputs("\n Valid strategies listed below:\n", stderr);
    printStrategyHelp(stderr);
    std::exit(2);
}

// The log's name: as given, or built from both players' names (and the card count).
static std::string logFileName(const RunSettings& settings, const Strategy* a,
                               const Strategy* b) {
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
    if (!openLog(log, name.c_str())) fail("Couldn't open or create log file " + name + "\n", 1);
    std::uint32_t seed = defaultSeed;
    if (!readLogSeed(log, seed)) fail("Error in reading seed.\n", 1);
    return seed;
}

// Closes the match's log block and the log; reports a failed write with status 1.
static void finishLog(GameLog& log, const std::string& name) {
    writeEndLines(log, std::time(nullptr), ticks(), getRandomSeed());
    if (!closeLog(log)) fail("Error writing log file " + name + "\n", 1);
}

// Takes the options out of the command line and applies them; the first bad one ends the
// program.
static RunSettings readOptions(int& argc, char** argv) {
    RunSettings settings;
    OptionScanner scanner;
    while (char* word = nextOption(scanner, argc, argv)) {
        std::string message;
        int status = applyOption(settings, word, message);
        if (status != 0) fail(message, status);
    }
    if (argc > 3) fail("Only 2 arguments allowed.\n", 1);
    return settings;
}

int tarnMain(int argc, char** argv) {
    std::fprintf(stderr, "%s\n", versionBanner());
    RunSettings settings = readOptions(argc, argv);
    Strategy* a = resolveStrategy(argc > 1 ? argv[1] : "t000");
    Strategy* b = resolveStrategy(argc > 2 ? argv[2] : "human");

    std::string logName = logFileName(settings, a, b);
    GameLog log;
    std::uint32_t seed = openLogAndReadSeed(log, logName, (std::uint32_t)std::time(nullptr));
    std::fprintf(stderr, "Log file is %s\n", logName.c_str());

    if (!settings.limitedByCount && !settings.limitedByTime && !a->isInteractive() &&
        !b->isInteractive()) {
        settings.limitedByCount = true;
        settings.gameLimit = 1;
    }
    setRandomSeed(seed);

    std::time_t startTime = std::time(nullptr);
    std::uint32_t startTicks = ticks();
    writeStartLines(log, startTime, startTicks, a->name.c_str(), b->name.c_str());

    Game game;
    game.size = settings.size;
    game.presetDeal = settings.presetDeal;
    for (;;) {
        GameEnd end = playGame(game, a, b, &log);
        if (end == GameEnd::Abandoned) {
            std::fflush(stdout);
            std::fputs("End of input: the game is abandoned.\n", stderr);
            finishLog(log, logName);
            std::exit(1);
        }
        if (end == GameEnd::Stop) break;
        if (settings.limitedByCount) {
            if (settings.gameLimit <= 1) break;  // compared first: the limit may be INT_MIN
            settings.gameLimit--;
        }
        if (settings.limitedByTime && ticks() - startTicks >= settings.timeBudget) break;
    }
    finishLog(log, logName);
    delete a;
    delete b;
    return 0;
}
