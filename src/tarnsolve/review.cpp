#include "tarnsolve/review.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "base/text.h"
#include "exact/dealsolver.h"
#include "game/engine.h"
#include "game/logreader.h"
#include "game/random.h"
#include "players/registry.h"

namespace tarn {

namespace {

struct LoggedGame {
    std::vector<int> a, b;  // the cards of each turn
    bool finished = false;
};

// One run of the log: from a START_TIME line to the next.
struct LoggedRun {
    int number = 0;
    bool hasSeed = false;
    std::uint32_t seed = 0;
    std::string nameA, nameB;
    std::vector<LoggedGame> games;
};

// Where the replay stands: the game and turn both sides are at.
struct Cursor {
    const LoggedRun* run = nullptr;
    size_t game = 0;
    size_t turn = 0;
};

// Stands in for the person: plays its side's logged card (its lowest card when none is
// logged) and draws nothing, as the interactive player draws nothing.
class LoggedPerson : public Strategy {
  public:
    LoggedPerson(const Cursor* cursor, bool sideA)
        : Strategy("human"), cursor(cursor), sideA(sideA) {}
    int chooseCard(int, const int* myHand, const int*, const int*) override {
        const LoggedGame& g = cursor->run->games[cursor->game];
        const std::vector<int>& cards = sideA ? g.a : g.b;
        return cursor->turn < cards.size() ? cards[cursor->turn] : myHand[0];
    }

  private:
    const Cursor* cursor;
    bool sideA;
};

// One turn as the engine showed it to player A.
struct Turn {
    int cardsLeft;
    int handA[Suitsize], handB[Suitsize], deck[Suitsize];
    int cardA, cardB;
};

// Player A with a record of every position it is shown.
class Recorder : public Strategy {
  public:
    Recorder(Strategy* player, std::vector<Turn>* turns)
        : Strategy(player->name.c_str()), player(player), turns(turns) {}
    int chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                   const int* deck) override {
        Turn t;
        t.cardsLeft = cardsLeft;
        std::copy(myHand, myHand + cardsLeft, t.handA);
        std::copy(otherHand, otherHand + cardsLeft, t.handB);
        std::copy(deck, deck + cardsLeft, t.deck);
        turns->push_back(t);
        return player->chooseCard(cardsLeft, myHand, otherHand, deck);
    }
    void observeRound(int myCard, int otherCard, int myScore, int otherScore) override {
        player->observeRound(myCard, otherCard, myScore, otherScore);
    }
    bool gameOver(int myScore, int otherScore) override {
        return player->gameOver(myScore, otherScore);
    }

  private:
    Strategy* player;
    std::vector<Turn>* turns;
};

// Notes both cards of each turn and moves the cursor along.
class TurnObserver : public GameObserver {
  public:
    TurnObserver(Cursor* cursor, std::vector<Turn>* turns) : cursor(cursor), turns(turns) {}
    void moveMade(int cardA, int cardB) override {
        if (!turns->empty()) turns->back().cardA = cardA, turns->back().cardB = cardB;
        ++cursor->turn;
    }

