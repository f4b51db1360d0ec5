/*
 * Runs a match between two players and keeps its log. tarnMain reads the options, makes the
 * players, opens the log and goes on from the last seed found there; playGame then deals and plays
 * each game, and finishLog writes the seed that the next run on the same log starts from. The log
 * functions share one open stream, which is read to its end before the match writes to it. deal,
 * playGame and removeAt share the hands, the deck and cardsLeft, so only one game can be in
 * progress at a time.
 */
#include "tarn.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "options.h"
#include "strategy.h"

const char* versionBanner() { return "TARN 0.7 95/12/05"; }

void* checkedAlloc(long bytes) {
    // malloc(0) may return a null pointer, so an empty request takes one byte and null always
    // means failure.
    void* p = bytes > 0 ? std::malloc((size_t)bytes) : std::malloc(1);
    if (p == nullptr) {
        std::fprintf(stderr, "Couldn't get %ld bytes!\n", bytes);
        std::exit(2);
    }
    return p;
}

int* allocInts(int count) { return (int*)checkedAlloc((long)count * (long)sizeof(int)); }

double* allocDoubles(int count) {
    return (double*)checkedAlloc((long)count * (long)sizeof(double));
}

void freeArray(void* p) { std::free(p); }

void assertionFailed(const char* text, const char* path, int line) {
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", text, path, line);
    std::abort();
}

static timespec monotonicNow() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

static const timespec programStart = monotonicNow();

// Hundredths of a second since programStart. The nanosecond difference may be negative and the sum
// still holds: from 5.9 s to 7.1 s it is 2000000000 - 800000000 ns, or 120 ticks. The 32-bit count
// wraps after about 497 days.
std::uint32_t ticks() {
    timespec now = monotonicNow();
    long long ns = (long long)(now.tv_sec - programStart.tv_sec) * 1000000000LL +
                   (now.tv_nsec - programStart.tv_nsec);
    return (std::uint32_t)(ns / 10000000LL);
}

std::string format(const char* fmt, ...) {
    va_list args, again;
    va_start(args, fmt);
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string text(length > 0 ? (size_t)length : 0, '\0');
    std::vsnprintf(&text[0], text.size() + 1, fmt, again);
    va_end(again);
    return text;
}

// ---------------------------------------------------------------- game log

static FILE* logFile = nullptr;
static std::string logName;
static bool logWriteFailed = false;
static bool logEndsMidLine = false;  // the file's last byte, when read back, was no newline

