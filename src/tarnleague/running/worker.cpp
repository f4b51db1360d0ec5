#include "tarnleague/running/worker.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "base/checksum.h"
#include "base/clock.h"
#include "base/text.h"
#include "game/engine.h"
#include "game/random.h"
#include "tarnleague/plan/compress.h"
#include "tarnleague/plan/directory.h"
#include "tarnleague/running/timing.h"

namespace tarn {

namespace {

// Passes a player's every call on, but forfeits unasked at one turn of the game.
class ForfeitingPlayer : public ForwardingStrategy {
  public:
    ForfeitingPlayer(Strategy* player, int cards, int turn)
        : ForwardingStrategy(player), cards(cards), turn(turn) {}
    int chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                   const int* deck) override {
        if (cards - cardsLeft + 1 == turn) return AbandonCard;
        return ForwardingStrategy::chooseCard(cardsLeft, myHand, otherHand, deck);
    }

  private:
    int cards, turn;
};

}  // namespace

// The side that forfeited an abandoned game, -1 for none, and how; sides: the outside
// players behind A and B, or null.
static int forfeitOf(OutsidePlayer* const sides[2], Forfeit& kind) {
    for (int side = 0; side < 2; side++)
        if (sides[side] != nullptr && sides[side]->forfeit() != Forfeit::None) {
            kind = sides[side]->forfeit();
            return side;
        }
    return -1;
}

// playLeagueGame with the outside players behind A and B (or null) known: a unit's games
// look them up once.
static PlayedGame playSeated(std::uint32_t state, Strategy* a, Strategy* b,
                             OutsidePlayer* const outside[2], int cards, GameLog& log,
                             const ForcedForfeit* forced) {
    writeNumberLine(log, LogKey::Seed, (long)state);
    setRandomSeed(state);
    writeStartLines(log, std::time(nullptr), ticks(), a->name.c_str(), b->name.c_str());
    if (outside[0] != nullptr) outside[0]->beginGame(Seat::A, state);
    if (outside[1] != nullptr) outside[1]->beginGame(Seat::B, state);
    std::unique_ptr<ForfeitingPlayer> forfeiting;
    if (forced != nullptr)
        forfeiting =
            std::make_unique<ForfeitingPlayer>(forced->side == 0 ? a : b, cards, forced->turn);
    Strategy* playerA = forced != nullptr && forced->side == 0 ? forfeiting.get() : a;
    Strategy* playerB = forced != nullptr && forced->side == 1 ? forfeiting.get() : b;
    Game game;
    game.size = cards;
    GameEnd end = playGame(game, playerA, playerB, &log);
    PlayedGame played;
    played.score = {game.scoreA, game.scoreB};
    if (end == GameEnd::Abandoned) {
        played.kind = forced != nullptr ? forced->kind : Forfeit::None;
        played.forfeitSide = forced != nullptr ? forced->side : forfeitOf(outside, played.kind);
    }
    if (played.forfeitSide >= 0) {
        bool sideA = played.forfeitSide == 0;
        writeForfeit(log, sideA, played.kind, cards);
        int stakes = forfeitedStakes(cards);
        played.score = {sideA ? 0 : stakes, sideA ? stakes : 0};
    }
    writeEndLines(log, std::time(nullptr), ticks(), getRandomSeed());
    return played;
}

PlayedGame playLeagueGame(std::uint32_t state, Strategy* a, Strategy* b, int cards, GameLog& log,
                          const ForcedForfeit* forced) {
    OutsidePlayer* const outside[2] = {outsidePlayerOf(a), outsidePlayerOf(b)};
    return playSeated(state, a, b, outside, cards, log, forced);
}

GameScore playFromState(std::uint32_t state, Strategy* a, Strategy* b, int cards, GameLog& log) {
    return playLeagueGame(state, a, b, cards, log, nullptr).score;
}

// The forced forfeit of a unit's game, or null.
static const ForcedForfeit* forcedFor(const UnitWork& work, long long unit, long long game) {
    if (work.forced == nullptr) return nullptr;
    auto found = work.forced->find(unit);
    if (found == work.forced->end()) return nullptr;
    for (const ForcedForfeit& f : found->second)
        if (f.game == game) return &f;
    return nullptr;
}

// Counts a game's forfeit into the tally of the pair's first side, which played seat
// firstSeat (0 A, 1 B).
static void countForfeit(Tally& tally, const PlayedGame& game, int firstSeat) {
    if (game.forfeitSide < 0) return;
    long long* counts = game.forfeitSide == firstSeat ? tally.forfeits : tally.otherForfeits;
    counts[forfeitIndex(game.kind)]++;
}

