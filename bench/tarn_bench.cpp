// Speed of the payoff-matrix players: the solve, the matrix builds, a turn of every variant
// and whole games. Each benchmark restores one random state before every iteration, so
// every iteration does the same work; the counters beside the rates (cards, draws, points)
// tell a speed change from a behaviour change.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/engine.h"
#include "game/forwarding.h"
#include "game/random.h"
#include "game/strategy.h"
#include "players/matrixgame.h"
#include "players/payoff.h"
#include "players/thinkplayer.h"

namespace tarn {

namespace {

// The seed of the pre-seeded log that the whole-process figure starts from.
constexpr std::uint32_t logSeed = 12345;
constexpr int gamesPerIteration = 10;
constexpr int openingCount = 64;  // the openings of this many games form one sample
const int recordedSizes[] = {13, 8, 3};

// A position as the first player saw it, with the random state at its turn.
struct Position {
    std::vector<int> mine, other, deck;
    std::uint32_t seed;
};
std::map<int, Position> firstGame;

std::unique_ptr<ThinkStrategy> makeThink(const char* name) {
    return std::unique_ptr<ThinkStrategy>(
        static_cast<ThinkStrategy*>(thinkFactory.create(name).release()));
}

// Plays as t000 and keeps the positions of its turns: the last game's by card count, and
// the first turn of every game.
class RecordingStrategy : public ForwardingStrategy {
  public:
    RecordingStrategy() : ForwardingStrategy(thinkFactory.create("t000")) {}
    int chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                   const int* deck) override {
        Position p{std::vector<int>(myHand, myHand + cardsLeft),
                   std::vector<int>(otherHand, otherHand + cardsLeft),
                   std::vector<int>(deck, deck + cardsLeft), getRandomSeed()};
        if (cardsLeft == Suitsize) openings.push_back(p);
        byCards[cardsLeft] = p;
        return ForwardingStrategy::chooseCard(cardsLeft, myHand, otherHand, deck);
    }
    std::map<int, Position> byCards;
    std::vector<Position> openings;
};

// The first player's turns in a t000 against t000 run from the pre-seeded log.
const RecordingStrategy& recordedRun() {
    static const RecordingStrategy* run = [] {
        auto* a = new RecordingStrategy;
        auto b = makeThink("t000");
        setRandomSeed(logSeed);
        Game game;
        for (int g = 0; g < openingCount; g++) {
            playGame(game, a, b.get(), nullptr);
            if (g == 0) firstGame = a->byCards;
        }
        return a;
    }();
    return *run;
}

// A position of the run's first game, by the number of cards left.
const Position& realPosition(int size) {
    recordedRun();
    return firstGame.at(size);
}

// The number of draws that lead the random source from state `from` to state `to`.
double drawsBetween(std::uint32_t from, std::uint32_t to) {
    long count = 0;
    for (std::uint32_t s = from; s != to && count < 134456; count++)
        s = (s * 8121u + 28411u) % 134456u;
    return (double)count;
}

// A matrix in the solver's form: separate rows reached through row pointers.
struct Matrix {
    explicit Matrix(int n) : cells((size_t)n, std::vector<double>((size_t)n)) {
        for (auto& row : cells) rows.push_back(row.data());
    }
    double sum() const {
        double total = 0;
        for (const auto& row : cells)
            for (double x : row) total += x;
        return total;
    }
    std::vector<std::vector<double>> cells;
    std::vector<double*> rows;
};

// The matrix a variant solves in the position (built by the fast build).
Matrix variantMatrix(const Position& p, const ThinkStrategy& s) {
    Matrix m((int)p.mine.size());
    buildPayoffMatrix((int)p.mine.size(), p.mine.data(), p.other.data(), p.deck.data(), s.variant,
                      m.rows.data());
    return m;
}

}  // namespace

// The fast solver and the reference it is checked against; both give the same results.
using Solver = double (*)(int, int, const double* const*, double*, double*);

// `solve` on the 13 x 13 matrix that `name` builds at the opening, from the random state of
// that turn. Counters: the value and the number of tie-break draws.
static void solveOpening(benchmark::State& state, const char* name, Solver solve) {
    const Position& p = realPosition(13);
    Matrix m = variantMatrix(p, *makeThink(name));
    std::vector<double> row(13), col(13);
    double value = 0;
    for (auto _ : state) {
        setRandomSeed(p.seed);
        value = solve(13, 13, m.rows.data(), row.data(), col.data());
        benchmark::DoNotOptimize(value);
    }
    state.counters["value"] = value;
    state.counters["draws"] = drawsBetween(p.seed, getRandomSeed());
}

