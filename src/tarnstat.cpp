/*
 * Reports on tarn logs: a table of runs for each file, totals for each pair of players over the
 * files together and, on request, a replay of each run against its log. Bytes become lines in
 * LogReader, lines become keyed values in parseLogLine, and nextScanEvent folds those into moves,
 * game ends and run ends. Each file is read twice, first to fit the table and fix its size, then
 * to print. Listing games and replaying start further scanners on the same open file in the middle
 * of the second pass, which works because each block is read from the reader's own position. A
 * replay meets the engine through activeReplay and logLineObserver, which are set only while it
 * plays.
 */
#include "tarnstat.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "options.h"
#include "strategy.h"
#include "tarn.h"

// ---------------------------------------------------------------- reading lines

void startReading(LogReader& reader, std::FILE* file, long long offset, long firstLine,
                  long long limit) {
    // offset must be where line firstLine begins. limit is a position in the file, not a length,
    // and a negative one means reading to the end.
    reader.file = file;
    reader.limit = limit;
    reader.filePosition = offset;
    // readRawLine counts up before it hands out a line, so the count starts one lower.
    reader.lineNumber = firstLine - 1;
    reader.failed = false;
    reader.begin = reader.end = 0;
}

// Reads the next block from the reader's own position; false at the end or on an error.
static bool refill(LogReader& reader) {
    long long want = (long long)sizeof reader.buffer;
    // Cuts the block at the limit: at position 90 with a limit of 100, 10 bytes are asked for. A
    // log that grows after the first pass thus looks the same to the later ones.
    if (reader.limit >= 0) want = std::min(want, reader.limit - reader.filePosition);
    if (want <= 0) return false;
    // Another reader may have moved the shared file since the last block, so the position is set
    // before each read.
    if (fseeko(reader.file, (off_t)reader.filePosition, SEEK_SET) != 0) {
        reader.failed = true;
        return false;
    }
    size_t got = std::fread(reader.buffer, 1, (size_t)want, reader.file);
    if (got == 0) {
        // Reading nothing is either the end or an error, and only this flag lets readRawLine tell
        // them apart. A short block is neither: the next call goes on from where it ended.
        reader.failed = std::ferror(reader.file) != 0;
        return false;
    }
    reader.begin = 0;
    reader.end = got;
    reader.filePosition += (long long)got;
    return true;
}

// Returns 1 for a line, 0 at the end and -1 on a read error. A last line without a newline still
// counts, but a line broken off by an error is dropped.
int readRawLine(LogReader& reader, RawLine& line) {
    line.text.clear();
    line.tooLong = false;
    // The buffer has been read ahead, so the line starts at the file position less the unread
    // bytes: 4096 with 100 unread gives 3996. beginRun keeps this offset, from which later
    // scanners start.
    line.offset = reader.filePosition - (long long)(reader.end - reader.begin);
    // Tells an unfinished last line, which is handed out, from the end of the file, where there is
    // nothing to hand out.
    bool any = false;
    for (;;) {
        if (reader.begin == reader.end && !refill(reader)) {
            if (reader.failed) return -1;
            if (!any) return 0;
            break;
        }
        const char* start = reader.buffer + reader.begin;
        size_t available = reader.end - reader.begin;
        const char* newline = (const char*)std::memchr(start, '\n', available);
        size_t length = newline != nullptr ? (size_t)(newline - start) : available;
        // Cannot go below zero, since no more than the room left is ever appended.
        size_t room = (size_t)MaxLogLine - line.text.size();
        if (length > room) line.tooLong = true;
        line.text.append(start, std::min(length, room));
        any = true;
        // Skips all of the piece, even what did not fit, so the line after an overlong one still
        // starts in the right place.
        reader.begin += length + (newline != nullptr ? 1 : 0);
        if (newline != nullptr) break;
    }
    line.number = ++reader.lineNumber;
    return 1;
}

// ---------------------------------------------------------------- keyed lines

struct KeyName {
    const char* text;
    LogKey key;
};

// Read in both directions: parseLogLine looks up the key of a word, keyText the word of a key. A
// key without an entry here has its lines reported as damage.
static const KeyName keyNames[] = {
    {"START_TIME", LogKey::StartTime},
    {"START_CLOCK", LogKey::StartClock},
    {"STRATA", LogKey::StratA},
    {"STRATB", LogKey::StratB},
    {"MOVES", LogKey::Moves},
    {"FINAL_SCORE", LogKey::FinalScore},
    {"END_TIME", LogKey::EndTime},
    {"END_CLOCK", LogKey::EndClock},
    {"SEED", LogKey::Seed},
};

static const char* keyText(LogKey key) {
    for (const KeyName& k : keyNames)
        if (k.key == key) return k.text;
    return "?";
}

// Reads an optionally signed decimal int at p, moving p past it; false when there is none
// or it does not fit.
static bool readInt(const char*& p, const char* end, int& value) {
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    if (p == end || *p < '0' || *p > '9') return false;
    long long magnitude = 0;
    for (; p < end && *p >= '0' && *p <= '9'; p++) {
        // The wider type and the test after each digit keep this from overflowing. One more than
        // INT_MAX is let through, as it is the magnitude of INT_MIN.
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > (long long)INT_MAX + 1) return false;
    }
    long long v = negative ? -magnitude : magnitude;
    // Catches 2147483648 without a minus sign, which passed the test in the loop.
    if (v > INT_MAX) return false;
    value = (int)v;
    return true;
}

// Reads exactly two decimal ints separated by white space.
static bool readTwoNumbers(const std::string& value, int& first, int& second) {
    const char* p = value.data();
    const char* end = p + value.size();
    // A sign does not separate numbers: "12-3" fails here, because the character after 12 is not
    // white space.
    if (!readInt(p, end, first) || p == end || !isSpace(*p)) return false;
    while (p < end && isSpace(*p)) p++;
    return readInt(p, end, second) && p == end;
}

