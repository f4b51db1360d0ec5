#include "game/rememberedgames.h"

#include <cstdio>
#include <cstdlib>

#include "base/diagnostics.h"
#include "base/signals.h"
#include "game/random.h"
#include "game/strategy.h"

namespace tarn {

GameTable::~GameTable() {
    std::free(games);
    std::free(position);
}

bool GameTable::keep(const KeptGame& game) {
    std::uint32_t s = game.start;
    if (s >= RandomStates || (known[s / 64] >> (s % 64) & 1) != 0) return false;
    if (games == nullptr && !gamesFailed) {
        games = (KeptGame*)std::calloc(RandomStates, sizeof(KeptGame));
        gamesFailed = games == nullptr;
    }
    if (games == nullptr) return false;
    games[count] = game;
    if (position != nullptr) position[s] = count;
    known[s / 64] |= std::uint64_t(1) << (s % 64);
    following = ++count;
    return true;
}

// A kept game met out of the order it was kept in: the run came back to a state other than
// the one after the game before, or the first time, at the start of its cycle. The places
// are made then, once, from the games kept so far.
const KeptGame* GameTable::findOutOfTurn(std::uint32_t start) {
    if (position == nullptr && !positionFailed) {
        position = (std::uint32_t*)std::malloc(RandomStates * sizeof(std::uint32_t));
        positionFailed = position == nullptr;
        if (position != nullptr)
            for (std::uint32_t k = 0; k < count; k++) position[games[k].start] = k;
    }
    if (position == nullptr) return nullptr;  // the game is played again
    following = position[start] + 1;
    return &games[position[start]];
}

bool mayRememberGames(const Strategy* a, const Strategy* b) {
    return a->keepsNothingBetweenGames() && b->keepsNothingBetweenGames();
}

namespace {
// Passes the engine's events on and notes the game's start state and moves.
class GameRecorder : public GameObserver {
  public:
    explicit GameRecorder(GameObserver* next) : next(next) {}
    void gameStarts(std::uint32_t state) override {
        kept.start = state;
        started = true;
        next->gameStarts(state);
    }
    void moveMade(int cardA, int cardB) override {
        if (moves < Suitsize) {
            fits = fits && cardsFitKeptGame(cardA, cardB);
            kept.cardA[moves] = (std::int8_t)cardA;
            kept.cardB[moves] = (std::int8_t)cardB;
        }
        moves++;
        next->moveMade(cardA, cardB);
    }
    void gameEnds(int scoreA, int scoreB) override { next->gameEnds(scoreA, scoreB); }
    bool endsMatch() const override { return next->endsMatch(); }

    GameObserver* next;
    bool started = false, fits = true;
    int moves = 0;
    KeptGame kept = {};
};
}  // namespace

// The checks playGame makes before a game and after its last turn.
static bool mustStop(const GameObserver* observer) {
    return stopSignal() != 0 || observer->endsMatch();
}

GameEnd GameMemory::giveBack(const KeptGame& kept, Game& game, Strategy* a, Strategy* b,
                             GameObserver* observer) {
    gamesGivenBack++;
    observer->gameStarts(kept.start);
    std::uint32_t at = &kept == &table[0] ? 0 : (&kept - 1)->outputEnd;
    std::fwrite(output.data() + at, 1, kept.outputEnd - at, stdout);
    for (int k = 0; k < game.size; k++) observer->moveMade(kept.cardA[k], kept.cardB[k]);
    setRandomSeed(kept.end);
    game.scoreA = kept.scoreA;
    game.scoreB = kept.scoreB;
    game.cardsLeft = 0;
    observer->gameEnds(kept.scoreA, kept.scoreB);
    if (mustStop(observer)) return GameEnd::Interrupted;
    // The players answer as they did: their answers depend on the scores alone.
    bool again = a->gameOver(kept.scoreA, kept.scoreB) && b->gameOver(kept.scoreB, kept.scoreA);
    return again ? GameEnd::Again : GameEnd::Stop;
}

GameEnd GameMemory::play(Game& game, Strategy* a, Strategy* b, GameObserver* observer,
                         bool mayGiveBack) {
    const KeptGame* kept = mayGiveBack ? table.find(getRandomSeed()) : nullptr;
    if (kept != nullptr) {
        if (mustStop(observer)) return GameEnd::Interrupted;
        return giveBack(*kept, game, a, b, observer);
    }
    GameRecorder recorder(observer);
    std::string printed;
    captureDiagnostics(&printed);
    GameEnd end = playGame(game, a, b, &recorder);
    captureDiagnostics(nullptr);
    bool whole = (end == GameEnd::Again || end == GameEnd::Stop) && recorder.started &&
                 recorder.moves == game.size && recorder.fits;
    if (!whole || output.size() + printed.size() > RememberedOutputLimit) return end;
    KeptGame& played = recorder.kept;
    played.end = getRandomSeed();
    played.scoreA = game.scoreA;
    played.scoreB = game.scoreB;
    played.outputEnd = (std::uint32_t)(output.size() + printed.size());
    if (!table.keep(played)) return end;
    output += printed;
    gamesRemembered++;
    return end;
}

}  // namespace tarn
