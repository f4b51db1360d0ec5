#include "tarnsolve/review.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "base/text.h"
#include "exact/dealsolver.h"
#include "game/engine.h"
#include "game/logruns.h"
#include "game/random.h"
#include "game/runreplay.h"
#include "players/registry.h"

namespace tarn {

namespace {

// One turn of a game: the position before it, from A's side, and both cards.
struct Turn {
    int cardsLeft;
    int handA[Suitsize], handB[Suitsize], deck[Suitsize];
    int cardA, cardB;
};

// The turns of a game dealt from a random state, with the cards logged for them: the deck is
// the one the engine deals from that state, a tie carries its stake onto the next one, and
// played cards leave the hands.
std::vector<Turn> turnsOf(int cards, std::uint32_t state, const std::vector<int>& a,
                          const std::vector<int>& b) {
    Turn t;
    t.cardsLeft = cards;
    const std::uint32_t saved = getRandomSeed();
    setRandomSeed(state);
    shuffleDeck(cards, t.deck);
    setRandomSeed(saved);
    for (int i = 0; i < cards; ++i) t.handA[i] = t.handB[i] = i + 1;
    std::vector<Turn> turns;
    for (size_t k = 0; k < a.size() && t.cardsLeft > 0; ++k) {
        t.cardA = a[k];
        t.cardB = b[k];
        turns.push_back(t);
        const int n = t.cardsLeft;
        if (t.cardA == t.cardB && n > 1) t.deck[n - 2] += t.deck[n - 1];
        std::remove(t.handA, t.handA + n, t.cardA);
        std::remove(t.handB, t.handB + n, t.cardB);
        --t.cardsLeft;
    }
    return turns;
}

std::string mixText(int n, const int* hand, const double* mix) {
    std::string s;
    for (int i = 0; i < n; ++i)
        if (mix[i] > 5e-7) s += format("%s%d:%.3f", s.empty() ? "" : " ", hand[i], mix[i]);
    return s;
}

double shown(double x) {
    return x > -5e-7 && x < 5e-7 ? 0 : x;
}

// Sets each turn of a played game against the exact solution of its deal and prints it.
void reviewGame(const LoggedRun& run, long long game, const std::vector<Turn>& turns,
                std::FILE* out) {
    const int n = turns[0].cardsLeft;
    DealPosition p;
    p.cards = n;
    for (int t = 0; t < n; ++t) p.stakes[t] = turns[0].deck[n - 1 - t];
    std::copy(turns[0].handA, turns[0].handA + n, p.first);
    std::copy(turns[0].handB, turns[0].handB + n, p.second);
    DealTable table;
    double value = 0;
    std::fprintf(out, "run %d, game %lld: %s (A) against %s (B), %d cards", run.number, game,
                 run.nameA.c_str(), run.nameB.c_str(), n);
    if (solveDeal(p, DealObjective::Points, &table, &value) != DealStatus::Solved) {
        std::fprintf(out, ": a deal that cannot be solved (a hand holds a card twice)\n\n");
        return;
    }
    std::fprintf(out, ", value %.6f for A\n", shown(value));
    std::fprintf(out, "turn  stake  card A  card B  A gave up  B gave up  mix A | mix B\n");
    double totalA = 0, totalB = 0;
    for (size_t t = 0; t < turns.size(); ++t) {
        const Turn& turn = turns[t];
        const int k = turn.cardsLeft, stake = turn.deck[k - 1];
        DealTurnSolution s;
        if (solveDealTurn(&table, k, turn.handA, turn.handB, stake - table.stakes[n - k], 0, &s) !=
            DealStatus::Solved)
            break;
        double lostA = 0, lostB = 0;
        for (int i = 0; i < k; ++i) {
            if (turn.handA[i] == turn.cardA) lostA = s.value - s.firstCardValue[i];
            if (turn.handB[i] == turn.cardB) lostB = -s.value - s.secondCardValue[i];
        }
        totalA += lostA;
        totalB += lostB;
        std::fprintf(out, "%4zu  %5d  %6d  %6d  %9.6f  %9.6f  %s | %s\n", t + 1, stake, turn.cardA,
                     turn.cardB, shown(lostA), shown(lostB),
                     mixText(k, turn.handA, s.firstMix).c_str(),
                     mixText(k, turn.handB, s.secondMix).c_str());
    }
    std::fprintf(out, "total                           %9.6f  %9.6f\n\n", shown(totalA),
                 shown(totalB));
}

// Follows the replay of a run and reviews each game once its final score matched the log.
class GameFollower : public GameObserver {
  public:
    GameFollower(const LoggedRun& run, long long onlyGame, std::FILE* out)
        : run(run), onlyGame(onlyGame), out(out) {}
    void gameStarts(std::uint32_t state) override {
        start = state;
        cardsA.clear();
        cardsB.clear();
    }
    void moveMade(int cardA, int cardB) override {
        cardsA.push_back(cardA);
        cardsB.push_back(cardB);
    }
    void gameEnds(int, int) override {
        ++game;
        if (onlyGame == 0 || game == onlyGame)
            reviewGame(run, game, turnsOf(run.cards, start, cardsA, cardsB), out);
    }