// Checks the value of a keyed line; null when it is fine, else why the line is skipped.
static const char* checkValue(LogLine& line) {
    // Besides checking, this stores the numbers in line.first and line.second, where the scanner
    // picks them up.
    switch (line.key) {
        case LogKey::Moves:
            return readTwoNumbers(line.value, line.first, line.second)
                       ? nullptr
                       : "MOVES value is not two numbers";
        case LogKey::FinalScore:
            return readTwoNumbers(line.value, line.first, line.second)
                       ? nullptr
                       : "FINAL_SCORE value is not two numbers";
        case LogKey::Seed:  // read as tarn reads it back, so the next run's seed agrees
            return line.value.size() < 30 && readDecimal(line.value.c_str(), line.first)
                       ? nullptr
                       : "SEED value is not a number";
        case LogKey::StratA:
        case LogKey::StratB:
            return line.value.empty() ? "player line without a name" : nullptr;
        default:
            // Times and clocks are kept as plain text and not examined.
            return nullptr;
    }
}

// A line comes back either with its key or with LogKey::None and a reason in damage. " MOVES  3 12
// " gives the key Moves, the value "3 12" and the numbers 3 and 12.
LogLine parseLogLine(const RawLine& raw) {
    LogLine line;
    if (raw.tooLong) {
        line.damage = "line too long for a line of the log";
        return line;
    }
    const std::string& text = raw.text;
    size_t p = 0;
    while (p < text.size() && isSpace(text[p])) p++;
    size_t keyEnd = p;
    while (keyEnd < text.size() && !isSpace(text[keyEnd])) keyEnd++;
    for (const KeyName& k : keyNames) {
        // The lengths must agree as well, so a longer word that begins with a key is not taken for
        // it.
        if (keyEnd - p == std::strlen(k.text) && text.compare(p, keyEnd - p, k.text) == 0) {
            line.key = k.key;
            break;
        }
    }
    if (line.key == LogKey::None) {
        line.damage = "not a keyed line of the log";
        return line;
    }
    size_t v = keyEnd, e = text.size();
    while (v < e && isSpace(text[v])) v++;
    while (e > v && isSpace(text[e - 1])) e--;
    line.value = text.substr(v, e - v);
    line.damage = checkValue(line);
    // Clearing the key sends the line to the damage case of takeLine, so its value never reaches
    // the totals.
    if (line.damage != nullptr) line.key = LogKey::None;
    return line;
}

// ---------------------------------------------------------------- runs

void addDifference(Differences& d, long long difference) {
    // Only sums are kept, which is enough for meanInterval and lets two sets be merged without
    // their single games.
    d.count++;
    d.sum += (double)difference;
    d.sumSquares += (double)difference * (double)difference;
    // Differences from -MaxNormalDifference to MaxNormalDifference have a slot each, with 0 in the
    // middle. Those outside are only counted by side here, though they have entered the sums
    // above.
    if (difference < -MaxNormalDifference)
        d.below++;
    else if (difference > MaxNormalDifference)
        d.above++;
    else
        d.exact[difference + MaxNormalDifference]++;
}

// With flip, other is added as seen from its second player, so each difference changes its sign.
// The squares stay as they are.
void mergeDifferences(Differences& into, const Differences& other, bool flip) {
    into.count += other.count;
    into.sum += flip ? -other.sum : other.sum;
    into.sumSquares += other.sumSquares;
    const int last = 2 * MaxNormalDifference;
    // A difference d lies at d + MaxNormalDifference and its negative at last minus that index, so
    // flipping mirrors the slots and leaves the one for 0 in place.
    for (int i = 0; i <= last; i++) into.exact[flip ? last - i : i] += other.exact[i];
    into.below += flip ? other.above : other.below;
    into.above += flip ? other.below : other.above;
}

// A scanner started at a run inside the file counts that run as number 1 and knows no seed from
// before it. Callers that need the number or the start seed must keep the RunInfo of a scan from
// the top.
void startScanning(LogScanner& scanner, std::FILE* file, long long offset, long firstLine,
                   long long limit) {
    startReading(scanner.reader, file, offset, firstLine, limit);
    scanner.held = false;
    scanner.inRun = false;
    scanner.run = RunInfo();
    scanner.runCount = 0;
    scanner.hasSeed = false;
    scanner.lastSeed = 0;
}

// Returns true so that a take function can report the damage and its event in one return.
static bool damaged(LogScanner& s, const std::string& why, ScanEvent& event) {
    s.damage = why;
    s.damageLine = s.raw.number;
    event = ScanEvent::Damage;
    return true;
}

static void beginRun(LogScanner& s) {
    // The names stay "?" until their own lines are read.
    s.run = RunInfo();
    s.run.number = ++s.runCount;
    s.run.startOffset = s.raw.offset;
    s.run.startLine = s.raw.number;
    s.run.startTime = s.line.value;
    s.run.nameA = s.run.nameB = "?";
    // The start seed is the last SEED line read before this run, usually the one that closed the
    // run before. For this reason the scanner keeps its seed from run to run.
    s.run.hasStartSeed = s.hasSeed;
    s.run.startSeed = s.lastSeed;
    s.inRun = true;
}

static bool takeMove(LogScanner& s, ScanEvent& event) {
    // After END_TIME the run takes no more moves until a START_TIME line opens the next one.
    if (!s.inRun || s.run.ended) return damaged(s, "MOVES line outside a game", event);
    s.run.movesInGame++;
    s.moveA = s.line.first;
    s.moveB = s.line.second;
    event = ScanEvent::Move;
    return true;
}

// Both checks come before any counting, so a refused line leaves the totals alone.
static bool takeFinalScore(LogScanner& s, ScanEvent& event) {
    RunInfo& run = s.run;
    if (!s.inRun || run.ended) return damaged(s, "FINAL_SCORE line outside a game", event);
    if (run.movesInGame == 0) return damaged(s, "FINAL_SCORE line without MOVES", event);
    int a = s.line.first, b = s.line.second;
    run.games++;
    // The first finished game sets the run's number of cards, and later ones are measured against
    // it: after a game of 13 moves, one of 12 counts as uneven.
    if (run.cards == 0) run.cards = run.movesInGame;
    if (run.movesInGame != run.cards) run.unevenGames++;
    if (a > b) run.winsA++;
    if (b > a) run.winsB++;
    if (a == b) run.ties++;
    run.sumA += a;
    run.sumB += b;
    addDifference(run.differences, (long long)a - b);
    // Starts the count for the next game. If it is above 0 when the run ends, a game was cut
    // short, which runNotes and playReplay both go by.
    run.movesInGame = 0;
    s.scoreA = a;
    s.scoreB = b;
    event = ScanEvent::GameEnd;
    return true;
}

