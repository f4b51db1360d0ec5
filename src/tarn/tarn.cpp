#include "tarn/tarn.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include "base/base.h"
#include "base/clock.h"
#include "base/signals.h"
#include "base/text.h"
#include "game/logwriter.h"
#include "game/random.h"
#include "game/strategy.h"
#include "players/registry.h"
#include "tarn/matchloop.h"
#include "tarn/matchprogress.h"
#include "tarn/options.h"

namespace tarn {

// Resolves a name or ends the program with status 2: the help listing for an unknown name,
// the ambiguity message for a name that two factories accept.
static std::unique_ptr<Strategy> resolveStrategy(const char* name) {
    Resolution r = resolveStrategyName(name, Voice::Tarn);
    if (r.lookup != Lookup::Found) fail(r.message + "\n" + (r.listing ? strategyListing() : ""), 2);
    return std::move(r.player);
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

    m.logName = logFileName(m.settings, m.a.get(), m.b.get());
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
    return runMatch(m);
}

}  // namespace tarn
