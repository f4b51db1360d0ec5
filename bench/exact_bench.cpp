// Speed and memory of the exact solution of dealt games: one 13-card deal, the win objective
// by card count, every deck order of 8 cards on every processor, and best responses. The
// counters (states solved, the deal's value, the table's size) tell a speed change from a
// behaviour change.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include "exact/bestresponse.h"
#include "exact/dealsolver.h"
#include "game/engine.h"
#include "game/random.h"
#include "players/playermodel.h"
#include "players/registry.h"

namespace tarn {

namespace {

// The deal that the engine shuffles from a state: stakes in the order they come up.
DealPosition dealFrom(std::uint32_t state, int cards) {
    // Reseeding here makes the deal depend on state and cards alone, so callers that pass 12345
    // and 13 get the same deal however many draws came before.
    setRandomSeed(state);
    int deck[Suitsize];
    shuffleDeck(cards, deck);
    DealPosition p;
    p.cards = cards;
    for (int t = 0; t < cards; ++t) {
        // The shuffled deck is read from its end: with 13 cards, turn 0 takes deck[12] and turn 12
        // takes deck[0].
        p.stakes[t] = deck[cards - 1 - t];
        p.first[t] = p.second[t] = t + 1;
    }
    return p;
}

double tableMegabytes(const DealTable& table) {
    return dealTableBytes(table) / 1048576;
}

// Linux gives ru_maxrss in kilobytes. It is a high-water mark for the whole process, so a
// benchmark reports at least the peak of those run before it.
double peakResidentMegabytes() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

void solveOneDeal(benchmark::State& state, int cards, DealObjective objective) {
    const DealPosition p = dealFrom(12345, cards);
    auto table = std::make_unique<DealTable>();
    double value = 0;
    for (auto _ : state) {
        solveDeal(p, objective, table.get(), &value);
        benchmark::DoNotOptimize(value);
    }
    state.counters["states"] = double(dealStates(*table));
    state.counters["value"] = value;
    state.counters["tableMB"] = tableMegabytes(*table);
    state.counters["peakMB"] = peakResidentMegabytes();
}

// Every deck order of the cards, the hands 1..N each, split over every processor.
void everyDeckOrder(benchmark::State& state, int cards) {
    std::vector<std::vector<int>> decks;
    std::vector<int> deck(cards);
    std::iota(deck.begin(), deck.end(), 1);
    // The sorted start lets next_permutation reach every order before it returns false, and the do
    // loop keeps that first order too: 8 cards give 40320 decks.
    do decks.push_back(deck);
    while (std::next_permutation(deck.begin(), deck.end()));
    // hardware_concurrency may return 0; without the floor of 1 no worker would start and worst
    // would be empty when its maximum is read.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    double largest = 0;
    for (auto _ : state) {
        std::atomic<size_t> next{0};
        // One slot per worker, so the maxima need no lock.
        std::vector<double> worst(threads, 0);
        std::vector<std::thread> pool;
        // w is captured by value because the loop changes it while earlier workers are already
        // running.
        for (unsigned w = 0; w < threads; ++w)
            pool.emplace_back([&, w] {
                auto table = std::make_unique<DealTable>();
                // The atomic increment hands each deck to one worker, and a worker stops at the
                // first index past the end. With 4 threads and 40320 decks, next finishes at
                // 40324.
                for (size_t i; (i = next++) < decks.size();) {
                    DealPosition p;
                    p.cards = cards;
                    for (int t = 0; t < cards; ++t) {
                        p.stakes[t] = decks[i][t];
                        p.first[t] = p.second[t] = t + 1;
                    }
                    double value = 0;
                    solveDeal(p, DealObjective::Points, table.get(), &value);
                    worst[w] = std::max(worst[w], std::fabs(value));
                }
            });
        // Joining comes before worst is read, and before the locals the workers hold by reference
        // go away.
        for (std::thread& t : pool) t.join();
        largest = *std::max_element(worst.begin(), worst.end());
    }
    state.counters["decks"] = double(decks.size());
    state.counters["threads"] = threads;
    state.counters["largestValue"] = largest;  // every symmetric deal is worth 0
}

// The deals the engine shuffles from states 1 to 50, solved for the chance of winning on
// four threads (a share of a machine that others use too): a deal that fails to solve is
// counted, and the largest number of states a deal kept.
void everySeededDeal(benchmark::State& state, int cards) {
    constexpr int Seeds = 50;
    std::vector<DealPosition> deals;
    for (int seed = 1; seed <= Seeds; ++seed) deals.push_back(dealFrom(seed, cards));
    const unsigned threads = 4;
    long long failures = 0, largest = 0;
    for (auto _ : state) {
        std::atomic<size_t> next{0};
        std::atomic<long long> failed{0}, most{0};
        std::vector<std::thread> pool;
        for (unsigned w = 0; w < threads; ++w)
            pool.emplace_back([&] {
                for (size_t i; (i = next++) < deals.size();) {
                    auto table = std::make_unique<DealTable>();
                    double value = 0;
                    if (solveDeal(deals[i], DealObjective::Win, table.get(), &value) !=
                        DealStatus::Solved)
                        ++failed;
                    long long states = dealStates(*table), seen = most.load();
                    while (states > seen && !most.compare_exchange_weak(seen, states)) {
                    }
                }
            });
        for (std::thread& t : pool) t.join();
        failures = failed.load();
        largest = most.load();
    }
    state.counters["deals"] = Seeds;
    state.counters["failures"] = double(failures);
    state.counters["mostStates"] = double(largest);
}

void respond(benchmark::State& state, const char* name, int cards) {
    std::unique_ptr<Strategy> player;
    findLeagueStrategy(name, player);
    PlayerModel model = modelOf(player.get());
    const DealPosition p = dealFrom(12345, cards);
    double value = 0;
    for (auto _ : state) {
        bestResponse(p, *model.policy, &value, nullptr);
        benchmark::DoNotOptimize(value);
    }
    state.counters["value"] = value;
}

}  // namespace

}  // namespace tarn

int main(int argc, char** argv) {
    using namespace tarn;
    benchmark::RegisterBenchmark("solveDeal/points/13", solveOneDeal, 13, DealObjective::Points)
        ->Unit(benchmark::kMillisecond);
    for (int cards : {9, 10, 11, 12, 13})
        benchmark::RegisterBenchmark(("solveDeal/win/" + std::to_string(cards)).c_str(),
                                     solveOneDeal, cards, DealObjective::Win)
            ->Unit(benchmark::kMillisecond);
    for (int cards : {12, 13})
        benchmark::RegisterBenchmark(("everySeededDeal/win/" + std::to_string(cards)).c_str(),
                                     everySeededDeal, cards)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    benchmark::RegisterBenchmark("everyDeckOrder/8", everyDeckOrder, 8)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    for (auto [name, cards] :
         {std::pair<const char*, int>{"random", 13}, {"match", 13}, {"t000", 13}, {"exactwin", 10}})
        benchmark::RegisterBenchmark(
            ("bestResponse/" + std::string(name) + "/" + std::to_string(cards)).c_str(), respond,
            name, cards)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
