#include "game/runreplay.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/base.h"
#include "base/text.h"
#include "game/forfeit.h"
#include "game/forwarding.h"
#include "game/random.h"

namespace tarn {

namespace {

// The logged side of a replay: the run's moves and final scores, read as the engine plays.
struct LoggedLines {
    RunScanner scanner;
    bool peeked = false;
    ScanEvent next = ScanEvent::RunEnd;  // Move, GameEnd, or RunEnd when nothing is left
    int first = 0, second = 0;
    int forfeitSide = -1;  // of a GameEnd: the side whose forfeit ended the game, or -1
};

// The next logged move or final score of the run, without taking it.
ScanEvent peekLogged(LoggedLines& log) {
    while (!log.peeked) {
        ScanEvent e = nextScanEvent(log.scanner);
        if (e == ScanEvent::Damage) continue;
        log.peeked = true;
        log.next = e == ScanEvent::Move || e == ScanEvent::GameEnd ? e : ScanEvent::RunEnd;
        log.first = e == ScanEvent::Move ? log.scanner.moveA : log.scanner.scoreA;
        log.second = e == ScanEvent::Move ? log.scanner.moveB : log.scanner.scoreB;
        log.forfeitSide = e == ScanEvent::GameEnd ? log.scanner.forfeitSide : -1;
    }
    return log.next;
}

struct Replay {
    LoggedLines log;
    GameObserver* follower = nullptr;
    bool computer = false;   // two computer players: input cannot run out, only a stop cut it
    int keepingNothing = 0;  // of the two players, those that keep nothing between games
    // The log ran out while the engine played on (a computer run stopped by a signal or a
    // failed write): the engine finishes that game to see every state the run could have
    // stopped in.
    bool collecting = false;
    std::vector<std::uint32_t> since;  // the states where tarn looks for a stop, since the
                                       // last logged line the replay matched
    long long game = 1;  // the position both sides agree on: a game and its moves so far
    int turn = 0;
    bool differs = false;
    std::string difference;
    bool stopped = false;  // the stand-in for the person found nothing more logged
    bool hasQuitState = false, hasAbandonState = false;
    std::uint32_t quitState = 0, abandonState = 0;
    int forcedSide = -1;  // the side made to forfeit the game under way, as logged, or -1
};

std::string describe(ScanEvent kind, int x, int y) {
    if (kind == ScanEvent::Move) return format("%d %d", x, y);
    if (kind == ScanEvent::GameEnd) return format("final score %d %d", x, y);
    return "nothing";
}

void noteDifference(Replay& r, ScanEvent logged, ScanEvent replayed, int x, int y) {
    r.differs = true;
    if (logged == ScanEvent::GameEnd && replayed == ScanEvent::GameEnd) {
        r.difference = format("differs at game %lld final score: logged %d %d, replayed %d %d",
                              r.game, r.log.first, r.log.second, x, y);
        return;
    }
    r.difference = format("differs at game %lld turn %d: logged %s, replayed %s", r.game,
                          r.turn + 1, describe(logged, r.log.first, r.log.second).c_str(),
                          describe(replayed, x, y).c_str());
    if (r.game == 1 && r.turn == 0 && logged == ScanEvent::Move && replayed == ScanEvent::Move)
        r.difference +=
            " (already the first move: a run played from a preset deal cannot be told from an "
            "edited one)";
}

// Notes a state in which tarn would have noticed a stop (a signal, a failed write).
void noteStopState(Replay* r, std::uint32_t state) {
    if (!r->differs) r->since.push_back(state);
}

// Compares a move or a final score the engine has just made with the logged one.
void compareReplayed(Replay* r, ScanEvent kind, int x, int y) {
    if (r->differs || r->stopped) return;
    noteStopState(r, getRandomSeed());
    if (r->collecting) return;
    ScanEvent logged = peekLogged(r->log);
    if (logged == ScanEvent::RunEnd && r->computer) {
        r->collecting = true;
        return;
    }
    if (logged != kind || r->log.first != x || r->log.second != y) {
        noteDifference(*r, logged, kind, x, y);
        return;
    }
    r->since.assign(1, getRandomSeed());
    r->log.peeked = false;
    if (kind == ScanEvent::Move) {
        r->turn++;
        if (r->follower != nullptr) r->follower->moveMade(x, y);
    } else {
        r->game++;
        r->turn = 0;
        if (r->follower != nullptr) r->follower->gameEnds(x, y);
    }
}

// Sees the engine's events and compares each with the log.
class ReplayObserver : public GameObserver {
  public:
    explicit ReplayObserver(Replay* replay) : replay(replay) {}
    void gameStarts(std::uint32_t state) override {
        noteStopState(replay, state);
        if (replay->follower != nullptr && !replay->differs && !replay->stopped &&
            !replay->collecting)
            replay->follower->gameStarts(state);
    }
    void moveMade(int cardA, int cardB) override {
        compareReplayed(replay, ScanEvent::Move, cardA, cardB);
    }
    void gameEnds(int scoreA, int scoreB) override {
        compareReplayed(replay, ScanEvent::GameEnd, scoreA, scoreB);
    }

