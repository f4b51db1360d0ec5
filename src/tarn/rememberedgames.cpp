/*
 * Plays games through the engine and keeps the complete ones in a table indexed by the random
 * state they start from. When a state comes up again, play hands the entry to giveBack, which
 * repeats the events, the output and the end state without asking the players for cards. Entries
 * record neither the card count nor the players, so one GameMemory must serve a single pairing and
 * size, as it does in the match loop.
 */
#include "tarn/rememberedgames.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/diagnostics.h"
#include "base/signals.h"
#include "game/random.h"
#include "game/strategy.h"

namespace tarn {

bool mayRememberGames(const Strategy* a, const Strategy* b) {
    return a->keepsNothingBetweenGames() && b->keepsNothingBetweenGames();
}

GameMemory::~GameMemory() {
    std::free(table);
}

namespace {
// Passes the engine's events on and notes the game's start state and moves.
class GameRecorder : public GameObserver {
  public:
    explicit GameRecorder(GameObserver* next) : next(next) {}
    void gameStarts(std::uint32_t state) override {
        start = state;
        started = true;
        next->gameStarts(state);
    }
    void moveMade(int cardA, int cardB) override {
        // Moves beyond the arrays are counted but not stored; the count then differs from the hand
        // size, and play does not keep the game.
        if (moves < Suitsize) {
            // Cards are kept in one byte, so a value outside -128..127 makes the game unfit to
            // remember.
            fits = fits && cardA >= -128 && cardA <= 127 && cardB >= -128 && cardB <= 127;
            this->cardA[moves] = (std::int8_t)cardA;
            this->cardB[moves] = (std::int8_t)cardB;
        }
        moves++;
        next->moveMade(cardA, cardB);
    }
    void gameEnds(int scoreA, int scoreB) override { next->gameEnds(scoreA, scoreB); }
    bool endsMatch() const override { return next->endsMatch(); }

    GameObserver* next;
    std::uint32_t start = 0;
    bool started = false, fits = true;
    int moves = 0;
    std::int8_t cardA[Suitsize] = {}, cardB[Suitsize] = {};
};
}  // namespace

// The checks playGame makes before a game and after its last turn.
static bool mustStop(const GameObserver* observer) {
    return stopSignal() != 0 || observer->endsMatch();
}

GameEnd GameMemory::giveBack(const Entry& entry, std::uint32_t start, Game& game, Strategy* a,
                             Strategy* b, GameObserver* observer) {
    gamesGivenBack++;
    observer->gameStarts(start);
    std::fwrite(output.data() + entry.outputAt, 1, entry.outputLength, stdout);
    for (int k = 0; k < game.size; k++) observer->moveMade(entry.cardA[k], entry.cardB[k]);
    // The next call of play looks up its game by this state; without the restore it would find the
    // same game again.
    setRandomSeed(entry.endState);
    game.scoreA = entry.scoreA;
    game.scoreB = entry.scoreB;
    game.cardsLeft = 0;
    observer->gameEnds(entry.scoreA, entry.scoreB);
    if (mustStop(observer)) return GameEnd::Interrupted;
    // The players answer as they did: their answers depend on the scores alone.
    bool again = a->gameOver(entry.scoreA, entry.scoreB) && b->gameOver(entry.scoreB, entry.scoreA);
    return again ? GameEnd::Again : GameEnd::Stop;
}

GameEnd GameMemory::play(Game& game, Strategy* a, Strategy* b, GameObserver* observer) {
    std::uint32_t start = getRandomSeed();
    // The table is allocated at the first game, and calloc's zero bytes leave every entry unknown.
    // A failed allocation is not tried again.
    if (table == nullptr && !tableFailed) {
        table = (Entry*)std::calloc(RandomStates, sizeof(Entry));
        tableFailed = table == nullptr;  // then every game is played, as without the table
    }
    if (table != nullptr && start < RandomStates && table[start].known) {
        // Checked before the observers hear of the game, so a stop here leaves no game begun.
        if (mustStop(observer)) return GameEnd::Interrupted;
        return giveBack(table[start], start, game, a, b, observer);
    }
    GameRecorder recorder(observer);
    std::string printed;
    captureDiagnostics(&printed);
    GameEnd end = playGame(game, a, b, &recorder);
    // Capturing must end before the return, since printed is a local string.
    captureDiagnostics(nullptr);
    // Games cut short by a signal, a failed log or the end of input are not kept, as their moves
    // and scores are incomplete.
    bool whole = (end == GameEnd::Again || end == GameEnd::Stop) && recorder.started &&
                 recorder.moves == game.size && recorder.fits;
    if (table == nullptr || !whole || recorder.start >= RandomStates ||
        output.size() + printed.size() > RememberedOutputLimit)
        return end;
    Entry& entry = table[recorder.start];
    entry.endState = getRandomSeed();
    entry.scoreA = game.scoreA;
    entry.scoreB = game.scoreB;
    // The offset is taken before the output is appended below. An offset stays valid when the
    // string grows and moves, and the output limit keeps it well within 32 bits.
    entry.outputAt = (std::uint32_t)output.size();
    entry.outputLength = (std::uint32_t)printed.size();
    std::memcpy(entry.cardA, recorder.cardA, sizeof entry.cardA);
    std::memcpy(entry.cardB, recorder.cardB, sizeof entry.cardB);
    entry.known = true;
    output += printed;
    gamesRemembered++;
    return end;
}

}  // namespace tarn
