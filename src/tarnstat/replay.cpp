#include "tarnstat/replay.h"

#include <algorithm>
#include <map>
#include <memory>

#include "base/base.h"
#include "base/text.h"
#include "game/engine.h"
#include "game/random.h"
#include "game/strategy.h"
#include "players/registry.h"

namespace tarn {

void ReplayCounts::add(ReplayOutcome outcome) {
    if (outcome == ReplayOutcome::Exact) exact++;
    if (outcome == ReplayOutcome::Differs) differing++;
    if (outcome == ReplayOutcome::Unchecked) unchecked++;
    if (outcome == ReplayOutcome::CutOff) cutOff++;
}

// The logged side of a replay: the run's moves and final scores, read as the engine plays.
struct LoggedRun {
    LogScanner scanner;
    bool peeked = false;
    ScanEvent next = ScanEvent::RunEnd;  // Move, GameEnd, or RunEnd when nothing is left
    int first = 0, second = 0;
};

// The next logged move or final score of the run, without taking it.
static ScanEvent peekLogged(LoggedRun& log) {
    while (!log.peeked) {
        ScanEvent e = nextScanEvent(log.scanner);
        if (e == ScanEvent::Damage) continue;
        log.peeked = true;
        log.next = e == ScanEvent::Move || e == ScanEvent::GameEnd ? e : ScanEvent::RunEnd;
        log.first = e == ScanEvent::Move ? log.scanner.moveA : log.scanner.scoreA;
        log.second = e == ScanEvent::Move ? log.scanner.moveB : log.scanner.scoreB;
    }
    return log.next;
}

struct Replay {
    LoggedRun log;
    bool computer = false;  // two computer players: input cannot run out, only a stop cut it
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
    bool stopped = false;  // a replay-only player found nothing more logged
    bool hasQuitState = false, hasAbandonState = false;
    std::uint32_t quitState = 0, abandonState = 0;
};

static std::string describe(ScanEvent kind, int x, int y) {
    if (kind == ScanEvent::Move) return format("%d %d", x, y);
    if (kind == ScanEvent::GameEnd) return format("final score %d %d", x, y);
    return "nothing";
}

static void noteDifference(Replay& r, ScanEvent logged, ScanEvent replayed, int x, int y) {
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
static void noteStopState(Replay* r, std::uint32_t state) {
    if (!r->differs) r->since.push_back(state);
}

// Compares a move or a final score the engine has just made with the logged one.
static void compareReplayed(Replay* r, ScanEvent kind, int x, int y) {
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
    } else {
        r->game++;
        r->turn = 0;
    }
}

// Sees the engine's events and compares each with the log.
class ReplayObserver : public GameObserver {
  public:
    explicit ReplayObserver(Replay* replay) : replay(replay) {}
    void gameStarts(std::uint32_t state) override { noteStopState(replay, state); }
    void moveMade(int cardA, int cardB) override {
        compareReplayed(replay, ScanEvent::Move, cardA, cardB);
    }
    void gameEnds(int scoreA, int scoreB) override {
        compareReplayed(replay, ScanEvent::GameEnd, scoreA, scoreB);
    }

  private:
    Replay* replay;
};

// Stands in for the interactive player: plays its side's logged card each turn. When the
// log has nothing more, the run ended there, so the random state is kept for the check.
class ReplayHuman : public Strategy {
  public:
    ReplayHuman(Replay* replay, bool sideA) : Strategy("human"), replay(replay), sideA(sideA) {}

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

// A computer player as the replay plays it: the registry's, with the states before and
// after each of its choices noted, where tarn looks for a stop.
class StopWatchedPlayer : public Strategy {
  public:
    StopWatchedPlayer(Replay* replay, Strategy* inner)
        : Strategy(inner->name.c_str()), replay(replay), inner(inner) {}
    ~StopWatchedPlayer() override { delete inner; }
    int chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                   const int* deck) override {
        noteStopState(replay, getRandomSeed());
        int card = inner->chooseCard(cardsLeft, myHand, otherHand, deck);
        noteStopState(replay, getRandomSeed());
        return card;
    }
    void observeRound(int myCard, int otherCard, int myScore, int otherScore) override {
        inner->observeRound(myCard, otherCard, myScore, otherScore);
    }
    bool gameOver(int myScore, int otherScore) override {
        return inner->gameOver(myScore, otherScore);
    }