// Plays the unit's games into the open log and tallies them, and what they cost each player;
// false when stopped.
static bool playGames(const UnitWork& work, const Unit& unit, GameLog& log, UnitResult& result,
                      UnitCost& cost) {
    const LeaguePlan& plan = *work.plan;
    PlayerPair pair = planPairs(plan)[(size_t)unit.pair];
    Strategy* first = work.players[(size_t)pair.first];
    Strategy* second = work.players[(size_t)pair.second];
    OutsidePlayer *firstOutside = outsidePlayerOf(first), *secondOutside = outsidePlayerOf(second);
    OutsidePlayer* const firstAsA[2] = {firstOutside, secondOutside};
    OutsidePlayer* const secondAsA[2] = {secondOutside, firstOutside};
    TimedPlayer x(first, firstOutside), y(second, secondOutside);
    const double cpuAtStart = threadCpuSeconds();
    Tally tally;
    std::vector<PairOutcome> outcomes;
    for (int i = 0; i < unit.states; i++) {
        if (work.stop != nullptr && work.stop->load() != 0) return false;
        std::uint32_t state = (*work.states)[(size_t)(unit.firstState + i)];
        PlayedGame one = playSeated(state, &x, &y, firstAsA, plan.cards, log,
                                    forcedFor(work, unit.index, 2LL * i));
        PlayedGame two = playSeated(state, &y, &x, secondAsA, plan.cards, log,
                                    forcedFor(work, unit.index, 2LL * i + 1));
        GameScore fromFirst = {two.score.theirs, two.score.mine};
        addTally(tally, gamePairTally(one.score, fromFirst));
        if (keepsOutcomes(plan)) outcomes.push_back(gamePairOutcome(one.score, fromFirst));
        countForfeit(tally, one, 0);
        countForfeit(tally, two, 1);
        if (work.gamesPlayed != nullptr) work.gamesPlayed->fetch_add(2);
    }
    result.unit = unit.index;
    result.first = pair.first;
    result.second = pair.second;
    result.states = unit.states;
    result.tally = tally;
    result.outcomes = outcomes;
    cost.unit = unit.index;
    cost.first = pair.first;
    cost.second = pair.second;
    cost.sides[0] = x.cost();
    cost.sides[1] = y.cost();
    const bool own[2] = {!x.outsidePlayer(), !y.outsidePlayer()};
    shareUnitCpu(cost.sides, own, threadCpuSeconds() - cpuAtStart);
    return true;
}

// Marks the outcome failed at a step with the current errno value.
static void failAt(UnitOutcome& outcome, const char* step, int error) {
    outcome.status = UnitStatus::Failed;
    outcome.step = step;
    outcome.error = error != 0 ? error : EIO;
}

// Plays the unit's games into its log, gathered in memory: the header line, then every game;
// false with the outcome set when they were stopped.
static bool playIntoText(const UnitWork& work, long long index, std::string& text,
                         UnitOutcome& outcome) {
    Unit unit = planUnit(*work.plan, index);
    GameLog log;
    if (work.logs != LogForm::None) {
        log.holdLines = true;
        // About what the games' lines take: their SEED, start and end lines and a MOVES line
        // a card, for each of the unit's games, so that the text is not copied as it grows.
        log.pending.reserve((size_t)unit.states * 2 * (220 + 12 * (size_t)work.plan->cards));
        std::string header = unitLogHeader(*work.plan, index);
        writeLogLine(log, "LEAGUE_UNIT", header.c_str() + std::strlen("LEAGUE_UNIT "));
    }
    bool played = playGames(work, unit, log, outcome.result, outcome.cost);
    text.swap(log.pending);
    if (!played) outcome.status = UnitStatus::Stopped;
    return played;
}

// Writes the unit's log in the form it is kept in, compressed first for gzip, to a temporary
// file flushed to the disk, and records its length and checksum; 0 or an errno value, step
// set.
static int writeLog(const UnitWork& work, long long index, const std::string& text,
                    const std::string& temporary, LogRecord& record, const char*& step) {
    record.name = unitLogName(index, work.logs);
    std::string compressed;
    if (work.logs == LogForm::Gzip) {
        step = "compress";
        int error = gzipText(text, compressed);
        if (error != 0) return error;
    }
    const std::string& bytes = work.logs == LogForm::Gzip ? compressed : text;
    record.bytes = (long long)bytes.size();
    record.checksum = fnv1a64(bytes.data(), bytes.size());
    return writeFileSynced(temporary, bytes, &step);
}

UnitOutcome playUnit(const UnitWork& work, long long index) {
    UnitOutcome outcome;
    std::string text;
    if (!playIntoText(work, index, text, outcome)) return outcome;
    outcome.result.league = unitLeagueKey(*work.plan, index);
    bool logged = work.logs != LogForm::None;
    std::string logPath = logged ? work.dir + "/" + unitLogName(index, work.logs) : "";
    std::string temporary = logged ? temporaryPath(logPath) : "";
    const char* step = "write";
    int error = logged ? writeLog(work, index, text, temporary, outcome.result.log, step) : 0;
    // A log of the unit in another form, left by an earlier run that did not count it, goes
    // before the new one does: a unit has one log.
    for (LogForm form : {LogForm::Plain, LogForm::Gzip})
        if (error == 0 && form != work.logs)
            unlink((work.dir + "/" + unitLogName(index, form)).c_str());
    if (error == 0) {
        step = "commit";
        error = writeFileAtomically(unitCostPath(work.dir, index), formatCost(outcome.cost));
    }
    if (error == 0)
        error = writeFileAtomically(unitResultPath(work.dir, index), formatResult(outcome.result));
    if (error == 0 && logged && rename(temporary.c_str(), logPath.c_str()) != 0) error = errno;
    if (error != 0) {
        if (logged) unlink(temporary.c_str());
        failAt(outcome, step, error);
    }
    return outcome;
}

}  // namespace tarn