// `solve` on the opening matrices of the run's first 64 games, each from the random state of
// its turn: one iteration solves all 64. Counters: value and draws, summed over the 64
// solves.
static void solveOpenings(benchmark::State& state, const char* name, Solver solve) {
    const std::vector<Position>& openings = recordedRun().openings;
    std::vector<Matrix> matrices;
    for (const Position& p : openings) matrices.push_back(variantMatrix(p, *makeThink(name)));
    std::vector<double> row(13), col(13);
    for (auto _ : state)
        for (size_t k = 0; k < openings.size(); k++) {
            setRandomSeed(openings[k].seed);
            solve(13, 13, matrices[k].rows.data(), row.data(), col.data());
        }
    double values = 0, draws = 0;  // one more pass, untimed, for the counters
    for (size_t k = 0; k < openings.size(); k++) {
        setRandomSeed(openings[k].seed);
        values += solve(13, 13, matrices[k].rows.data(), row.data(), col.data());
        draws += drawsBetween(openings[k].seed, getRandomSeed());
    }
    state.counters["value"] = values;
    state.counters["draws"] = draws;
}

namespace {
// Plays as one of t000, t001 and t010 and keeps every position of more than one card that
// it solves, with the random state at its turn (that of its solve: the build draws nothing).
class EveryTurnStrategy : public ForwardingStrategy {
  public:
    EveryTurnStrategy(const char* name, std::vector<Position>* turns)
        : ForwardingStrategy(thinkFactory.create(name)), turns(turns) {}
    int chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                   const int* deck) override {
        if (cardsLeft > 1)
            turns->push_back({std::vector<int>(myHand, myHand + cardsLeft),
                              std::vector<int>(otherHand, otherHand + cardsLeft),
                              std::vector<int>(deck, deck + cardsLeft), getRandomSeed()});
        return ForwardingStrategy::chooseCard(cardsLeft, myHand, otherHand, deck);
    }

  private:
    std::vector<Position>* turns;
};

// The fixture of recorded real games: every matrix that `name` solves, both seats, in the
// first 20 games of `tarn name name` from the pre-seeded log, with each solve's random state.
const std::vector<Position>& recordedTurns(const char* name) {
    static std::map<std::string, std::vector<Position>> byName;
    std::vector<Position>& turns = byName[name];
    if (turns.empty()) {
        EveryTurnStrategy a(name, &turns), b(name, &turns);
        setRandomSeed(logSeed);
        Game game;
        for (int g = 0; g < 20; g++) playGame(game, &a, &b, nullptr);
    }
    return turns;
}
}  // namespace

// `solve` on every matrix of the recorded games of `name` (13 x 13 down to 2 x 2), each from
// the random state of its turn: one iteration solves them all. Counters: the solves, and
// value and draws summed over them.
static void solveRecordedGames(benchmark::State& state, const char* name, Solver solve) {
    const std::vector<Position>& turns = recordedTurns(name);
    std::vector<Matrix> matrices;
    for (const Position& p : turns) matrices.push_back(variantMatrix(p, *makeThink(name)));
    std::vector<double> row(13), col(13);
    auto solveAll = [&](double* values, double* draws) {
        for (size_t k = 0; k < turns.size(); k++) {
            setRandomSeed(turns[k].seed);
            int n = (int)turns[k].mine.size();
            double value = solve(n, n, matrices[k].rows.data(), row.data(), col.data());
            if (values != nullptr) *values += value;
            if (draws != nullptr) *draws += drawsBetween(turns[k].seed, getRandomSeed());
        }
    };
    for (auto _ : state) solveAll(nullptr, nullptr);
    double values = 0, draws = 0;  // one more pass, untimed, for the counters
    solveAll(&values, &draws);
    state.counters["solves"] = (double)turns.size();
    state.counters["value"] = values;
    state.counters["draws"] = draws;
}