// START_CLOCK, STRATA, STRATB, END_TIME and END_CLOCK: only the run's own lines count.
static bool takeRunLine(LogScanner& s, ScanEvent& event) {
    LogKey key = s.line.key;
    // END_CLOCK comes after END_TIME has closed the run, so it is the one key of this group still
    // accepted then.
    if (!s.inRun || (s.run.ended && key != LogKey::EndClock))
        return damaged(s, std::string(keyText(key)) + " line outside a run", event);
    if (key == LogKey::StratA) {
        s.run.nameA = s.line.value;
        s.run.hasNameA = true;
    } else if (key == LogKey::StratB) {
        s.run.nameB = s.line.value;
        s.run.hasNameB = true;
    } else if (key == LogKey::EndTime) {
        s.run.ended = true;
    }
    // These lines only add to the run, so the scanner reads on without an event.
    return false;
}

// Takes up the current line; true when it makes an event.
static bool takeLine(LogScanner& s, ScanEvent& event) {
    switch (s.line.key) {
        case LogKey::None:
            return damaged(s, s.line.damage, event);
        case LogKey::StartTime:
            // The same line is taken twice. The first time it ends the open run, whose data must
            // stay in s.run for the caller to read; held then makes the next call take it again,
            // and with inRun off it begins the new run.
            if (s.inRun) {  // hand out the run before this line starts the next one
                s.held = true;
                s.inRun = false;
                event = ScanEvent::RunEnd;
                return true;
            }
            beginRun(s);
            return false;
        // One SEED line serves two runs: it is the end seed of the open one and, through lastSeed,
        // the start seed of the next.
        case LogKey::Seed:
            s.hasSeed = true;
            s.lastSeed = s.line.first;
            if (s.inRun) {
                s.run.hasEndSeed = true;
                s.run.endSeed = s.line.first;
            }
            return false;
        case LogKey::Moves:
            return takeMove(s, event);
        case LogKey::FinalScore:
            return takeFinalScore(s, event);
        default:
            return takeRunLine(s, event);
    }
}

// The event's data lie in the scanner and hold until the next call. A run still open at the end of
// the input is handed out as RunEnd first, and the call after that returns End.
ScanEvent nextScanEvent(LogScanner& s) {
    for (;;) {
        if (!s.held) {
            int got = readRawLine(s.reader, s.raw);
            if (got < 0) return ScanEvent::ReadError;
            if (got == 0) {
                if (!s.inRun) return ScanEvent::End;
                s.inRun = false;
                return ScanEvent::RunEnd;
            }
            s.line = parseLogLine(s.raw);
        }
        // Has to be cleared before takeLine, which may set it again for the current line.
        s.held = false;
        ScanEvent event;
        if (takeLine(s, event)) return event;
    }
}

// ---------------------------------------------------------------- statistics

Interval wilsonInterval(double wins, long long games) {
    // Without games nothing is known about the rate, so the interval is the whole range, and the
    // division below is avoided.
    if (games <= 0) return {0, 1};
    const double z = 1.96, z2 = z * z, n = (double)games;
    // wins may be a fraction, since pairCells counts a tie as half a win. For 5 of 10 the result
    // is about 0.237 to 0.763.
    double p = wins / n;
    double denominator = 1 + z2 / n;
    double centre = (p + z2 / (2 * n)) / denominator;
    double half = z * std::sqrt(std::max(p * (1 - p), 0.0) / n + z2 / (4 * n * n)) / denominator;
    // Keeps rounding from pushing an end just outside the range of a rate.
    return {std::max(centre - half, 0.0), std::min(centre + half, 1.0)};
}

double meanDifference(const Differences& d) {
    return d.count > 0 ? d.sum / (double)d.count : 0;
}

Interval meanInterval(const Differences& d) {
    double mean = meanDifference(d);
    // One game has no spread to estimate, and n - 1 would be 0 below. pairCells prints dashes in
    // this case.
    if (d.count < 2) return {mean, mean};
    double n = (double)d.count;
    // The sample variance from the sums alone. Differences of 1 and 3 give (10 - 4 * 4 / 2) / 1 =
    // 2, hence a mean of 2 with an interval from 0.04 to 3.96.
    double variance = (d.sumSquares - d.sum * d.sum / n) / (n - 1);
    // With equal differences, rounding can leave the variance slightly below 0, which would make
    // the square root NaN.
    double half = 1.96 * std::sqrt(std::max(variance, 0.0) / n);
    return {mean - half, mean + half};
}

// Pairs keep the order in which they first appear, and the first run of a pair decides whose side
// it is seen from.
void addRunToPairs(PairTable& table, const RunInfo& run) {
    // Each pair therefore has at least one game, and pairCells can divide by the count.
    if (run.games == 0) return;
    bool flip = false;
    // The order as played is tried first, so a player against itself is never flipped.
    auto found = table.index.find({run.nameA, run.nameB});
    if (found == table.index.end()) {
        found = table.index.find({run.nameB, run.nameA});
        flip = found != table.index.end();
    }
    if (found == table.index.end()) {
        // The index holds positions in the vector, not pointers, because adding a pair may move
        // the others.
        found = table.index.insert({{run.nameA, run.nameB}, table.pairs.size()}).first;
        table.pairs.push_back(PairSummary());
        table.pairs.back().first = run.nameA;
        table.pairs.back().second = run.nameB;
    }
    PairSummary& pair = table.pairs[found->second];
    pair.games += run.games;
    pair.ties += run.ties;
    pair.wins += flip ? run.winsB : run.winsA;
    pair.losses += flip ? run.winsA : run.winsB;
    mergeDifferences(pair.differences, run.differences, flip);
}

// ---------------------------------------------------------------- replay

// The logged side of a replay: the run's moves and final scores, read as the engine plays.
struct LoggedRun {
    LogScanner scanner;
    // While set, next, first and second hold an event looked at but not yet taken. ReplayHuman
    // reads it to choose its card, and only observeReplayedLine takes it by clearing the flag.
    bool peeked = false;
    ScanEvent next = ScanEvent::RunEnd;  // Move, GameEnd, or RunEnd when nothing is left
    int first = 0, second = 0;
};

