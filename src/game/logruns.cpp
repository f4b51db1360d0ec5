/*
 * Turns the lines of a log into events: a move, a finished game, a finished run, damage, a read
 * error or the end. nextScanEvent reads and parses a line, takeLine sends it to the handler for
 * its key, and lines that make no event only change the scanner's state before the next is read.
 * That state is the open run with its totals, the forfeit waiting for its FINAL_SCORE line, the
 * last seed and the running hash. startScanning must come first.
 */
#include "game/logruns.h"

#include <cstring>

#include "base/base.h"
#include "base/text.h"

namespace tarn {

// hashGames and moveEvents are not touched here, so they stay as the caller set them.
void startScanning(RunScanner& scanner, std::FILE* file, long long offset, long firstLine,
                   long long limit) {
    startReading(scanner.reader, file, offset, firstLine, limit);
    scanner.held = false;
    scanner.inRun = false;
    scanner.run = LoggedRun();
    scanner.runCount = 0;
    scanner.hasSeed = false;
    scanner.lastSeed = 0;
    scanner.leagueLog = false;
    scanner.leagueUnit = 0;
    scanner.leagueKey.clear();
    scanner.pendingSide = -1;
    scanner.hash = GameHash();
}

// Takes a line such as "LEAGUE_UNIT 7 0123456789abcdef": a decimal number, one blank and exactly
// 16 lower-case hex digits up to the end. unit and key are set only when the whole line fits.
bool readLeagueUnitLine(const char* text, size_t length, long long& unit, std::string& key) {
    const char* p = text;
    const char* end = text + length;
    const size_t head = 12;  // "LEAGUE_UNIT "
    if (length < head || std::memcmp(p, "LEAGUE_UNIT ", head) != 0) return false;
    p += head;
    if (p == end || digitValue(*p) >= 10) return false;  // digits only, no sign
    // The upper bound is 18 nines, which a long long holds; a larger number makes the line no unit
    // line.
    NumberRead number = scanNumber(p, end, 0, 999999999999999999LL);
    if (!number.fits || p == end || *p != ' ') return false;
    p++;
    if (end - p != 16) return false;
    for (const char* q = p; q < end; q++)
        if (!((*q >= '0' && *q <= '9') || (*q >= 'a' && *q <= 'f'))) return false;
    unit = number.value;
    key.assign(p, 16);
    return true;
}

// Returns true so that a handler can report damage and leave in one statement. The scan can go on
// with the next line afterwards.
static bool damaged(RunScanner& s, const char* why, ScanEvent& event) {
    s.damage = why;
    s.damageLine = s.raw.number;
    event = ScanEvent::Damage;
    return true;
}

static void beginRun(RunScanner& s) {
    s.run = LoggedRun();
    s.run.number = ++s.runCount;
    s.run.startOffset = s.raw.offset;
    s.run.startLine = s.raw.number;
    s.run.startTime.assign(s.line.value, s.line.valueLength);
    s.run.nameA = s.run.nameB = "?";
    // The seed a run starts from is the last one read before its START_TIME line, usually the one
    // that closed the run before it.
    s.run.hasStartSeed = s.hasSeed;
    s.run.startSeed = s.lastSeed;
    s.inRun = true;
    s.pendingSide = -1;
    s.hash = GameHash();
}

static bool takeMove(RunScanner& s, ScanEvent& event) {
    if (!s.inRun || s.run.ended) return damaged(s, "MOVES line outside a game", event);
    if (s.pendingSide >= 0) return damaged(s, "MOVES line after the game's FORFEIT line", event);
    s.run.movesInGame++;
    s.moveA = s.line.first;
    s.moveB = s.line.second;
    if (s.hashGames) s.hash.addMove(s.moveA, s.moveB);
    event = ScanEvent::Move;
    // The move is counted and hashed either way; without moveEvents the scan just goes on to the
    // next line.
    return s.moveEvents;
}

static bool takeForfeit(RunScanner& s, ScanEvent& event) {
    if (!s.inRun || s.run.ended) return damaged(s, "FORFEIT line outside a game", event);
    if (s.pendingSide >= 0) return damaged(s, "a second FORFEIT line in a game", event);
    // The forfeit makes no event of its own: it waits here for the FINAL_SCORE line, which checks
    // it and ends the game.
    s.pendingSide = s.line.first;
    s.pendingKind = (Forfeit)s.line.second;
    return false;
}

// The card count of a forfeited game's final score (the side that forfeited 0, the other
// every stake), 0 when it is no such score of a game that had turns left.
static int forfeitCards(const RunScanner& s, int a, int b) {
    // If B forfeits and the score is 10 to 0, lost is 0 and won is 10, so cards is 4 (1 + 2 + 3 +
    // 4). This holds only with fewer than 4 moves logged, since after the fourth no turn was left
    // to forfeit.
    int lost = s.pendingSide == 0 ? a : b, won = s.pendingSide == 0 ? b : a;
    for (int cards = 1; cards <= Suitsize && lost == 0; cards++)
        if (won == forfeitedStakes(cards) && s.run.movesInGame < cards) return cards;
    return 0;
}

static bool takeFinalScore(RunScanner& s, ScanEvent& event) {
    LoggedRun& run = s.run;
    if (!s.inRun || run.ended) return damaged(s, "FINAL_SCORE line outside a game", event);
    int a = s.line.first, b = s.line.second;
    int forfeited = s.pendingSide >= 0 ? forfeitCards(s, a, b) : 0;
    if (s.pendingSide >= 0 && forfeited == 0) {
        s.pendingSide = -1;
        return damaged(s, "FINAL_SCORE of a forfeit is not 0 against every stake", event);
    }
    // A forfeit on the first turn leaves a game with no moves, so only a game played out needs
    // them.
    if (run.movesInGame == 0 && forfeited == 0)
        return damaged(s, "FINAL_SCORE line without MOVES", event);
    // A forfeited game stops early, so its card count comes from the score: 10 to 0 after two
    // moves counts as 4 cards, not 2.
    int cards = forfeited > 0 ? forfeited : run.movesInGame;
    run.games++;
    // The first finished game sets the run's card count; later games that differ from it are
    // counted as uneven.
    if (run.cards == 0) run.cards = cards;
    if (cards != run.cards) run.unevenGames++;
    if (forfeited > 0) run.forfeits++;
    if (a > b) run.winsA++;
    if (b > a) run.winsB++;
    if (a == b) run.ties++;
    run.sumA += a;
    run.sumB += b;
    run.movesInGame = 0;
    s.scoreA = a;
    s.scoreB = b;
    if (s.hashGames) s.hash.finish(a, b, s.hashA, s.hashB);
    // Copied before the reset below, so the event carries the side that forfeited, or -1 for a
    // game played out.
    s.forfeitSide = s.pendingSide;
    s.forfeitKind = forfeited > 0 ? s.pendingKind : Forfeit::None;
    s.pendingSide = -1;
    event = ScanEvent::GameEnd;
    return true;
}

// START_CLOCK, STRATA, STRATB, END_TIME and END_CLOCK: only the run's own lines count.
static bool takeRunLine(RunScanner& s, ScanEvent& event) {
    LogKey key = s.line.key;
    if (!s.inRun || (s.run.ended && key != LogKey::EndClock))
        return damaged(s, (std::string(logKeyText(key)) + " line outside a run").c_str(), event);
    if (key == LogKey::StratA) {
        s.run.nameA.assign(s.line.value, s.line.valueLength);
        s.run.hasNameA = true;
    } else if (key == LogKey::StratB) {
        s.run.nameB.assign(s.line.value, s.line.valueLength);
        s.run.hasNameB = true;
    } else if (key == LogKey::EndTime) {
        // The run stays open after END_TIME, so that the END_CLOCK and SEED lines that follow
        // still belong to it. The next START_TIME line or the end of the log closes it.
        s.run.ended = true;
    }
    return false;
}

// A line of MaxLogLine characters or more: tarn's read-back takes its first MaxLogLine
// characters by the seed rule, so a SEED value that stands within them counts.
static void takeLongLine(RunScanner& s) {
    std::int32_t seed = 0;
    SeedLine kind = readSeedLine(s.raw.text, s.raw.length, seed);
    if (kind == SeedLine::NotSeed) return;
    s.line = LogFields();
    // The key stays None, so takeLine reports this damage in place of the one for an overlong
    // line.
    if (kind == SeedLine::Bad) {
        s.line.damage = "SEED value is not a number";
        return;
    }
    s.line.key = LogKey::Seed;
    s.line.first = seed;
}

// Takes up the current line; true when it makes an event.
static bool takeLine(RunScanner& s, ScanEvent& event) {
    switch (s.line.key) {
        case LogKey::None:
            // A league's unit line has no LogKey and arrives as None. It is accepted only as the
            // very first line of the file; anywhere else it is damage.
            if (s.raw.number == 1 && s.raw.offset == 0 &&
                readLeagueUnitLine(s.raw.text, s.raw.length, s.leagueUnit, s.leagueKey)) {
                s.leagueLog = true;
                return false;
            }
            return damaged(s, s.line.damage, event);
        case LogKey::StartTime:
            if (s.inRun) {  // hand out the run before this line starts the next one
                // The line is kept for the next call, which skips reading, finds no run open and
                // begins the new one from it. Nothing is read in between, so the views in raw and
                // line still hold.
                s.held = true;
                s.run.endOffset = s.raw.offset;
                s.inRun = false;
                event = ScanEvent::RunEnd;
                return true;
            }
            beginRun(s);
            return false;
        case LogKey::Seed:  // a run's own is its first; a later one starts the next run
            s.hasSeed = true;
            s.lastSeed = s.line.first;
            // With seeds 5 and 9 inside one run, its end seed is 5 while lastSeed becomes 9, the
            // start seed of the next run.
            if (s.inRun && !s.run.hasEndSeed) {
                s.run.hasEndSeed = true;
                s.run.endSeed = s.line.first;
            }
            return false;
        case LogKey::Moves:
            return takeMove(s, event);
        case LogKey::FinalScore:
            return takeFinalScore(s, event);
        case LogKey::Forfeit:
            return takeForfeit(s, event);
        default:
            return takeRunLine(s, event);
    }
}

ScanEvent nextScanEvent(RunScanner& s) {
    for (;;) {
        if (!s.held) {
            int got = readRawLine(s.reader, s.raw);
            if (got < 0) return ScanEvent::ReadError;
            if (got == 0) {
                if (!s.inRun) return ScanEvent::End;
                // Closing the run first makes the last run come out once; the call after it finds
                // none open and gives End.
                s.inRun = false;
                s.run.endOffset = s.reader.filePosition;
                return ScanEvent::RunEnd;
            }
            s.line = parseLogFields(s.raw);
            // Comes after the parse because it replaces the parsed result when the kept characters
            // form a SEED line.
            if (s.raw.tooLong) takeLongLine(s);
        }
        s.held = false;
        ScanEvent event;
        if (takeLine(s, event)) return event;
    }
}

}  // namespace tarn