  private:
    Replay* replay;
};

// Stands in for the person: plays its side's logged card each turn and draws nothing, as the
// interactive player draws nothing. When the log has nothing more, the run ended there, so
// the random state is kept for the check.
class LoggedPerson : public Strategy {
  public:
    LoggedPerson(Replay* replay, bool sideA) : Strategy("human"), replay(replay), sideA(sideA) {}

    int chooseCard(int cardsLeft, const int* myHand, const int*, const int*) override {
        Replay& r = *replay;
        if (r.differs || r.stopped) return myHand[0];
        ScanEvent next = peekLogged(r.log);
        if (next == ScanEvent::RunEnd) {  // abandoned at this card
            r.stopped = true;
            r.hasAbandonState = true;
            r.abandonState = getRandomSeed();
        }
        if (next != ScanEvent::Move) return myHand[0];
        int card = sideA ? r.log.first : r.log.second;
        for (int i = 0; i < cardsLeft; i++)
            if (myHand[i] == card) return card;
        return myHand[0];  // not in the hand: the observer reports the difference
    }

    bool gameOver(int, int) override {
        Replay& r = *replay;
        if (r.differs || r.stopped) return false;
        if (peekLogged(r.log) == ScanEvent::RunEnd && !r.hasQuitState) {  // asked to stop here
            r.hasQuitState = true;
            r.quitState = getRandomSeed();
        }
        return true;  // a next game shows whether input ran out at its first card
    }

  private:
    Replay* replay;
    bool sideA;
};

// A computer player as the replay plays it, with the states before and after each of its
// choices noted, where tarn looks for a stop. Where the log ends the game by this side's
// forfeit (an outside player that lost it), the side forfeits there again, unasked.
class StopWatchedPlayer : public ForwardingStrategy {
  public:
    StopWatchedPlayer(Replay* replay, std::unique_ptr<Strategy> player, bool sideA)
        : ForwardingStrategy(std::move(player)), replay(replay), side(sideA ? 0 : 1) {}
    int chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                   const int* deck) override {
        Replay& r = *replay;
        if (!r.differs && !r.stopped && !r.collecting && peekLogged(r.log) == ScanEvent::GameEnd &&
            r.log.forfeitSide == side) {
            r.forcedSide = side;
            return AbandonCard;
        }
        noteStopState(replay, getRandomSeed());
        int card = ForwardingStrategy::chooseCard(cardsLeft, myHand, otherHand, deck);
        noteStopState(replay, getRandomSeed());
        return card;
    }