  private:
    const LoggedRun& run;
    long long onlyGame;
    std::FILE* out;
    long long game = 0;
    std::uint32_t start = 0;
    std::vector<int> cardsA, cardsB;
};

// Plays the run's finished games again from its start seed and reviews them. Returns false,
// with a message, when the run cannot be replayed or does not replay as logged.
bool reviewRun(std::FILE* file, const LoggedRun& run, long long onlyGame, RosterStrategies& players,
               std::FILE* out, std::FILE* err) {
    if (run.games == 0) return true;
    if (!run.hasStartSeed) {
        std::fprintf(err, "tarnsolve: run %d: no SEED line before it, so its deals are not known\n",
                     run.number);
        return false;
    }
    if (run.cards < 1 || run.cards > Suitsize) {
        std::fprintf(err, "tarnsolve: run %d: %d moves a game\n", run.number, run.cards);
        return false;
    }
    GameFollower follower(run, onlyGame, out);
    ObserverPair seatsAndFollower(&players.seats(), &follower);
    players.startReplay();
    const ReplayResult r = replayLoggedRun(file, -1, run, (std::uint32_t)run.startSeed, run.cards,
                                           players, &seatsAndFollower);
    const bool gamesMatched = r.outcome == ReplayOutcome::Differs && r.onlyTheEndDiffers;
    if ((r.outcome == ReplayOutcome::Differs && !gamesMatched) ||
        r.outcome == ReplayOutcome::Unchecked) {
        std::string why = r.outcome == ReplayOutcome::Unchecked && !players.why.empty()
                              ? "not checked: " + players.why
                              : r.text;
        std::fprintf(err, "tarnsolve: run %d: %s; the review stops there\n", run.number,
                     why.c_str());
        return false;
    }
    return true;
}

}  // namespace

int reviewLog(const std::string& path, long long onlyGame, RosterStrategies& players,
              std::FILE* out, std::FILE* err) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(err, "tarnsolve: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    auto scanner = std::make_unique<RunScanner>();
    startScanning(*scanner, file, 0, 1, -1);
    std::vector<LoggedRun> runs;
    ScanEvent e;
    while ((e = nextScanEvent(*scanner)) != ScanEvent::End && e != ScanEvent::ReadError)
        if (e == ScanEvent::RunEnd) runs.push_back(scanner->run);
    if (e == ScanEvent::ReadError) {
        std::fclose(file);
        std::fprintf(err, "tarnsolve: cannot read %s\n", path.c_str());
        return 1;
    }
    int status = 0;
    for (const LoggedRun& run : runs)
        if (!reviewRun(file, run, onlyGame, players, out, err)) status = 1;
    std::fclose(file);
    return status;
}

}  // namespace tarn
