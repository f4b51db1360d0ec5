// The outside player: a player program of its own, reached through the player protocol
// (tarn-player(7)) and played through the Strategy interface like any other player. Its
// process is started on first use in the process that plays it (a forked worker starts its
// own), kept across games, and started again before the next game once it has forfeited one.
// A forfeit makes chooseCard return AbandonCard; forfeit() then says which kind it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/engine.h"
#include "game/forfeit.h"
#include "game/strategy.h"
#include "outside/definition.h"
#include "outside/process.h"
#include "outside/protocol.h"
#include "outside/timecontrol.h"

namespace tarn {

// What a player declared in its start.
struct Features {
    bool stateless = false;
    bool seed = false;
    bool deterministic = false;
    bool mix = false;
    bool interleaving = false;  // its mix reads the hands only as they interleave
    int draws = -1;    // numbers sent ahead with every turn; -1: feature draws not declared
    std::string name;  // of id name, for messages
};

// Its games are fixed by what the host sends: it keeps nothing between games and takes its
// randomness from the game's source, from the game's seed, or has none.
inline bool replayable(const Features& f) {
    return f.stateless && (f.draws >= 0 || f.seed || f.deterministic);
}

// Why a start did not come through.
enum class StartProblem {
    None,
    CannotRun,   // the program could not be started (error holds the errno value)
    Silent,      // no answer within the hang limit (step says to what)
    Ended,       // its output closed before it answered
    Version,     // it speaks another protocol version (number)
    TooLong,     // a line over MaxLineLength
    NotText,     // a byte that is not text
    Malformed,   // a malformed hello, or feature draws beyond MaxDrawsAhead
    Flood,       // more than MaxLinesPerAnswer lines before its answer
    ErrorLine,   // an error line (text)
    Interrupted  // a stop signal came
};

struct StartFailure {
    StartProblem problem = StartProblem::None;
    const char* step = "hello";  // "hello" or "isready"
    int error = 0;
    long long number = 0;
    std::string text;
};

// The failure as the end of a message "player NAME cannot start: ...".
std::string startFailureText(const StartFailure& failure, double hangLimit);

// The forfeit a failed start again comes to.
Forfeit forfeitOfStart(StartProblem problem);

enum class Seat { A, B };

class OutsidePlayer : public Strategy {
  public:
    OutsidePlayer(const EngineDefinition& definition, const ErrorFile& errors);
    ~OutsidePlayer() override;

    // Starts the program and talks it through the start (hello, options, isready), unless it
    // runs already in this process. False with failure set; the process is then gone.
    bool start(StartFailure& failure);
    // Ends the program (quit, then its process group killed), if it runs in this process.
    void stop();
    // Where its standard error goes from its next start in this process on.
    void setErrorFile(const ErrorFile& errors);

    const EngineDefinition& definition() const { return settings; }
    // Of the last start.
    const Features& features() const { return declared; }

    // Before each game: the player's seat and the game's seed (the random source's state
    // before the deal). A game not announced so takes seat A and the state at its first turn.
    void beginGame(Seat seat, std::uint32_t seed);

    int chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                   const int* deck) override;
    void observeRound(int myCard, int otherCard, int myScore, int otherScore) override;
    bool gameOver(int myScore, int otherScore) override;
    void matchInterrupted() override;

    // The forfeit of the game under way or just ended; None when there was none.
    Forfeit forfeit() const { return lost; }

    // The player's mix at a position (mix, then weights): writes the probability of each
    // card of position.hand in ascending card order. False when it does not declare mix or
    // did not answer in order (it is then stopped, to be started again when next asked).
    bool mixAt(const TurnPosition& position, double* probabilities);
    // Whether a mix asked of it since it was made went unanswered.
    bool mixFailed() const { return mixUnanswered; }

    // Moves answered so far in this process, and the wall time they took (each from the
    // write of the turn to the read of the play).
    long long movesTimed() const { return moves; }
    double wallSeconds() const { return wall; }
    // The CPU time (user and system) its processes started here have used so far.
    double cpuSeconds() const;

  private:
    // How waiting for a line ended.
    enum class Wait { Line, Late, Ended, TooLong, NotText, Flood, Interrupted };
    Wait nextLine(double deadline, std::string& line);
    bool send(double deadline, Wait& failure);
    // Sends what is pending, then reads lines until answered takes one as the end of the
    // answer (true; a problem it found set in failure) or the wait ends first (false).
    bool converse(double deadline, const char* step, StartFailure& failure,
                  const std::function<bool(const std::string&)>& answered);
    // A line of the answer to hello: a declaration, or its end (true), or what is wrong with
    // it (true, failure's problem set).
    bool takeHelloLine(const std::string& line, StartFailure& failure);
    bool talkThroughStart(StartFailure& failure);
    void newGameIfNeeded(int cardsLeft);
    int forfeitWith(Forfeit kind);
    int forfeitOfWait(Wait wait);
    int awaitPlay(int cardsLeft, const int* myHand, double started, double deadline);

    EngineDefinition settings;
    ErrorFile errorFile;
    int errorFileOwner = -1;  // the process that emptied the error file, -1 before any
    PlayerProcess process;
    LineBuffer received;
    std::string pending;  // commands gathered for the next write
    int linesThisAnswer = 0;
    Features declared;

    // The game under way.
    bool announced = false, inGame = false, gameSent = false;
    Seat seat = Seat::A;
    std::uint32_t seed = 0;
    int cards = 0, lastCardsLeft = 0;
    int stake = 0, carry = 0;
    int score = 0, otherScore = 0;
    GameClock clock;
    Forfeit lost = Forfeit::None;
    std::vector<std::uint32_t> draws;  // of the turn under way, in order

    bool mixUnanswered = false;
    long long moves = 0;
    double wall = 0;
    double endedCpu = 0;  // of the processes started here that have ended
};

// Tells the outside players among a game's two players their seats and the game's seed as
// each game starts (before its deal): an observer to pass to the engine beside others. Either
// player may be null, or a player of tarn's own (then it is told nothing).
class SeatAnnouncer : public GameObserver {
  public:
    SeatAnnouncer(Strategy* a, Strategy* b) : a(a), b(b) {}
    void gameStarts(std::uint32_t state) override;
    Strategy *a, *b;
};

}  // namespace tarn
