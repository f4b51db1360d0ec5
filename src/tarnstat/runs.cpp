#include "tarnstat/runs.h"

#include <unordered_map>

namespace tarn {

void startScanning(LogScanner& scanner, std::FILE* file, long long offset, long firstLine,
                   long long limit) {
    startScanning(scanner.log, file, offset, firstLine, limit);
    scanner.log.moveEvents = false;  // no reader of tarnstat's looks at a move on its own
    scanner.run = RunInfo();
    scanner.runHandedOut = true;
}

// Keeps a finished game, hashed by the log's scanner, when it is the run's first of its kind.
static void countGame(LogScanner& s, int a, int b) {
    DistinctGame game;
    game.hashA = s.log.hashA;
    game.hashB = s.log.hashB;
    game.difference = (long long)a - b;
    if (insertGame(s.seen, game.hashA)) s.distinctGames.push_back(game);
    if (s.gameHashes.size() < MaxLoggedGames) {
        s.gameHashes.push_back(game.hashA);
        s.gameDifferences.push_back((long long)a - b);
    }
}

ScanEvent nextScanEvent(LogScanner& s) {
    if (s.runHandedOut) {
        s.runHandedOut = false;
        clearGames(s.seen);
        s.distinctGames.clear();
        s.gameHashes.clear();
        s.gameDifferences.clear();
    }
    s.log.hashGames = s.countDistinct;
    ScanEvent e = nextScanEvent(s.log);
    if (e == ScanEvent::GameEnd && s.countDistinct) countGame(s, s.log.scoreA, s.log.scoreB);
    if (e == ScanEvent::RunEnd) {
        static_cast<LoggedRun&>(s.run) = s.log.run;
        s.run.distinct = s.run.distinctMoves = (long long)s.distinctGames.size();
        s.run.computerPlayers = false;
        s.run.repeats = Repeats::Unknown;
        s.run.repeatFrom = s.run.period = 0;
        s.runHandedOut = true;
    }
    return e;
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
    // With repeatFrom 101, games 1 to 100 count and the cycle's later rounds do not.
    long long states = run.repeats == Repeats::Yes ? run.repeatFrom - 1 : run.games;
    if (known && run.games == 1 && run.hasStartSeed && !s.gameDifferences.empty()) {
        // The cast keeps the seed's 32 bits without extending its sign: -1 becomes 4294967295.
        // Equal seeds give equal keys, so the same game logged in two runs counts once in its
        // pair.
        g.counted.push_back({startStateKey((std::uint32_t)run.startSeed), s.gameDifferences[0]});
    } else if (known && states <= (long long)s.gameHashes.size()) {
        // Games 1 .. states started from as many different states; equal ones among them
        // are told apart by which of them they are.
        std::unordered_map<std::uint64_t, long long> met;
        // When no move sequence occurs twice, every occurrence number is 0 and the map is not
        // needed.
        bool allDifferent = run.distinctMoves == run.games;
        for (long long i = 0; i < states; i++) {
            std::uint64_t hash = s.gameHashes[(size_t)i];
            // Three equal hashes in a row get n = 0, 1 and 2, and so three different keys.
            long long n = allDifferent ? 0 : met[hash]++;
            g.counted.push_back({occurrenceKey(hash, n), s.gameDifferences[(size_t)i]});
        }
    } else {
        for (const DistinctGame& d : s.distinctGames) g.counted.push_back({d.hashA, d.difference});
    }
    // Replaces the provisional count from countGame; distinctMoves keeps the number of move
    // sequences.
    run.distinct = (long long)g.counted.size();
    return g;
}

}  // namespace tarn