// The next logged move or final score of the run, without taking it.
static ScanEvent peekLogged(LoggedRun& log) {
    while (!log.peeked) {
        ScanEvent e = nextScanEvent(log.scanner);
        // Damaged lines were reported in the first pass, so here they are passed over.
        if (e == ScanEvent::Damage) continue;
        log.peeked = true;
        // Whatever is neither a move nor a final score means that nothing is left. That result is
        // never taken, so it stays peeked and the scanner does not run on into the next run of the
        // file.
        log.next = e == ScanEvent::Move || e == ScanEvent::GameEnd ? e : ScanEvent::RunEnd;
        log.first = e == ScanEvent::Move ? log.scanner.moveA : log.scanner.scoreA;
        log.second = e == ScanEvent::Move ? log.scanner.moveB : log.scanner.scoreB;
    }
    return log.next;
}

// A person can leave at the question after a game or at the first card of the next one, and the
// random state may differ between the two. Both are kept, for judgeReplay to compare with the
// logged seed.
struct Replay {
    LoggedRun log;
    long long game = 1;  // the position both sides agree on: a game and its moves so far
    int turn = 0;
    bool differs = false;
    std::string difference;
    bool stopped = false;  // a replay-only player found nothing more logged
    bool hasQuitState = false, hasAbandonState = false;
    std::uint32_t quitState = 0, abandonState = 0;
};

// The replay under way, seen by the engine's line observer and the replay-only player.
static Replay* activeReplay = nullptr;

static std::string describe(ScanEvent kind, int x, int y) {
    if (kind == ScanEvent::Move) return format("%d %d", x, y);
    if (kind == ScanEvent::GameEnd) return format("final score %d %d", x, y);
    return "nothing";
}

// Called for the first difference only, because the observer compares nothing once differs is set.
// The turn is counted from 0 inside and from 1 in the text.
static void noteDifference(Replay& r, ScanEvent logged, ScanEvent replayed, int x, int y) {
    r.differs = true;
    if (logged == ScanEvent::GameEnd && replayed == ScanEvent::GameEnd) {
        r.difference = format("differs at game %lld final score: logged %d %d, replayed %d %d",
                              r.game, r.log.first, r.log.second, x, y);
        return;
    }
    r.difference = format("differs at game %lld turn %d: logged %s, replayed %s", r.game,
                          r.turn + 1, describe(logged, r.log.first, r.log.second).c_str(),
                          describe(replayed, x, y).c_str());
    if (r.game == 1 && r.turn == 0 && logged == ScanEvent::Move && replayed == ScanEvent::Move)
        r.difference +=
            " (already the first move: a run played from a preset deal cannot be told from an "
            "edited one)";
}

// Sees each line the engine would log and compares it with the logged one.
static void observeReplayedLine(const char* key, const char* value) {
    Replay* r = activeReplay;
    // The engine still finishes its game after a difference or the end of the log, and the lines
    // of that remainder are not to be compared.
    if (r == nullptr || r->differs || r->stopped) return;
    // End stands here for a line of some other key, which is ignored.
    ScanEvent kind = std::strcmp(key, "MOVES") == 0         ? ScanEvent::Move
                     : std::strcmp(key, "FINAL_SCORE") == 0 ? ScanEvent::GameEnd
                                                            : ScanEvent::End;
    if (kind == ScanEvent::End) return;
    int x = 0, y = 0;
    if (std::sscanf(value, "%d %d", &x, &y) != 2) return;
    ScanEvent logged = peekLogged(r->log);
    // The kind is compared too: a final score logged where the replay makes a move is a difference
    // even if the numbers agree.
    if (logged != kind || r->log.first != x || r->log.second != y) {
        noteDifference(*r, logged, kind, x, y);
        return;
    }
    // The logged event matched and is used up, so the next peek reads on.
    r->log.peeked = false;
    if (kind == ScanEvent::Move) {
        r->turn++;
    } else {
        r->game++;
        r->turn = 0;
    }
}

// Stands in for the interactive player: plays its side's logged card each turn. When the
// log has nothing more, the run ended there, so the random state is kept for the check.
class ReplayHuman : public Strategy {
  public:
    explicit ReplayHuman(bool sideA) : Strategy("human"), sideA(sideA) {}

    int chooseCard(int cardsLeft, const int* myHand, const int*, const int*) override {
        Replay& r = *activeReplay;
        // The replay is already decided, so any card serves to let the engine finish the game.
        if (r.differs || r.stopped) return myHand[0];
        ScanEvent next = peekLogged(r.log);
        // The random state is read before the engine goes on, so it is the state at the moment the
        // input ran out.
        if (next == ScanEvent::RunEnd) {  // abandoned at this card
            r.stopped = true;
            r.hasAbandonState = true;
            r.abandonState = getRandomSeed();
        }
        // The log has a final score where a card is due. Any card will do, as the observer then
        // sees the mismatch.
        if (next != ScanEvent::Move) return myHand[0];
        int card = sideA ? r.log.first : r.log.second;
        for (int i = 0; i < cardsLeft; i++)
            if (myHand[i] == card) return card;
        return myHand[0];  // not in the hand: the observer reports the difference
    }

    bool gameOver(int, int) override {
        Replay& r = *activeReplay;
        // Stops playReplay from starting another game.
        if (r.differs || r.stopped) return false;
        // The first state read at the end of the log is kept, so a later call cannot replace it.
        if (peekLogged(r.log) == ScanEvent::RunEnd && !r.hasQuitState) {  // asked to stop here
            r.hasQuitState = true;
            r.quitState = getRandomSeed();
        }
        return true;  // a next game shows whether input ran out at its first card
    }

  private:
    bool sideA;
};

// Why a run cannot be replayed, or empty when it can.
static std::string uncheckableReason(const RunInfo& run) {
    if (!run.hasStartSeed)
        return run.number == 1 ? "first run in the file: its starting seed is not logged"
                               : "no SEED line before it: its starting seed is not logged";
    // The reasons are tried in turn and the first one found is reported. A finished game is needed
    // because it sets run.cards, with which the replay is played.
    if (!run.ended) return "incomplete run";
    if (!run.hasNameA || !run.hasNameB) return "a player's name is not logged";
    if (run.games == 0) return "no finished game";
    if (run.cards > Suitsize)
        return format("%d moves a game, more than the %d cards of a suit", run.cards, Suitsize);
    return "";
}

