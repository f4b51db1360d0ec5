// The player protocol's cost per move: whole games of an example player (the C one, the
// Python one) against tarn's random player, every move of the example timed from the write
// of its turn to the read of its play, the host and the player kept on one processor (as a
// league's worker keeps them) or left to the scheduler. Reports the median move and the 90th
// percentile beside the mean Google Benchmark gives; the counters "cards" (the sum over the
// example's moves of its card times the cards left) and "moves" are the same in every run and
// tell a behaviour change from a speed change.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "game/engine.h"
#include "game/random.h"
#include "outside/outsideplayer.h"
#include "players/registry.h"

namespace tarn {

namespace {

// Times every chooseCard of an outside player.
class TimedMoves : public Strategy {
  public:
    explicit TimedMoves(OutsidePlayer& player) : Strategy("timed"), player(player) {}
    int chooseCard(int cardsLeft, const int* mine, const int* other, const int* deck) override {
        auto start = std::chrono::steady_clock::now();
        int card = player.chooseCard(cardsLeft, mine, other, deck);
        auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        cards += card * cardsLeft;
        return card;
    }
    void observeRound(int a, int b, int c, int d) override { player.observeRound(a, b, c, d); }
    bool gameOver(int a, int b) override { return player.gameOver(a, b); }

    OutsidePlayer& player;
    std::vector<double> micros;
    long long cards = 0;
};

// One iteration: a game of 13 cards of the example (player A) against random, from the same
// start state every time.
void movesOf(benchmark::State& state, const std::vector<std::string>& command, bool pinned) {
    cpu_set_t before;
    sched_getaffinity(0, sizeof before, &before);
    if (pinned) pinToProcessor(0);
    EngineDefinition d;
    d.name = "example";
    d.program = command[0];
    d.args.assign(command.begin() + 1, command.end());
    OutsidePlayer player(d, ErrorFile());
    StartFailure failure;
    if (!player.start(failure)) {
        state.SkipWithError(startFailureText(failure, d.time.hang).c_str());
        return;
    }
    std::unique_ptr<Strategy> random;
    findLeagueStrategy("random", random);
    TimedMoves timed(player);
    for (auto _ : state) {
        setRandomSeed(12345);
        player.beginGame(Seat::A, 12345);
        Game game;
        game.size = Suitsize;
        playGame(game, &timed, random.get(), nullptr);
    }
    player.stop();
    sched_setaffinity(0, sizeof before, &before);
    std::vector<double> sorted = timed.micros;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) return;
    state.counters["median_us"] = sorted[sorted.size() / 2];
    state.counters["p90_us"] = sorted[sorted.size() * 9 / 10];
    state.counters["moves"] = (double)sorted.size() / (double)state.iterations();
    state.counters["cards"] = (double)timed.cards / (double)state.iterations();
}

const std::vector<std::string> cPlayer = {CRANDOM_BINARY};
const std::vector<std::string> pythonPlayer = {"python3", EXAMPLES_DIR "/randomplayer.py"};

void cPinned(benchmark::State& s) {
    movesOf(s, cPlayer, true);
}
void cFree(benchmark::State& s) {
    movesOf(s, cPlayer, false);
}
void pythonPinned(benchmark::State& s) {
    movesOf(s, pythonPlayer, true);
}
void pythonFree(benchmark::State& s) {
    movesOf(s, pythonPlayer, false);
}

}  // namespace

BENCHMARK(cPinned)->Name("game/c/one-processor")->Unit(benchmark::kMicrosecond);
BENCHMARK(cFree)->Name("game/c/scheduled")->Unit(benchmark::kMicrosecond);
BENCHMARK(pythonPinned)->Name("game/python/one-processor")->Unit(benchmark::kMicrosecond);
BENCHMARK(pythonFree)->Name("game/python/scheduled")->Unit(benchmark::kMicrosecond);

}  // namespace tarn

BENCHMARK_MAIN();