// One build of the matrix of `name` in the recorded position of `size` cards (at 13 the
// hands are equal, at 8 they differ); reference or fast. Counters: the cells filled and
// the sum of all entries.
static void buildInPosition(benchmark::State& state, const char* name, int size, bool fast) {
    const Position& p = realPosition(size);
    auto s = makeThink(name);
    Matrix m(size);
    auto build = fast ? buildPayoffMatrix : buildPayoffMatrixReference;
    for (auto _ : state) {
        build(size, p.mine.data(), p.other.data(), p.deck.data(), s->variant, m.rows.data());
        benchmark::ClobberMemory();
    }
    state.counters["cells"] = size * size;
    state.counters["sum"] = m.sum();
}

// The fast build of every matrix of the recorded games of `name`: one iteration builds them
// all. Counters: the builds and the sum of all their entries.
static void buildRecordedGames(benchmark::State& state, const char* name) {
    const std::vector<Position>& turns = recordedTurns(name);
    auto s = makeThink(name);
    Matrix m(13);
    double sum = 0;
    for (auto _ : state)
        for (const Position& p : turns) {
            buildPayoffMatrix((int)p.mine.size(), p.mine.data(), p.other.data(), p.deck.data(),
                              s->variant, m.rows.data());
            benchmark::ClobberMemory();
        }
    for (const Position& p : turns) {
        Matrix built((int)p.mine.size());
        buildPayoffMatrix((int)p.mine.size(), p.mine.data(), p.other.data(), p.deck.data(),
                          s->variant, built.rows.data());
        sum += built.sum();
    }
    state.counters["builds"] = (double)turns.size();
    state.counters["sum"] = sum;
}

// One chooseCard of `name` in the recorded position of `size` cards, from that turn's random
// state. Counters: the card chosen and the draws made (the solve's ties and the card's).
static void chooseInPosition(benchmark::State& state, const char* name, int size) {
    const Position& p = realPosition(size);
    auto s = makeThink(name);
    int card = 0;
    for (auto _ : state) {
        setRandomSeed(p.seed);
        card = s->chooseCard(size, p.mine.data(), p.other.data(), p.deck.data());
        benchmark::DoNotOptimize(card);
    }
    state.counters["card"] = card;
    state.counters["draws"] = drawsBetween(p.seed, getRandomSeed());
}

// chooseCard of `name` in each of the 64 openings, each from the random state of its
// turn: one iteration plays all 64. Counters: card and draws, summed over the 64 turns.
static void chooseInOpenings(benchmark::State& state, const char* name) {
    const std::vector<Position>& openings = recordedRun().openings;
    auto s = makeThink(name);
    for (auto _ : state)
        for (const Position& p : openings) {
            setRandomSeed(p.seed);
            benchmark::DoNotOptimize(
                s->chooseCard(13, p.mine.data(), p.other.data(), p.deck.data()));
        }
    double cards = 0, draws = 0;  // one more pass, untimed, for the counters
    for (const Position& p : openings) {
        setRandomSeed(p.seed);
        cards += s->chooseCard(13, p.mine.data(), p.other.data(), p.deck.data());
        draws += drawsBetween(p.seed, getRandomSeed());
    }
    state.counters["card"] = cards;
    state.counters["draws"] = draws;
}

namespace {
// Adds up the final scores that the engine reports; no log is open, so nothing is written.
struct ScoreCounter : GameObserver {
    void gameEnds(int a, int b) override { pointsA += a, pointsB += b; }
    long pointsA = 0, pointsB = 0;
};
}  // namespace

// Ten games of t000 against t000 in process, continuing one random sequence from the log's
// seed as a run of -n10 would. Counters: games per second and both sides' points.
static void wholeGames(benchmark::State& state) {
    auto a = makeThink("t000");
    auto b = makeThink("t000");
    ScoreCounter scores;
    Game game;
    for (auto _ : state) {
        setRandomSeed(logSeed);
        scores = ScoreCounter();
        for (int g = 0; g < gamesPerIteration; g++) playGame(game, a.get(), b.get(), &scores);
    }
    state.SetItemsProcessed(state.iterations() * gamesPerIteration);
    state.counters["pointsA"] = (double)scores.pointsA;
    state.counters["pointsB"] = (double)scores.pointsB;
    state.counters["draws"] = drawsBetween(logSeed, getRandomSeed());
}