  private:
    Replay* replay;
    int side;  // 0 for A, 1 for B
};

// A player for a logged name: the stand-in for the person, else the one players makes; null,
// with why, when there is none or it is interactive.
std::unique_ptr<Strategy> replayPlayer(Replay* replay, const std::string& name, bool sideA,
                                       StrategyFactory& players, std::string& why) {
    if (isPersonName(name)) return std::make_unique<LoggedPerson>(replay, sideA);
    std::unique_ptr<Strategy> player;
    if (name.find('\0') == std::string::npos) player = players.create(name.c_str());
    if (player == nullptr) {
        why = "no player is named " + name;
        return nullptr;
    }
    if (player->isInteractive()) {
        why = name + " is an interactive player";
        return nullptr;
    }
    if (player->keepsNothingBetweenGames()) replay->keepingNothing++;
    return std::make_unique<StopWatchedPlayer>(replay, std::move(player), sideA);
}

// Plays the logged games, one more when a game was cut short or a person played (to see
// whether input ended at the next game's first card). With a memory, a game is given back
// from it only when the log holds the game's final score: then the replay cannot run out of
// logged lines within it, the one place where the states inside a game are looked at.
void playReplay(Replay& r, const LoggedRun& run, std::uint32_t seed, int cards, Strategy* a,
                Strategy* b, bool human, GameMemory* memory) {
    long long games = run.games + (run.movesInGame > 0 ? 1 : 0) + (human ? 1 : 0);
    setRandomSeed(seed);
    ReplayObserver observer(&r);
    Game game;
    game.size = cards;
    GameEnd end = GameEnd::Again;
    for (long long g = 0; g < games; g++) {
        r.forcedSide = -1;
        end = memory != nullptr ? memory->play(game, a, b, &observer, r.game <= run.games)
                                : playGame(game, a, b, &observer);
        if (r.forcedSide >= 0 && end == GameEnd::Abandoned) {  // the logged forfeit's score
            int stakes = forfeitedStakes(cards);
            compareReplayed(&r, ScanEvent::GameEnd, r.forcedSide == 0 ? 0 : stakes,
                            r.forcedSide == 0 ? stakes : 0);
            end = GameEnd::Again;
        }
        if (r.differs || r.stopped || r.collecting || end != GameEnd::Again) break;
    }
    // A computer run may have stopped after its last logged game, in a game it did not log.
    if (!human) {
        r.hasQuitState = true;
        r.quitState = getRandomSeed();
    }
    bool logEnds = !r.differs && !r.collecting && peekLogged(r.log) == ScanEvent::RunEnd;
    if (r.computer && logEnds && end == GameEnd::Again && run.hasEndSeed &&
        r.quitState != (std::uint32_t)run.endSeed) {
        r.collecting = true;
        playGame(game, a, b, &observer);
    }
}

// The outcome of a run cut off before its END lines, whose logged part replays exactly.
ReplayResult cutOff(const LoggedRun& run) {
    if (run.movesInGame > 0)
        return {ReplayOutcome::CutOff, format("cut off in game %lld turn %d (no END lines)",
                                              run.games + 1, run.movesInGame)};
    return {ReplayOutcome::CutOff, format("cut off after game %lld (no END lines)", run.games)};
}

// Compares what is left: logged lines the replay never reached, and the final seed.
ReplayResult judgeReplay(Replay& r, const LoggedRun& run) {
    if (!r.differs && !r.stopped && !r.collecting && peekLogged(r.log) != ScanEvent::RunEnd)
        noteDifference(r, r.log.next, ScanEvent::RunEnd, 0, 0);
    if (r.differs) return {ReplayOutcome::Differs, r.difference};
    if (!run.ended) return cutOff(run);
    if (!run.hasEndSeed)
        return {ReplayOutcome::Exact, "replays exactly (no final SEED line to compare)"};
    std::uint32_t logged = (std::uint32_t)run.endSeed;
    bool stoppedThere =
        r.computer && std::find(r.since.begin(), r.since.end(), logged) != r.since.end();
    if ((r.hasQuitState && r.quitState == logged) ||
        (r.hasAbandonState && r.abandonState == logged) || stoppedThere)
        return {ReplayOutcome::Exact, "replays exactly"};
    std::uint32_t replayed = r.hasAbandonState ? r.abandonState : r.quitState;
    return {ReplayOutcome::Differs,
            format("differs at the end: logged SEED %ld, replayed %ld", (long)run.endSeed,
                   (long)(std::int32_t)replayed),
            true};
}

// Plays one side's logged cards, telling a recorder what the engine showed it; AbandonCard
// once they run out.
class ScriptedSide : public Strategy {
  public:
    ScriptedSide(const std::vector<int>& cards, DealtGame* record)
        : Strategy("logged"), cards(cards), record(record) {}
    int chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                   const int* deck) override {
        const size_t turn = record == nullptr ? played : record->turns.size();
        if (record != nullptr) {
            DealtTurn t;
            t.cardsLeft = cardsLeft;
            std::copy(myHand, myHand + cardsLeft, t.handA);
            std::copy(otherHand, otherHand + cardsLeft, t.handB);
            std::copy(deck, deck + cardsLeft, t.deck);
            t.scoreA = record->scoreA;
            t.scoreB = record->scoreB;
            if (turn < cards.size())
                record->turns.push_back(t);
            else
                record->stop = t;
        }
        if (turn >= cards.size()) return AbandonCard;
        ++played;
        return cards[turn];
    }
    void observeRound(int myCard, int otherCard, int myScore, int otherScore) override {
        if (record == nullptr) return;
        record->turns.back().cardA = myCard;
        record->turns.back().cardB = otherCard;
        record->scoreA = myScore;
        record->scoreB = otherScore;
    }