// A player for a logged name: the replay-only one for "human", else the registry's.
static Strategy* replayPlayer(const std::string& name, bool sideA, std::string& why) {
    // The caller must delete the player. On null, why holds the reason.
    if (equalsIgnoreCase(name.c_str(), "human")) return new ReplayHuman(sideA);
    Strategy* player = findStrategy(name.c_str());
    if (player == nullptr) {
        why = "no player is named " + name;
    } else if (player->isInteractive()) {
        why = name + " is an interactive player";
        // An interactive player would wait for input in the middle of a replay, so it is freed and
        // refused.
        delete player;
        player = nullptr;
    }
    return player;
}

// Plays the logged games, one more when a game was cut short or a person played (to see
// whether input ended at the next game's first card).
static void playReplay(Replay& r, const RunInfo& run, Strategy* a, Strategy* b, bool human) {
    // An upper bound for the loop. With 3 finished games, a fourth cut short and a person playing
    // it is 3 + 1 + 1 = 5, but the loop stops as soon as the log has run out.
    long long games = run.games + (run.movesInGame > 0 ? 1 : 0) + (human ? 1 : 0);
    // Must precede the first game, as the deals are to come out as they did from the logged seed.
    setRandomSeed((std::uint32_t)run.startSeed);
    activeReplay = &r;
    logLineObserver = observeReplayedLine;
    for (long long g = 0; g < games; g++) {
        bool again = playGame(run.cards, a, b);
        if (r.differs || r.stopped || !again) break;
    }
    // Computer players stop after the last game, so the state now is the one to compare. With a
    // person, ReplayHuman has recorded it at the right moment.
    if (!human) {
        r.hasQuitState = true;
        r.quitState = getRandomSeed();
    }
    // The Replay belongs to the caller and goes away soon, so neither hook may outlive the games.
    logLineObserver = nullptr;
    activeReplay = nullptr;
}

// Compares what is left: logged lines the replay never reached, and the final seed.
static ReplayResult judgeReplay(Replay& r, const RunInfo& run) {
    // The replay is over but the log goes on. The peek in the condition has just filled r.log.next
    // for the message.
    if (!r.differs && !r.stopped && peekLogged(r.log) != ScanEvent::RunEnd)
        noteDifference(r, r.log.next, ScanEvent::RunEnd, 0, 0);
    if (r.differs) return {ReplayOutcome::Differs, r.difference};
    if (!run.hasEndSeed)
        return {ReplayOutcome::Exact, "replays exactly (no final SEED line to compare)"};
    std::uint32_t logged = (std::uint32_t)run.endSeed;
    // The log does not say at which of the two points a person left, so a match with either state
    // will do.
    if ((r.hasQuitState && r.quitState == logged) ||
        (r.hasAbandonState && r.abandonState == logged))
        return {ReplayOutcome::Exact, "replays exactly"};
    // When neither state fits, the one from the later point is shown. It is printed as a signed
    // number, like the logged seed beside it.
    std::uint32_t replayed = r.hasAbandonState ? r.abandonState : r.quitState;
    return {ReplayOutcome::Differs, format("differs at the end: logged SEED %ld, replayed %ld",
                                           (long)run.endSeed, (long)(std::int32_t)replayed)};
}

// run must come from a scan of the file from its top, since only that knows the start seed. The
// scanner started here supplies just the moves and scores.
ReplayResult replayRun(std::FILE* file, long long limit, const RunInfo& run) {
    std::string why = uncheckableReason(run);
    Strategy* a = why.empty() ? replayPlayer(run.nameA, true, why) : nullptr;
    Strategy* b = a != nullptr ? replayPlayer(run.nameB, false, why) : nullptr;
    // b is null as well when a could not be made, so this one test covers each reason. Deleting a
    // null a does nothing.
    if (b == nullptr) {
        delete a;
        return {ReplayOutcome::Unchecked, "not checked: " + why};
    }
    bool human = equalsIgnoreCase(run.nameA.c_str(), "human") ||
                 equalsIgnoreCase(run.nameB.c_str(), "human");
    // Kept on the heap because the scanner inside carries the whole read buffer.
    std::unique_ptr<Replay> replay(new Replay());
    startScanning(replay->log.scanner, file, run.startOffset, run.startLine, limit);
    playReplay(*replay, run, a, b, human);
    delete a;
    delete b;
    return judgeReplay(*replay, run);
}

// ---------------------------------------------------------------- report