  private:
    Cursor* cursor;
    std::vector<Turn>* turns;
};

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
void reviewGame(const LoggedRun& run, size_t game, const std::vector<Turn>& turns, std::FILE* out) {
    const int n = turns[0].cardsLeft;
    DealPosition p;
    p.cards = n;
    for (int t = 0; t < n; ++t) p.stakes[t] = turns[0].deck[n - 1 - t];
    std::copy(turns[0].handA, turns[0].handA + n, p.first);
    std::copy(turns[0].handB, turns[0].handB + n, p.second);
    DealTable table;
    double value = 0;
    std::fprintf(out, "run %d, game %zu: %s (A) against %s (B), %d cards", run.number, game + 1,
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

// A player for a logged name: the stand-in for a person, else the league registry's.
Strategy* playerFor(const std::string& name, const Cursor* cursor, bool sideA) {
    if (equalsIgnoreCase(name.c_str(), "human")) return new LoggedPerson(cursor, sideA);
    std::unique_ptr<Strategy> player;
    if (findLeagueStrategy(name.c_str(), player) != Lookup::Found) return nullptr;
    if (!player->isInteractive()) return player.release();
    return nullptr;
}

// Plays the run's finished games again from its start seed and reviews them. Returns false,
// with a message, when the run cannot be replayed or does not replay as logged.
bool reviewRun(const LoggedRun& run, long long onlyGame, std::FILE* out, std::FILE* err) {
    size_t finished = 0;
    while (finished < run.games.size() && run.games[finished].finished) ++finished;
    if (finished == 0) return true;
    const int cards = static_cast<int>(run.games[0].a.size());
    if (!run.hasSeed) {
        std::fprintf(err, "tarnsolve: run %d: no SEED line before it, so its deals are not known\n",
                     run.number);
        return false;
    }
    if (cards < 1 || cards > Suitsize) {
        std::fprintf(err, "tarnsolve: run %d: %d moves a game\n", run.number, cards);
        return false;
    }
    Cursor cursor;
    cursor.run = &run;
    std::unique_ptr<Strategy> a(playerFor(run.nameA, &cursor, true));
    std::unique_ptr<Strategy> b(playerFor(run.nameB, &cursor, false));
    if (a == nullptr || b == nullptr) {
        std::fprintf(err, "tarnsolve: run %d: no computer player is named %s\n", run.number,
                     (a == nullptr ? run.nameA : run.nameB).c_str());
        return false;
    }
    std::vector<Turn> turns;
    Recorder recorder(a.get(), &turns);
    TurnObserver observer(&cursor, &turns);
    setRandomSeed(run.seed);
    Game game;
    game.size = cards;
    for (size_t g = 0; g < finished; ++g) {
        turns.clear();
        cursor.game = g;
        cursor.turn = 0;
        playGame(game, &recorder, b.get(), &observer);
        const LoggedGame& logged = run.games[g];
        for (size_t t = 0; t < logged.a.size(); ++t)
            if (t >= turns.size() || turns[t].cardA != logged.a[t] ||
                turns[t].cardB != logged.b[t]) {
                std::fprintf(err,
                             "tarnsolve: run %d, game %zu, turn %zu: replayed differently from "
                             "the log (a preset deal or an edited log); the review stops there\n",
                             run.number, g + 1, t + 1);
                return false;
            }
        if (onlyGame == 0 || static_cast<long long>(g + 1) == onlyGame)
            reviewGame(run, g, turns, out);
    }
    return true;
}

}  // namespace

int reviewLog(const std::string& path, long long onlyGame, std::FILE* out, std::FILE* err) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(err, "tarnsolve: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    auto reader = std::make_unique<LogReader>();
    startReading(*reader, file, 0, 1, -1);
    RawLine raw;
    std::vector<LoggedRun> runs;
    bool hasSeed = false;
    std::uint32_t seed = 0;
    int got;
    while ((got = readRawLine(*reader, raw)) == 1) {
        const LogFields f = parseLogFields(raw);
        const std::string value(f.value != nullptr ? f.value : "", f.valueLength);
        switch (f.key) {
            case LogKey::StartTime:
                runs.emplace_back();
                runs.back().number = static_cast<int>(runs.size());
                runs.back().hasSeed = hasSeed;
                runs.back().seed = seed;
                break;
            case LogKey::StratA:
                if (!runs.empty()) runs.back().nameA = value;
                break;
            case LogKey::StratB:
                if (!runs.empty()) runs.back().nameB = value;
                break;
            case LogKey::Moves:
                if (runs.empty()) break;
                if (runs.back().games.empty() || runs.back().games.back().finished)
                    runs.back().games.emplace_back();
                runs.back().games.back().a.push_back(f.first);
                runs.back().games.back().b.push_back(f.second);
                break;
            case LogKey::FinalScore:
                if (!runs.empty() && !runs.back().games.empty())
                    runs.back().games.back().finished = true;
                break;
            case LogKey::Seed:
                hasSeed = true;
                seed = static_cast<std::uint32_t>(f.first);
                break;
            default:
                break;
        }
    }
    std::fclose(file);
    if (got < 0) {
        std::fprintf(err, "tarnsolve: cannot read %s\n", path.c_str());
        return 1;
    }
    int status = 0;
    for (const LoggedRun& run : runs)
        if (!reviewRun(run, onlyGame, out, err)) status = 1;
    return status;
}

}  // namespace tarn