  private:
    Replay* replay;
    Strategy* inner;
};

// Why a run cannot be replayed, or empty when it can.
static std::string uncheckableReason(const RunInfo& run) {
    if (!run.hasStartSeed)
        return run.number == 1 ? "first run in the file: its starting seed is not logged"
                               : "no SEED line before it: its starting seed is not logged";
    if (!run.hasNameA || !run.hasNameB) return "a player's name is not logged";
    if (run.games == 0) return "no finished game";
    if (run.cards > Suitsize)
        return format("%d moves a game, more than the %d cards of a suit", run.cards, Suitsize);
    return "";
}

// The player of a logged name (tarn's and the league's players), or null (a name holding a NUL byte
// is none that tarn could have been given).
static Strategy* registryPlayer(const std::string& name) {
    std::unique_ptr<Strategy> player;
    if (name.find('\0') != std::string::npos) return nullptr;
    if (findLeagueStrategy(name.c_str(), player) != Lookup::Found) return nullptr;
    return player.release();
}

// A player for a logged name: the replay-only one for "human", else the registry's.
static Strategy* replayPlayer(Replay* replay, const std::string& name, bool sideA,
                              std::string& why) {
    if (equalsIgnoreCase(name.c_str(), "human") && name.find('\0') == std::string::npos)
        return new ReplayHuman(replay, sideA);
    Strategy* player = registryPlayer(name);
    if (player == nullptr) {
        why = "no player is named " + name;
    } else if (player->isInteractive()) {
        why = name + " is an interactive player";
        delete player;
        player = nullptr;
    } else {
        player = new StopWatchedPlayer(replay, player);
    }
    return player;
}

bool isComputerPlayer(const std::string& name) {
    static std::map<std::string, bool> known;  // names are few; players are costly to make
    auto found = known.find(name);
    if (found != known.end()) return found->second;
    std::unique_ptr<Strategy> player(registryPlayer(name));
    bool computer = player != nullptr && !player->isInteractive();
    if (known.size() < 4096) known[name] = computer;
    return computer;
}

// Plays the logged games, one more when a game was cut short or a person played (to see
// whether input ended at the next game's first card).
static void playReplay(Replay& r, const RunInfo& run, Strategy* a, Strategy* b, bool human) {
    long long games = run.games + (run.movesInGame > 0 ? 1 : 0) + (human ? 1 : 0);
    setRandomSeed((std::uint32_t)run.startSeed);
    ReplayObserver observer(&r);
    Game game;
    game.size = run.cards;
    GameEnd end = GameEnd::Again;
    for (long long g = 0; g < games; g++) {
        end = playGame(game, a, b, &observer);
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
static ReplayResult cutOff(const RunInfo& run) {
    if (run.movesInGame > 0)
        return {ReplayOutcome::CutOff, format("cut off in game %lld turn %d (no END lines)",
                                              run.games + 1, run.movesInGame)};
    return {ReplayOutcome::CutOff, format("cut off after game %lld (no END lines)", run.games)};
}

// Compares what is left: logged lines the replay never reached, and the final seed.
static ReplayResult judgeReplay(Replay& r, const RunInfo& run) {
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
    return {ReplayOutcome::Differs, format("differs at the end: logged SEED %ld, replayed %ld",
                                           (long)run.endSeed, (long)(std::int32_t)replayed)};
}

ReplayResult replayRun(std::FILE* file, long long limit, const RunInfo& run) {
    std::string why = uncheckableReason(run);
    if (!why.empty() && !run.ended)
        return {ReplayOutcome::CutOff, "cut off (no END lines); not checked: " + why};
    std::unique_ptr<Replay> replay(new Replay());
    Strategy* a = why.empty() ? replayPlayer(replay.get(), run.nameA, true, why) : nullptr;
    Strategy* b = a != nullptr ? replayPlayer(replay.get(), run.nameB, false, why) : nullptr;
    if (b == nullptr) {
        delete a;
        return {ReplayOutcome::Unchecked, "not checked: " + why};
    }
    bool human =
        dynamic_cast<ReplayHuman*>(a) != nullptr || dynamic_cast<ReplayHuman*>(b) != nullptr;
    replay->computer = !human;
    long long end = run.endOffset > run.startOffset ? run.endOffset : limit;
    if (limit >= 0 && end > limit) end = limit;
    startScanning(replay->log.scanner, file, run.startOffset, run.startLine, end);
    playReplay(*replay, run, a, b, human);
    delete a;
    delete b;
    return judgeReplay(*replay, run);
}

// ---------------------------------------------------------------- repeated games

// Hashes each game the engine plays, as the scanner hashes the logged ones.
class GameHasher : public GameObserver {
  public:
    void moveMade(int cardA, int cardB) override { hash.addMove(cardA, cardB); }
    void gameEnds(int scoreA, int scoreB) override {
        std::uint64_t fromB;
        hash.finish(scoreA, scoreB, last, fromB);
    }
    GameHash hash;
    std::uint64_t last = 0;  // of the game last finished
};

// A computer player of the registry for a logged name, or null.
static Strategy* computerPlayer(const std::string& name) {
    if (!isComputerPlayer(name)) return nullptr;
    return registryPlayer(name);
}

// The games played for the run's pair and card count: found among the recent ones, or made
// (in place of the least recently used of four).
static PlayedGames& playedFor(PlayedPairs& pairs, const RunInfo& run) {
    std::string a = canonicalName(run.nameA), b = canonicalName(run.nameB);
    std::vector<PlayedGames>& recent = pairs.recent;
    size_t at = 0;
    while (at < recent.size() &&
           (recent[at].nameA != a || recent[at].nameB != b || recent[at].cards != run.cards))
        at++;
    if (at == recent.size()) {
        if (recent.size() == 4) recent.erase(recent.begin());
        recent.push_back(PlayedGames());
        at = recent.size() - 1;
        recent[at].nameA = a;
        recent[at].nameB = b;
        recent[at].cards = run.cards;
        recent[at].hash.assign(RandomStates, 0);
        recent[at].next.assign(RandomStates, 0);
    }
    std::rotate(recent.begin() + (long)at, recent.begin() + (long)at + 1, recent.end());
    return recent.back();
}

// The hash of the game played from a start state and the state after it: played through
// the engine, or as the pair played it before.
static bool playFrom(std::uint32_t state, Strategy* a, Strategy* b, Game& game, PlayedGames& played,
                     std::uint64_t& hash, std::uint32_t& next) {
    bool known = state < RandomStates && played.hash[state] != 0;
    if (known) {
        hash = played.hash[state];
        next = played.next[state];
        return true;
    }
    GameHasher hasher;
    setRandomSeed(state);
    if (playGame(game, a, b, &hasher) == GameEnd::Abandoned) return false;
    hash = hasher.last;
    next = getRandomSeed();
    if (state < RandomStates) {
        played.hash[state] = hash;
        played.next[state] = next;
    }
    return true;
}

// Follows the run's games from its starting seed until a game's start state (the state the
// engine's gameStarts reports) is one an earlier game started from.
static void findCycle(RunInfo& run, Strategy* a, Strategy* b,
                      const std::vector<std::uint64_t>& logged, PlayedPairs& pairs) {
    PlayedGames& played = playedFor(pairs, run);
    std::vector<int> startedAt(RandomStates, 0);  // the game that started there, from 1
    long long last = std::min(run.games, (long long)logged.size());
    Game game;
    game.size = run.cards;
    std::uint32_t state = (std::uint32_t)run.startSeed;
    for (long long g = 1; g <= last; g++) {
        if (state < RandomStates && startedAt[state] != 0) {
            run.repeats = Repeats::Yes;
            run.repeatFrom = g;
            run.period = g - startedAt[state];
            return;
        }
        if (state < RandomStates) startedAt[state] = (int)g;
        std::uint64_t hash;
        std::uint32_t next;
        if (!playFrom(state, a, b, game, played, hash, next) || hash != logged[g - 1]) return;
        state = next;
    }
    if (last == run.games) run.repeats = Repeats::No;
}

void judgeRepeats(RunInfo& run, const std::vector<std::uint64_t>& loggedGames,
                  PlayedPairs& played) {
    run.repeats = Repeats::Unknown;
    run.repeatFrom = run.period = 0;
    if (!run.hasNameA || !run.hasNameB || run.games == 0 || run.cards > Suitsize ||
        run.unevenGames > 0 || !isComputerPlayer(run.nameA) || !isComputerPlayer(run.nameB))
        return;
    if (run.distinctMoves == run.games) {  // a start state that came back would repeat its game
        run.repeats = Repeats::No;
        return;
    }
    std::unique_ptr<Strategy> a(computerPlayer(run.nameA));
    std::unique_ptr<Strategy> b(computerPlayer(run.nameB));
    if (a != nullptr && b != nullptr && run.hasStartSeed)
        findCycle(run, a.get(), b.get(), loggedGames, played);
}

}  // namespace tarn