// A number with a fixed count of decimals, never "-0.00".
static std::string fixed(double value, int decimals) {
    std::string text = format("%.*f", decimals, value);
    // With two decimals -0.004 becomes "-0.00" and loses its sign, while "-0.01" has a digit other
    // than 0 and keeps it.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

static std::string counted(long long n, const char* noun) {
    return format("%lld %s%s", n, noun, n == 1 ? "" : "s");
}

// One line of a table: cells padded to the widths, text left-aligned, numbers right-aligned,
// two blanks between columns, then the note (if any).
static std::string tableLine(const std::string* cells, const int* widths, const bool* left,
                             int columns, const std::string& note) {
    std::string line;
    for (int c = 0; c < columns; c++) {
        if (c > 0) line += "  ";
        // A cell wider than its column gets no padding and is not cut. Without the maximum, the
        // negative width would turn into a huge size.
        std::string pad((size_t)std::max(0, widths[c] - (int)cells[c].size()), ' ');
        line += left[c] ? cells[c] + pad : pad + cells[c];
    }
    if (!note.empty()) line += "  " + note;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line + "\n";
}

// These values index the headers, the alignment flags, the cells and the widths, so a new column
// needs its header at the same place and a line in runCells. RunColumns is the count and has to
// stay last.
enum RunColumn {
    RunNumber,
    StartTime,
    NameA,
    NameB,
    Cards,
    Games,
    WinsA,
    WinsB,
    Ties,
    MeanA,
    MeanB,
    RunColumns
};
static const char* const runHeaders[RunColumns] = {
    "run", "start", "A", "B", "cards", "games", "A wins", "B wins", "ties", "A mean", "B mean"};
// Columns without a value here are false, which aligns them to the right.
static const bool runLeft[RunColumns] = {false, true, true, true};

static std::string mean(long long sum, long long count) {
    return count > 0 ? fixed((double)sum / (double)count, 2) : "-";
}

static void runCells(const RunInfo& run, std::string cells[RunColumns]) {
    cells[RunNumber] = format("%d", run.number);
    cells[StartTime] = run.startTime;
    cells[NameA] = run.nameA;
    cells[NameB] = run.nameB;
    // The count is 0 until a game has finished.
    cells[Cards] = run.cards > 0 ? format("%d", run.cards) : "-";
    cells[Games] = format("%lld", run.games);
    cells[WinsA] = format("%lld", run.winsA);
    cells[WinsB] = format("%lld", run.winsB);
    cells[Ties] = format("%lld", run.ties);
    cells[MeanA] = mean(run.sumA, run.games);
    cells[MeanB] = mean(run.sumB, run.games);
}

static std::string runNotes(const RunInfo& run) {
    std::string notes;
    // A run without its END_TIME line is called incomplete even if a game was also cut short.
    // Uneven games are a separate matter and are added after a semicolon.
    if (!run.ended)
        notes = "incomplete (no END lines)";
    else if (run.movesInGame > 0)
        notes = format("abandoned in game %lld", run.games + 1);
    if (run.unevenGames > 0)
        notes += (notes.empty() ? "" : "; ") + format("%lld %s of another length", run.unevenGames,
                                                      run.unevenGames == 1 ? "game" : "games");
    return notes;
}

// The run table of one file, fitted to its runs in the first pass.
struct FileLayout {
    // Has no starting values here: reportLog puts in the header widths before the first run is
    // fitted.
    int widths[RunColumns];
    int gameWidth = 1, scoreWidth = 1;
    bool anyNotes = false;
    long long runs = 0, games = 0;
};

// Builds the same cells that printRun prints later, so the widths fit what is shown.
static void fitRun(FileLayout& layout, const RunInfo& run) {
    std::string cells[RunColumns];
    runCells(run, cells);
    for (int c = 0; c < RunColumns; c++)
        layout.widths[c] = std::max(layout.widths[c], (int)cells[c].size());
    layout.anyNotes = layout.anyNotes || !runNotes(run).empty();
    layout.runs++;
    layout.games += run.games;
    layout.gameWidth = std::max(layout.gameWidth, (int)format("%lld", run.games).size());
}

static void fitScores(FileLayout& layout, int a, int b) {
    int widest = (int)std::max(format("%d", a).size(), format("%d", b).size());
    layout.scoreWidth = std::max(layout.scoreWidth, widest);
}

// First pass: reports damaged lines (ten at most, then their count), fits the table and
// adds the runs to the pairs. size receives the bytes read, the second pass's limit.
static bool surveyLog(std::FILE* file, const char* name, FileLayout& layout, PairTable& pairs,
                      long long& size, std::FILE* err) {
    std::unique_ptr<LogScanner> s(new LogScanner());
    // No limit in this pass: it reads to the end and so finds the size for the others.
    startScanning(*s, file, 0, 1, -1);
    long long damagedLines = 0;
    for (;;) {
        ScanEvent e = nextScanEvent(*s);
        if (e == ScanEvent::End) break;
        if (e == ScanEvent::ReadError) return false;
        // Counting goes on after the tenth message, for the line that sums up the rest.
        if (e == ScanEvent::Damage && ++damagedLines <= 10)
            std::fprintf(err, "tarnstat: %s:%ld: %s\n", name, s->damageLine, s->damage.c_str());
        if (e == ScanEvent::GameEnd) fitScores(layout, s->scoreA, s->scoreB);
        if (e == ScanEvent::RunEnd) {
            fitRun(layout, s->run);
            // Runs enter the pairs only in this pass. Adding them in the second one as well would
            // count them twice.
            addRunToPairs(pairs, s->run);
        }
    }
    if (damagedLines > 10)
        std::fprintf(err, "tarnstat: %s: %lld more damaged %s not shown\n", name, damagedLines - 10,
                     damagedLines == 11 ? "line" : "lines");
    size = s->reader.filePosition;
    return true;
}

// Each final score of a run (-v), read again from its START_TIME line.
static void printGames(std::FILE* file, long long size, const RunInfo& run,
                       const FileLayout& layout, std::FILE* out) {
    std::unique_ptr<LogScanner> s(new LogScanner());
    startScanning(*s, file, run.startOffset, run.startLine, size);
    int indent = layout.widths[RunNumber] + 2;
    long long game = 0;
    for (;;) {
        ScanEvent e = nextScanEvent(*s);
        // The scanner began at the run's first line, so the first event that is not a move, a
        // score or damage ends the run. The indent puts the scores under the second column.
        if (e == ScanEvent::GameEnd)
            std::fprintf(out, "%*sgame %*lld: %*d %*d\n", indent, "", layout.gameWidth, ++game,
                         layout.scoreWidth, s->scoreA, layout.scoreWidth, s->scoreB);
        else if (e != ScanEvent::Move && e != ScanEvent::Damage)
            break;
    }
}

// Prints the row, then its games, then the verdict of the replay, so that all output about a run
// stays together.
static void printRun(std::FILE* file, long long size, const RunInfo& run, const FileLayout& layout,
                     const StatOptions& options, StatTotals& totals, std::FILE* out) {
    std::string cells[RunColumns];
    runCells(run, cells);
    std::fputs(tableLine(cells, layout.widths, runLeft, RunColumns, runNotes(run)).c_str(), out);
    if (options.verbose) printGames(file, size, run, layout, out);
    if (!options.verify) return;
    ReplayResult result = replayRun(file, size, run);
    std::fprintf(out, "%*s%s\n", layout.widths[RunNumber] + 2, "", result.text.c_str());
    if (result.outcome == ReplayOutcome::Exact) totals.exact++;
    if (result.outcome == ReplayOutcome::Unchecked) totals.unchecked++;
    if (result.outcome == ReplayOutcome::Differs) {
        totals.differing++;
        // The maximum keeps a 2 from a file that could not be read, which outranks a difference.
        totals.status = std::max(totals.status, 1);
    }
}

// Second pass: the file's heading and table, each row printed when its run's end is read.
static bool printLog(std::FILE* file, const char* name, long long size, const FileLayout& layout,
                     const StatOptions& options, StatTotals& totals, std::FILE* out) {
    if (layout.runs == 0) {
        std::fprintf(out, "%s: no runs\n", name);
        return true;
    }
    std::fprintf(out, "%s: %s, %s\n", name, counted(layout.runs, "run").c_str(),
                 counted(layout.games, "finished game").c_str());
    std::string headers[RunColumns];
    for (int c = 0; c < RunColumns; c++) headers[c] = runHeaders[c];
    std::fputs(
        tableLine(headers, layout.widths, runLeft, RunColumns, layout.anyNotes ? "notes" : "")
            .c_str(),
        out);
    std::unique_ptr<LogScanner> s(new LogScanner());
    // Limited to the bytes of the first pass, so no run turns up that the widths and counts above
    // have not seen.
    startScanning(*s, file, 0, 1, size);
    for (;;) {
        ScanEvent e = nextScanEvent(*s);
        if (e == ScanEvent::End) return true;
        if (e == ScanEvent::ReadError) return false;
        // printRun may read elsewhere in the file through other scanners. This one goes on
        // undisturbed, as it keeps its own buffer and position.
        if (e == ScanEvent::RunEnd) printRun(file, size, s->run, layout, options, totals, out);
    }
}

bool reportLog(std::FILE* file, const char* name, const StatOptions& options, StatTotals& totals,
               std::FILE* out, std::FILE* err) {
    FileLayout layout;
    // A column is at least as wide as its header.
    for (int c = 0; c < RunColumns; c++) layout.widths[c] = (int)std::strlen(runHeaders[c]);
    long long size = 0;
    // Cleared so that the message below does not show an error left from something earlier.
    errno = 0;
    // The survey has to come first: it fills the layout and the size that the second call needs.
    if (surveyLog(file, name, layout, totals.pairs, size, err) &&
        printLog(file, name, size, layout, options, totals, out))
        return true;
    std::fprintf(err, "tarnstat: cannot read %s: %s\n", name,
                 errno != 0 ? std::strerror(errno) : "read error");
    totals.status = 2;
    return false;
}

// ---------------------------------------------------------------- pairs and histograms

enum PairColumn {
    // The enumerators of both column lists share one scope, hence PairGames and PairTies beside
    // the Games and Ties of the run table.
    First,
    Second,
    PairGames,
    Wins,
    PairTies,
    Losses,
    WinRate,
    WinLow,
    WinHigh,
    MeanDiff,
    DiffLow,
    DiffHigh,
    PairColumns
};
static const char* const pairHeaders[PairColumns] = {"first", "second",    "games", "wins",
                                                     "ties",  "losses",    "win %", "low",
                                                     "high",  "mean diff", "low",   "high"};
static const bool pairLeft[PairColumns] = {true, true};

// 6 wins and 2 ties in 10 games make a score of 7, shown as 70.0. The pair must have at least one
// game.
static void pairCells(const PairSummary& p, std::string cells[PairColumns]) {
    double score = (double)p.wins + 0.5 * (double)p.ties;
    Interval rate = wilsonInterval(score, p.games);
    Interval diff = meanInterval(p.differences);
    bool spread = p.games >= 2;
    cells[First] = p.first;
    cells[Second] = p.second;
    cells[PairGames] = format("%lld", p.games);
    cells[Wins] = format("%lld", p.wins);
    cells[PairTies] = format("%lld", p.ties);
    cells[Losses] = format("%lld", p.losses);
    cells[WinRate] = fixed(100 * score / (double)p.games, 1);
    cells[WinLow] = fixed(100 * rate.low, 1);
    cells[WinHigh] = fixed(100 * rate.high, 1);
    cells[MeanDiff] = fixed(meanDifference(p.differences), 2);
    cells[DiffLow] = spread ? fixed(diff.low, 2) : "-";
    cells[DiffHigh] = spread ? fixed(diff.high, 2) : "-";
}

void printPairs(const PairTable& table, std::FILE* out) {
    if (table.pairs.empty()) return;
    // Row 0 holds the headers, which lets them take part in the widths like the other rows.
    std::vector<std::array<std::string, PairColumns>> rows(table.pairs.size() + 1);
    for (int c = 0; c < PairColumns; c++) rows[0][c] = pairHeaders[c];
    for (size_t i = 0; i < table.pairs.size(); i++) pairCells(table.pairs[i], rows[i + 1].data());
    int widths[PairColumns] = {};
    for (const auto& row : rows)
        for (int c = 0; c < PairColumns; c++) widths[c] = std::max(widths[c], (int)row[c].size());
    std::fputs(
        "\nPairs, each seen from its first name's side, A-B and B-A runs together; a tie counts "
        "as half a win.\n95% intervals: Wilson for the win rate, mean +- 1.96 s / sqrt(n) for "
        "the point difference.\n",
        out);
    for (const auto& row : rows)
        std::fputs(tableLine(row.data(), widths, pairLeft, PairColumns, "").c_str(), out);
    for (const PairSummary& pair : table.pairs)
        if (pair.games >= 20) printHistogram(pair, out);
}

struct Bucket {
    std::string label;
    long long count;
};

// Bucket k of a step: 0 alone, then 1..step, step+1..2*step, ... on either side.
static int bucketOf(int difference, int step) {
    // Rounds away from 0 in both directions. With a step of 5, the differences 1 to 5 fall in
    // bucket 1, 6 in bucket 2 and -6 in bucket -2. Negative numbers are turned positive first,
    // because integer division rounds toward 0.
    if (difference > 0) return (difference + step - 1) / step;
    if (difference < 0) return -((-difference + step - 1) / step);
    return 0;
}

static std::string bucketLabel(int k, int step) {
    if (k == 0) return "0";
    int m = k < 0 ? -k : k;
    // The reverse of bucketOf: bucket -2 with a step of 5 is labelled "-10..-6". The far end stops
    // at MaxNormalDifference, as larger differences have a bucket of their own.
    int nearEnd = (m - 1) * step + 1, farEnd = std::min(m * step, MaxNormalDifference);
    const char* sign = k < 0 ? "-" : "";
    if (nearEnd == farEnd) return format("%s%d", sign, farEnd);
    return k < 0 ? format("-%d..-%d", farEnd, nearEnd) : format("%d..%d", nearEnd, farEnd);
}

// The buckets from the lowest to the highest one used, in steps of 1, 2, 5 or 10 (the
// smallest that needs at most ten a side), and the counts beyond a normal deal's range.
static std::vector<Bucket> histogramBuckets(const Differences& d) {
    int largest = 0, step = 1;
    for (int i = 0; i <= 2 * MaxNormalDifference; i++)
        if (d.exact[i] > 0) largest = std::max(largest, std::abs(i - MaxNormalDifference));
    // If the largest difference is 37, steps of 1 and 2 would need 37 and 19 buckets a side, while
    // 5 needs 8 and is taken.
    for (int s : {1, 2, 5, 10}) {
        step = s;
        if ((largest + s - 1) / s <= 10) break;
    }
    // Room for buckets -10 to 10, stored from index 0 by adding 10. The largest step of 10 reaches
    // a difference of 100, so a MaxNormalDifference beyond that would need a larger step as well.
    long long counts[21] = {};
    // They start crossed, so if no difference is within the range, the loop below adds no bucket.
    int low = 10, high = -10;
    for (int i = 0; i <= 2 * MaxNormalDifference; i++) {
        if (d.exact[i] == 0) continue;
        int k = bucketOf(i - MaxNormalDifference, step);
        counts[k + 10] += d.exact[i];
        low = std::min(low, k);
        high = std::max(high, k);
    }
    std::vector<Bucket> buckets;
    if (d.below > 0) buckets.push_back({format("below -%d", MaxNormalDifference), d.below});
    // Empty buckets between the lowest and the highest are kept, so gaps show in the picture.
    for (int k = low; k <= high; k++) buckets.push_back({bucketLabel(k, step), counts[k + 10]});
    if (d.above > 0) buckets.push_back({format("above %d", MaxNormalDifference), d.above});
    return buckets;
}

void printHistogram(const PairSummary& pair, std::FILE* out) {
    std::vector<Bucket> buckets = histogramBuckets(pair.differences);
    long long most = 0;
    int labelWidth = 0, countWidth = 0;
    for (const Bucket& b : buckets) {
        most = std::max(most, b.count);
        labelWidth = std::max(labelWidth, (int)b.label.size());
        countWidth = std::max(countWidth, (int)format("%lld", b.count).size());
    }
    std::fprintf(out, "\nPoint difference, %s minus %s, %s (60 marks for the largest bucket):\n",
                 pair.first.c_str(), pair.second.c_str(), counted(pair.games, "game").c_str());
    for (const Bucket& b : buckets) {
        // A bucket with any games gets at least one mark: beside a largest of 200, a count of 1
        // would round from 0.3 to none. An empty one gets no mark and skips the division.
        long long bar =
            b.count == 0 ? 0 : std::max(1LL, std::llround(60.0 * (double)b.count / (double)most));
        std::string line = format("%*s  %*lld", labelWidth, b.label.c_str(), countWidth, b.count);
        if (bar > 0) line += "  " + std::string((size_t)bar, '#');
        std::fprintf(out, "%s\n", line.c_str());
    }
}

// ---------------------------------------------------------------- the program

static const char* const usage = "usage: tarnstat [-v] [--verify] [LOG ...]\n";

// Reads the command line; returns -1 to go on, else the exit status (after help or an error).
static int readArguments(int argc, char** argv, StatOptions& options,
                         std::vector<std::string>& logs) {
    bool optionsEnd = false;
    for (int i = 1; i < argc; i++) {
        std::string word = argv[i];
        // A lone "-" is too short for an option and is taken as the name of a log, as is
        // everything after "--".
        if (optionsEnd || word.size() < 2 || word[0] != '-') {
            logs.push_back(word);
        } else if (word == "--") {
            optionsEnd = true;
        } else if (word == "-v") {
            options.verbose = true;
        } else if (word == "--verify") {
            options.verify = true;
        } else if (word == "-h" || word == "--help") {
            std::fputs(usage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "tarnstat: unknown option %s\n%s", word.c_str(), usage);
            return 2;
        }
    }
    // Without names, the log in the current directory is read.
    if (logs.empty()) logs.push_back("tarn.log");
    return -1;
}

// Opens a log to be read twice; null, with a message, when it cannot be read.
static std::FILE* openLogFile(const std::string& name) {
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "tarnstat: cannot read %s: %s\n", name.c_str(), std::strerror(errno));
        return nullptr;
    }
    struct stat info;
    // The log is read twice and from arbitrary positions, which a pipe or a terminal does not
    // allow.
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "tarnstat: cannot read %s: not a regular file\n", name.c_str());
        std::fclose(file);
        return nullptr;
    }
    // Has to be set before the first read from the file.
    std::setvbuf(file, nullptr, _IONBF, 0);  // the reader buffers itself
    return file;
}