bool openLog(const char* fileName) {
    // O_APPEND sends every write to the end of the file, while reading starts at its beginning.
    int fd = open(fileName, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    logFile = fdopen(fd, "a+");
    if (logFile == nullptr) {
        close(fd);
        return false;
    }
    logWriteFailed = false;
    logEndsMidLine = false;
    return true;
}

// Reads one line of at most 499 characters into line (terminated, newline dropped); the
// rest of a longer line is read and dropped. Returns false when nothing could be read.
static bool readLogLine(char (&line)[500]) {
    int length = 0, c;
    bool any = false;
    while ((c = std::getc(logFile)) != EOF) {
        any = true;
        logEndsMidLine = c != '\n';
        if (c == '\n') break;
        if (length < 499) line[length++] = (char)c;
    }
    line[length] = '\0';
    return any;
}

// Searches on from the current read position, so repeated calls yield successive lines with the
// key. Returns the value's length, -1 at the end of the file or without a log, -2 when the value
// and its terminator exceed capacity.
int readLogValue(const char* key, char* buffer, int capacity) {
    if (logFile == nullptr) return -1;
    while (isSpace(*key)) key++;
    size_t keyLength = std::strlen(key);
    char line[500];
    for (;;) {
        if (!readLogLine(line)) {
            // Clears the end-of-file state and moves to the end, so that the stream can switch
            // from reading to writing.
            std::clearerr(logFile);
            std::fseek(logFile, 0, SEEK_END);
            return -1;
        }
        const char* p = line;
        while (isSpace(*p)) p++;
        if (std::strncmp(p, key, keyLength) != 0) continue;
        p += keyLength;
        // The key must be a whole word: SEED does not match a line that starts with SEEDS.
        if (*p != '\0' && !isSpace(*p)) continue;
        while (isSpace(*p)) p++;
        size_t valueLength = std::strlen(p);
        if ((long)valueLength + 1 > capacity) return -2;
        std::memcpy(buffer, p, valueLength + 1);
        return (int)valueLength;
    }
}

static void writeRawNewline() {
    if (std::fputc('\n', logFile) < 0 || std::fflush(logFile) != 0) logWriteFailed = true;
}

void (*logLineObserver)(const char* key, const char* value) = nullptr;

void writeLogLine(const char* key, const char* value) {
    if (logLineObserver != nullptr) logLineObserver(key, value);
    if (logFile == nullptr) return;
    size_t length = std::strlen(value);
    if (std::fputs(key, logFile) < 0 || std::fputc(' ', logFile) < 0 ||
        std::fputs(value, logFile) < 0)
        logWriteFailed = true;
    // A value that brings its own newline is not flushed here; it goes out with a later line or at
    // closeLog.
    if (length == 0 || value[length - 1] != '\n') writeRawNewline();
}

bool closeLog() {
    if (logFile == nullptr) return true;
    bool ok = !logWriteFailed && !std::ferror(logFile);
    if (std::fclose(logFile) != 0) ok = false;
    logFile = nullptr;
    return ok;
}

// Writes a calendar-time line and a tick-count line, as at the start and end of a match.
static void writeTimeLines(const char* timeKey, const char* clockKey, std::time_t now,
                           std::uint32_t tickCount) {
    const char* text = std::ctime(&now);
    writeLogLine(timeKey, text != nullptr ? text : "?\n");
    writeLogLine(clockKey, format("%ld %10.3f\n", (long)tickCount, tickCount * 0.01).c_str());
}

// Closes the match's log block and the log; reports a failed write with status 1.
static void finishLog() {
    writeTimeLines("END_TIME", "END_CLOCK", std::time(nullptr), ticks());
    // The seed is written as a signed number, 4294967295 as -1, and readLogSeed turns it back into
    // the same 32 bits.
    writeLogLine("SEED", format("%ld", (long)(std::int32_t)getRandomSeed()).c_str());
    if (!closeLog()) {
        std::fprintf(stderr, "Error writing log file %s\n", logName.c_str());
        std::exit(1);
    }
}

// Ends the program when the input runs out. The log block is still closed, so the next run finds a
// seed.
void abandonMatch() {
    std::fflush(stdout);
    std::fputs("End of input: the game is abandoned.\n", stderr);
    finishLog();
    std::exit(1);
}

// ---------------------------------------------------------------- game engine

bool presetDeal = false;

// Only the first cardsLeft entries are live. The deck is played from its end, so deck[cardsLeft -
// 1] is the current stake.
static int handA[Suitsize], handB[Suitsize], deck[Suitsize];
static int cardsLeft;
static int presetFirst[Suitsize], presetOther[Suitsize], presetDeck[Suitsize];
// The preset is asked for once; later games deal the same cards again.
static bool presetToRead = true;

// Returns 0, or the 1-based number of the first item that is missing or unreadable: with size 3,
// the line "4 7" gives 3. Cuts the line up in place and ignores surplus items.
int parsePresetLine(int size, char* line, int* values) {
    char* rest = nullptr;
    char* token = strtok_r(line, " \t,", &rest);
    for (int k = 1; k <= size; k++) {
        if (token == nullptr || !readDecimal(token, values[k - 1])) return k;
        token = strtok_r(nullptr, " \t,", &rest);
    }
    return 0;
}

bool readPreset(int size, const char* prompt, int* values) {
    for (;;) {
        std::fflush(stdout);
        std::fputs(prompt, stderr);
        char line[100];
        if (std::fgets(line, sizeof line, stdin) == nullptr) return false;
        if (line[0] == '\n') {
            std::fputs("Hey, enter something.\n", stderr);
            continue;
        }
        int failed = parsePresetLine(size, line, values);
        if (failed == 0) return true;
        std::fprintf(stderr, "Failed to read item %d. Try again.\n", failed);
    }
}

// Supplies the preset without asking for it. It takes effect only while presetDeal is set, and
// size must cover the games to be played.
void loadPresetDeal(int size, const int* first, const int* other, const int* deck) {
    std::memcpy(presetFirst, first, sizeof(int) * (size_t)size);
    std::memcpy(presetOther, other, sizeof(int) * (size_t)size);
    std::memcpy(presetDeck, deck, sizeof(int) * (size_t)size);
    presetToRead = false;
}

// Takes a played card out of a hand in the pass the engine makes at position i.
static void removeAt(int* hand, int i, int card) {
    // With three cards left, taking 2 from 1 2 3 leaves 1 3 3; the stale last entry drops out when
    // cardsLeft falls.
    if (hand[i] != card) return;
    for (int k = i; k + 1 < cardsLeft; k++) hand[k] = hand[k + 1];
}

static void deal(int size) {
    if (presetDeal) {
        if (presetToRead) {
            presetToRead = false;
            if (!readPreset(size, "First hand: ", presetFirst) ||
                !readPreset(size, "Other hand: ", presetOther) ||
                !readPreset(size, "Deck:       ", presetDeck))
                abandonMatch();
        }
        // Play alters the hands and the deck, so each game starts from fresh copies.
        std::memcpy(handA, presetFirst, sizeof(int) * (size_t)size);
        std::memcpy(handB, presetOther, sizeof(int) * (size_t)size);
        std::memcpy(deck, presetDeck, sizeof(int) * (size_t)size);
        return;
    }
    for (int i = 0; i < size; i++) handA[i] = handB[i] = deck[i] = i + 1;
    // Uses one random number per card, in this order; another count or order would change the
    // games that a logged seed replays.
    for (int t = 0; t < size; t++) {
        int j = (int)(uniformRandom() * size);
        int swap = deck[t];
        deck[t] = deck[j];
        deck[j] = swap;
    }
}

// Plays one game and logs its moves and score. Returns true when gameOver of both players does,
// which lets the match go on.
bool playGame(int size, Strategy* a, Strategy* b) {
    check(size > 0 && size <= Suitsize, "size > 0 && size <= Suitsize", "tarn", 472);
    deal(size);
    int scoreA = 0, scoreB = 0;
    for (cardsLeft = size; cardsLeft >= 1; cardsLeft--) {
        // Each player gets its own hand first, and is told the other's card only by observeRound.
        int cardA = a->chooseCard(cardsLeft, handA, handB, deck);
        int cardB = b->chooseCard(cardsLeft, handB, handA, deck);
        int stake = deck[cardsLeft - 1];
        // A tie adds the stake to the next card: a tied 5 before an 8 makes the next stake 13. A
        // tie on the last card scores for nobody.
        if (cardA > cardB)
            scoreA = addWrapping(scoreA, stake);
        else if (cardB > cardA)
            scoreB = addWrapping(scoreB, stake);
        else if (cardsLeft > 1)
            deck[cardsLeft - 2] = addWrapping(deck[cardsLeft - 2], stake);
        a->observeRound(cardA, cardB, scoreA, scoreB);
        b->observeRound(cardB, cardA, scoreB, scoreA);
        // The hands shrink after both players have observed the round, while cardsLeft still has
        // the old count that removeAt needs.
        for (int i = 0; i < cardsLeft; i++) {
            removeAt(handA, i, cardA);
            removeAt(handB, i, cardB);
        }
        writeLogLine("MOVES", format("%2d %2d", cardA, cardB).c_str());
    }
    writeLogLine("FINAL_SCORE", format("%3d %3d", scoreA, scoreB).c_str());
    // When a's gameOver returns false, b's is not called.
    return a->gameOver(scoreA, scoreB) && b->gameOver(scoreB, scoreA);
}

// ---------------------------------------------------------------- start-up and match

Strategy* findStrategy(const char* name) {
    Strategy* found = nullptr;
    for (int i = 0; i < strategyRegistrySize; i++) {
        Strategy* made = strategyRegistry[i]->create(name);
        if (made == nullptr) continue;
        if (found != nullptr) {
            std::fprintf(stderr, "Ambiguous definition for strategy \"%s\"", name);
            std::fputs("\n", stderr);
            std::exit(2);
        }
        found = made;
    }
    return found;
}

// Resolves a name or ends the program with the help listing.
static Strategy* resolveStrategy(const char* name) {
    Strategy* found = findStrategy(name);
    if (found != nullptr) return found;
    std::fprintf(stderr, "Strategy %s is unknown.\n", name);
    std::fputs("\n Valid strategies listed below:\n", stderr);
    for (int i = 0; i < strategyRegistrySize; i++) strategyRegistry[i]->printHelp();
    std::exit(2);
}

// Takes the letter after word[0] in either case and the rest as its value. Returns 0, or the
// status to exit with and its message.
int applyOption(RunSettings& settings, const char* word, std::string& message) {
    char letter = word[1] >= 'A' && word[1] <= 'Z' ? char(word[1] - 'A' + 'a') : word[1];
    const char* value = word + 2;
    switch (letter) {
        case 'c': {
            if (*value == 'p' || *value == 'P') {
                presetDeal = true;
                value++;
            }
            int count;
            if (!readDecimal(value, count)) {
                message = format("Can't read the count >>%s<<\n", word);
                return 1;
            }
            if (count < 1 || count > Suitsize) {
                message = format("%s is not reasonable\n", word);
                return 1;
            }
            settings.size = count;
            return 0;
        }
        case 'l':
            settings.logName = value;
            return 0;
        case 'n':
            if (!readDecimal(value, settings.gameLimit)) {
                message = format("Can't read the count >>%s<<\n", word);
                return 1;
            }
            settings.limitedByCount = true;
            return 0;
        case 't': {
            int seconds;
            if (!readDecimal(value, seconds)) {
                message = format("Can't read the time >>%s<<\n", word);
                return 1;
            }
            // 42949672 s make 4294967200 ticks; one second more would not fit in 32 bits.
            if (seconds < 0 || seconds > 42949672) {
                message = format("Time %s too big to express in ticks\n", word);
                return 1;
            }
            settings.timeBudget = (std::uint32_t)seconds * 100u;
            settings.limitedByTime = true;
            return 0;
        }
        case 'v':
            if (*value == '\0') {
                verbose = true;
                return 0;
            }
            if (*value == 'v' || *value == 'V') {
                verbose = veryVerbose = true;
                return 0;
            }
            message = format("Unknown verbosity level %s\n", word);
            return 1;
        default:
            message = format("Unknown option %s\n", word);
            return 1;
    }
}

// The log's name: as given, or built from both players' names (and the card count).
static std::string logFileName(const RunSettings& settings, const Strategy* a,
                               const Strategy* b) {
    if (!settings.logName.empty()) return settings.logName;
    // The 5 covers two underscores, a count of up to two digits and the terminator.
    long capacity = (long)(a->name.size() + b->name.size() + 5);
    char* buffer = (char*)checkedAlloc(capacity);
    // Other card counts get a default log of their own, and so a seed sequence of their own.
    if (settings.size != Suitsize)
        std::snprintf(buffer, (size_t)capacity, "%s_%s_%d", a->name.c_str(), b->name.c_str(),
                      settings.size);
    else
        std::snprintf(buffer, (size_t)capacity, "%s_%s", a->name.c_str(), b->name.c_str());
    std::string name = buffer;
    freeArray(buffer);
    return name;
}

// Reads through to the end, so the last SEED line wins; seed stays as it was when there is none.
// Returns false when a value is too long for the buffer or cannot be read as a number.
bool readLogSeed(std::uint32_t& seed) {
    char buffer[30];
    int length;
    while ((length = readLogValue("SEED", buffer, sizeof buffer)) != -1) {
        int value;
        if (length == -2 || !readDecimal(buffer, value)) return false;
        seed = (std::uint32_t)value;
    }
    return true;
}

// Opens the log and returns the seed of its last SEED line, or defaultSeed without one.
static std::uint32_t openLogAndReadSeed(const std::string& name, std::uint32_t defaultSeed) {
    if (!openLog(name.c_str())) {
        std::fprintf(stderr, "Couldn't open or create log file %s\n", name.c_str());
        std::exit(1);
    }
    std::uint32_t seed = defaultSeed;
    if (!readLogSeed(seed)) {
        std::fputs("Error in reading seed.\n", stderr);
        std::exit(1);
    }
    return seed;
}

int tarnMain(int argc, char** argv) {
    std::fprintf(stderr, "%s\n", versionBanner());
    RunSettings settings;
    while (char* word = nextOption(argc, argv)) {
        std::string message;
        int status = applyOption(settings, word, message);
        if (status != 0) {
            std::fputs(message.c_str(), stderr);
            std::exit(status);
        }
    }
    if (argc > 3) {
        std::fputs("Only 2 arguments allowed.\n", stderr);
        std::exit(1);
    }
    // The players come before the log, whose default name is made of theirs; an unknown name ends
    // the program before a file is created.
    Strategy* a = resolveStrategy(argc > 1 ? argv[1] : "t000");
    Strategy* b = resolveStrategy(argc > 2 ? argv[2] : "human");

    logName = logFileName(settings, a, b);
    // The clock gives the seed only for a log without a SEED line; otherwise the sequence
    // continues from the last run.
    std::uint32_t seed = openLogAndReadSeed(logName, (std::uint32_t)std::time(nullptr));
    std::fprintf(stderr, "Log file is %s\n", logName.c_str());

    // With no limit and no interactive player the match could go on without end, so it is set to
    // one game.
    if (!settings.limitedByCount && !settings.limitedByTime &&
        !a->isInteractive() && !b->isInteractive()) {
        settings.limitedByCount = true;
        settings.gameLimit = 1;
    }
    setRandomSeed(seed);

    // A log cut off mid-line gets its newline back, so this run's block starts a line.
    if (logEndsMidLine) writeRawNewline();
    std::time_t startTime = std::time(nullptr);
    std::uint32_t startTicks = ticks();
    writeTimeLines("START_TIME", "START_CLOCK", startTime, startTicks);
    writeLogLine("STRATA", a->name.c_str());
    writeLogLine("STRATB", b->name.c_str());

    // The match ends when a player declines, the count is used up or the time is over. Limits are
    // tested after a game, so none is cut short and even a budget of 0 allows one.
    for (;;) {
        if (!playGame(settings.size, a, b)) break;
        if (settings.limitedByCount) {
            if (settings.gameLimit <= 1) break;  // compared first: the limit may be INT_MIN
            settings.gameLimit--;
        }
        // The unsigned difference stays right across a wrap of the tick count: from 4294967290 to
        // 10 is 16.
        if (settings.limitedByTime && ticks() - startTicks >= settings.timeBudget) break;
    }
    finishLog();
    delete a;
    delete b;
    return 0;
}