  private:
    const std::vector<int>& cards;
    DealtGame* record;  // A's side records, B's only plays
    size_t played = 0;
};

}  // namespace

DealtGame dealLoggedGame(int cards, std::uint32_t state, const std::vector<int>& cardsA,
                         const std::vector<int>& cardsB) {
    DealtGame dealt;
    ScriptedSide a(cardsA, &dealt), b(cardsB, nullptr);
    const std::uint32_t saved = getRandomSeed();
    setRandomSeed(state);
    Game game;
    game.size = cards;
    const GameEnd end = playGame(game, &a, &b, nullptr);
    dealt.finished = end == GameEnd::Again || end == GameEnd::Stop;
    setRandomSeed(saved);
    return dealt;
}

std::string replayObstacle(const LoggedRun& run) {
    if (!run.hasNameA || !run.hasNameB) return "a player's name is not logged";
    if (run.games == 0) return "no finished game";
    if (run.cards > Suitsize)
        return format("%d moves a game, more than the %d cards of a suit", run.cards, Suitsize);
    return "";
}

bool isPersonName(const std::string& name) {
    return equalsIgnoreCase(name.c_str(), "human") && name.find('\0') == std::string::npos;
}

ReplayResult replayLoggedRun(std::FILE* file, long long limit, const LoggedRun& run,
                             std::uint32_t seed, int cards, StrategyFactory& players,
                             GameObserver* follower, GameMemory* memory) {
    std::unique_ptr<Replay> replay(new Replay());
    replay->follower = follower;
    std::string why;
    std::unique_ptr<Strategy> a = replayPlayer(replay.get(), run.nameA, true, players, why);
    std::unique_ptr<Strategy> b =
        a != nullptr ? replayPlayer(replay.get(), run.nameB, false, players, why) : nullptr;
    if (b == nullptr) return {ReplayOutcome::Unchecked, "not checked: " + why};
    bool human = isPersonName(run.nameA) || isPersonName(run.nameB);
    replay->computer = !human;
    long long end = run.endOffset > run.startOffset ? run.endOffset : limit;
    if (limit >= 0 && end > limit) end = limit;
    startScanning(replay->log.scanner, file, run.startOffset, run.startLine, end);
    // A logged forfeit is played again as a forfeit, which a remembered game knows nothing of.
    if (human || replay->keepingNothing < 2 || run.forfeits > 0) memory = nullptr;
    playReplay(*replay, run, seed, cards, a.get(), b.get(), human, memory);
    return judgeReplay(*replay, run);
}

}  // namespace tarn