int tarnstatMain(int argc, char** argv) {
    StatOptions options;
    std::vector<std::string> logs;
    int status = readArguments(argc, argv, options, logs);
    if (status >= 0) return status;
    // Shared by the logs, so runs of the same two players in different files end up in one pair.
    StatTotals totals;
    for (size_t i = 0; i < logs.size(); i++) {
        if (i > 0) std::fputs("\n", stdout);
        std::FILE* file = openLogFile(logs[i]);
        if (file == nullptr) {
            // A log that cannot be opened sets the exit status, and the remaining ones are still
            // reported.
            totals.status = 2;
            continue;
        }
        reportLog(file, logs[i].c_str(), options, totals, stdout, stderr);
        std::fclose(file);
    }
    // Only complete once the last log has been read, so the pairs come after the tables.
    printPairs(totals.pairs, stdout);
    if (options.verify) {
        int runs = totals.exact + totals.differing + totals.unchecked;
        std::printf("\nReplay: %d of %s %s exactly, %d %s, %d not checked\n", totals.exact,
                    counted(runs, "run").c_str(), runs == 1 ? "replays" : "replay",
                    totals.differing, totals.differing == 1 ? "differs" : "differ",
                    totals.unchecked);
    }
    // Buffered output may fail as late as this flush. Such a failure gives status 2, whatever the
    // logs gave.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("tarnstat: cannot write the report\n", stderr);
        return 2;
    }
    return totals.status;
}
