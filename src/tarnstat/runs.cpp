#include "runs.h"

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

static bool damaged(LogScanner& s, const char* why, ScanEvent& event) {
    s.damage = why;
    s.damageLine = s.raw.number;
    event = ScanEvent::Damage;
    return true;
}

static void beginRun(LogScanner& s) {
    s.run = RunInfo();
    s.run.number = ++s.runCount;
    s.run.startOffset = s.raw.offset;
    s.run.startLine = s.raw.number;
    s.run.startTime.assign(s.line.value, s.line.valueLength);
    s.run.nameA = s.run.nameB = "?";
    s.run.hasStartSeed = s.hasSeed;
    s.run.startSeed = s.lastSeed;
    s.inRun = true;
    s.hash = GameHash();
    clearGames(s.seen);
    s.distinctGames.clear();
    s.gameHashes.clear();
}

// Hashes a finished game and keeps it when it is the run's first of its kind.
static void countGame(LogScanner& s, int a, int b) {
    DistinctGame game;
    s.hash.finish(a, b, game.hashA, game.hashB);
    game.difference = (long long)a - b;
    if (insertGame(s.seen, game.hashA)) s.distinctGames.push_back(game);
    if (s.gameHashes.size() < MaxLoggedGames) s.gameHashes.push_back(game.hashA);
    s.run.distinct = (long long)s.distinctGames.size();
}

static bool takeMove(LogScanner& s, ScanEvent& event) {
    if (!s.inRun || s.run.ended) return damaged(s, "MOVES line outside a game", event);
    s.run.movesInGame++;
    s.moveA = s.line.first;
    s.moveB = s.line.second;
    if (s.countDistinct) s.hash.addMove(s.moveA, s.moveB);
    event = ScanEvent::Move;
    return true;
}

static bool takeFinalScore(LogScanner& s, ScanEvent& event) {
    RunInfo& run = s.run;
    if (!s.inRun || run.ended) return damaged(s, "FINAL_SCORE line outside a game", event);
    if (run.movesInGame == 0) return damaged(s, "FINAL_SCORE line without MOVES", event);
    int a = s.line.first, b = s.line.second;
    run.games++;
    if (run.cards == 0) run.cards = run.movesInGame;
    if (run.movesInGame != run.cards) run.unevenGames++;
    if (a > b) run.winsA++;
    if (b > a) run.winsB++;
    if (a == b) run.ties++;
    run.sumA += a;
    run.sumB += b;
    if (s.countDistinct) countGame(s, a, b);
    run.movesInGame = 0;
    s.scoreA = a;
    s.scoreB = b;
    event = ScanEvent::GameEnd;
    return true;
}

// START_CLOCK, STRATA, STRATB, END_TIME and END_CLOCK: only the run's own lines count.
static bool takeRunLine(LogScanner& s, ScanEvent& event) {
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
        s.run.ended = true;
    }
    return false;
}

// Takes up the current line; true when it makes an event.
static bool takeLine(LogScanner& s, ScanEvent& event) {
    switch (s.line.key) {
        case LogKey::None:
            return damaged(s, s.line.damage, event);
        case LogKey::StartTime:
            if (s.inRun) {  // hand out the run before this line starts the next one
                s.held = true;
                s.inRun = false;
                event = ScanEvent::RunEnd;
                return true;
            }
            beginRun(s);
            return false;
        case LogKey::Seed:  // a run's own is its first; a later one starts the next run
            s.hasSeed = true;
            s.lastSeed = s.line.first;
            if (s.inRun && !s.run.hasEndSeed) {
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
            s.line = parseLogFields(s.raw);
        }
        s.held = false;
        ScanEvent event;
        if (takeLine(s, event)) return event;
    }
}