namespace {
// Shows the console report and keeps each benchmark's CPU time for the target summary:
// the median of the repetitions when there are several, else the single run's time.
class TargetReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            std::string name = run.run_name.str();
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median) medians.insert(name);
            if (median || (run.run_type == Run::RT_Iteration && medians.count(name) == 0))
                times[name] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The CPU time of one benchmark over another's, or 0 when either did not run.
    double ratio(const std::string& a, const std::string& b) const {
        auto x = times.find(a), y = times.find(b);
        return x == times.end() || y == times.end() ? 0 : x->second / y->second;
    }

  private:
    std::map<std::string, double> times;
    std::set<std::string> medians;
};

// Prints the 13-card targets: each turn against the solve of its own matrix, the fast solver
// and the fast builds against their references.
void printTargets(const TargetReporter& r) {
    std::printf("\nAt 13 cards, chooseCard / solveMatrixGame of the same matrix:\n");
    const std::pair<const char*, double> limits[] = {{"t000", 1.3}, {"t001", 1.3}, {"t010", 2.0}};
    for (const char* sample : {"/13", "/13/openings"})
        for (const auto& l : limits) {
            double x = r.ratio(std::string("chooseCard/") + l.first + sample,
                               std::string("solveMatrixGame/") + l.first + sample);
            if (x > 0)
                std::printf("  %s%-13s %5.2f  (target at most %.1f: %s)\n", l.first, sample, x,
                            l.second, x <= l.second ? "met" : "MISSED");
        }
    std::printf("Reference solve / fast solve:\n");
    for (const char* sample : {"/13", "/13/openings"})
        for (const char* name : {"t000", "t001", "t010"}) {
            std::string tail = name + std::string(sample);
            double x = r.ratio("solveMatrixGameReference/" + tail, "solveMatrixGame/" + tail);
            if (x > 0 && std::string(sample) == "/13")
                std::printf("  %-17s %5.2f x\n", tail.c_str(), x);
            else if (x > 0)
                std::printf("  %-17s %5.2f x  (target at least 1.4: %s)\n", tail.c_str(), x,
                            x >= 1.4 ? "met" : "MISSED");
        }
    std::printf("Reference build / fast build:\n");
    for (const char* size : {"/13", "/8"})
        for (const char* name : {"t000", "t001", "t010"}) {
            double x = r.ratio(std::string("build/reference/") + name + size,
                               std::string("build/fast/") + name + size);
            if (x > 0) std::printf("  %s%-4s %6.1f x\n", name, size, x);
        }
}
}  // namespace

// Registers one benchmark, timed in microseconds like all the others.
template <class... Args>
static void add(const std::string& name, Args&&... args) {
    benchmark::RegisterBenchmark(name.c_str(), std::forward<Args>(args)...)
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace tarn

// Registers every benchmark, runs those the command line selects, and prints the target
// summary after them.
int main(int argc, char** argv) {
    using namespace tarn;
    const std::pair<const char*, Solver> solvers[] = {
        {"solveMatrixGame/", solveMatrixGame},
        {"solveMatrixGameReference/", solveMatrixGameReference}};
    for (const char* name : {"t000", "t001", "t010"})
        for (const auto& solver : solvers) {
            add(solver.first + std::string(name) + "/13", solveOpening, name, solver.second);
            add(solver.first + std::string(name) + "/13/openings", solveOpenings, name,
                solver.second);
            add(solver.first + std::string(name) + "/games", solveRecordedGames, name,
                solver.second);
        }
    for (int v = 0; v < thinkVariantCount; v++)
        for (int size : recordedSizes) {
            const char* name = thinkVariants[v].name;
            add("chooseCard/" + std::string(name) + "/" + std::to_string(size), chooseInPosition,
                name, size);
        }
    for (const char* name : {"t000", "t001", "t010"})
        add("chooseCard/" + std::string(name) + "/13/openings", chooseInOpenings, name);
    for (int size : {13, 8})
        for (const char* name : {"t000", "t001", "t010"})
            for (bool fast : {false, true})
                add((fast ? "build/fast/" : "build/reference/") + std::string(name) + "/" +
                        std::to_string(size),
                    buildInPosition, name, size, fast);
    for (const char* name : {"t000", "t001", "t010"})
        add("build/fast/" + std::string(name) + "/games", buildRecordedGames, name);
    add("game/t000-t000/x10", wholeGames);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printTargets(reporter);
    benchmark::Shutdown();
    return 0;
}
