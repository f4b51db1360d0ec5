#include "tarnstat/runs.h"

#include <cstring>
#include <unordered_map>

#include "base/text.h"

namespace tarn {

void startScanning(LogScanner& scanner, std::FILE* file, long long offset, long firstLine,
                   long long limit) {
    startReading(scanner.reader, file, offset, firstLine, limit);
    scanner.held = false;
    scanner.inRun = false;
    scanner.run = RunInfo();
    scanner.runCount = 0;
    scanner.hasSeed = false;
    scanner.lastSeed = 0;
    scanner.leagueLog = false;
    scanner.leagueUnit = 0;
    scanner.leagueKey.clear();
}

bool readLeagueUnitLine(const char* text, size_t length, long long& unit, std::string& key) {
    const char* p = text;
    const char* end = text + length;
    const size_t head = 12;  // "LEAGUE_UNIT "
    if (length < head || std::memcmp(p, "LEAGUE_UNIT ", head) != 0) return false;
    p += head;
    if (p == end || digitValue(*p) >= 10) return false;  // digits only, no sign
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
    s.gameDifferences.clear();
}

// Hashes a finished game and keeps it when it is the run's first of its kind.
static void countGame(LogScanner& s, int a, int b) {
    DistinctGame game;
    s.hash.finish(a, b, game.hashA, game.hashB);
    game.difference = (long long)a - b;
    if (insertGame(s.seen, game.hashA)) s.distinctGames.push_back(game);
    if (s.gameHashes.size() < MaxLoggedGames) {
        s.gameHashes.push_back(game.hashA);
        s.gameDifferences.push_back((long long)a - b);
    }
    s.run.distinct = s.run.distinctMoves = (long long)s.distinctGames.size();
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

// A line of MaxLogLine characters or more: tarn's read-back takes its first MaxLogLine
// characters by the seed rule, so a SEED value that stands within them counts.
static void takeLongLine(LogScanner& s) {
    std::int32_t seed = 0;
    SeedLine kind = readSeedLine(s.raw.text, s.raw.length, seed);
    if (kind == SeedLine::NotSeed) return;
    s.line = LogFields();
    if (kind == SeedLine::Bad) {
        s.line.damage = "SEED value is not a number";
        return;
    }
    s.line.key = LogKey::Seed;
    s.line.first = seed;
}

// Takes up the current line; true when it makes an event.
static bool takeLine(LogScanner& s, ScanEvent& event) {
    switch (s.line.key) {
        case LogKey::None:
            if (s.raw.number == 1 && s.raw.offset == 0 &&
                readLeagueUnitLine(s.raw.text, s.raw.length, s.leagueUnit, s.leagueKey)) {
                s.leagueLog = true;
                return false;
            }
            return damaged(s, s.line.damage, event);
        case LogKey::StartTime:
            if (s.inRun) {  // hand out the run before this line starts the next one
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
                s.run.endOffset = s.reader.filePosition;
                return ScanEvent::RunEnd;
            }
            s.line = parseLogFields(s.raw);
            if (s.raw.tooLong) takeLongLine(s);
        }
        s.held = false;
        ScanEvent event;
        if (takeLine(s, event)) return event;
    }
}

RunGames runGames(LogScanner& s) {
    RunInfo& run = s.run;
    RunGames g;
    g.nameA = run.nameA;
    g.nameB = run.nameB;
    g.cards = run.cards;
    g.games = run.games;
    g.moves = s.distinctGames;
    bool known = run.repeats != Repeats::Unknown;  // computer players, each game fixed by its state
    long long states = run.repeats == Repeats::Yes ? run.repeatFrom - 1 : run.games;
    if (known && run.games == 1 && run.hasStartSeed && !s.gameDifferences.empty()) {
        g.counted.push_back({startStateKey((std::uint32_t)run.startSeed), s.gameDifferences[0]});
    } else if (known && states <= (long long)s.gameHashes.size()) {
        // Games 1 .. states started from as many different states; equal ones among them
        // are told apart by which of them they are.
        std::unordered_map<std::uint64_t, long long> met;
        bool allDifferent = run.distinctMoves == run.games;
        for (long long i = 0; i < states; i++) {
            std::uint64_t hash = s.gameHashes[(size_t)i];
            long long n = allDifferent ? 0 : met[hash]++;
            g.counted.push_back({occurrenceKey(hash, n), s.gameDifferences[(size_t)i]});
        }
    } else {
        for (const DistinctGame& d : s.distinctGames) g.counted.push_back({d.hashA, d.difference});
    }
    run.distinct = (long long)g.counted.size();
    return g;
}

}  // namespace tarn
