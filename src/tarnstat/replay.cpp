#include "tarnstat/replay.h"

#include <algorithm>
#include <map>
#include <memory>

#include "base/base.h"
#include "base/text.h"
#include "game/engine.h"
#include "game/random.h"
#include "game/seedrecovery.h"
#include "game/strategy.h"
#include "players/registry.h"

namespace tarn {

void ReplayCounts::add(ReplayOutcome outcome) {
    if (outcome == ReplayOutcome::Exact) exact++;
    if (outcome == ReplayOutcome::Differs) differing++;
    if (outcome == ReplayOutcome::Unchecked) unchecked++;
    if (outcome == ReplayOutcome::CutOff) cutOff++;
}

// Why a run cannot be replayed, or empty when it can.
static std::string uncheckableReason(const RunInfo& run) {
    if (!run.hasStartSeed)
        return run.number == 1 ? "first run in the file: its starting seed is not logged"
                               : "no SEED line before it: its starting seed is not logged";
    return replayObstacle(run);
}

// The player of a logged name (tarn's and the league's players), or null (a name holding a
// NUL byte is none that tarn could have been given).
static std::unique_ptr<Strategy> registryPlayer(const std::string& name) {
    if (name.find('\0') != std::string::npos) return nullptr;
    return leagueStrategies.create(name.c_str());
}

bool isComputerPlayer(const std::string& name) {
    static std::map<std::string, bool> known;  // names are few; players are costly to make
    auto found = known.find(name);
    if (found != known.end()) return found->second;
    std::unique_ptr<Strategy> player = registryPlayer(name);
    bool computer = player != nullptr && !player->isInteractive();
    if (known.size() < 4096) known[name] = computer;
    return computer;
}

// The games played for the run's pair and card count: found among the recent ones, or made
// (in place of the least recently used of four).
static PlayedGames& playedFor(PlayedPairs& pairs, const RunInfo& run) {
    std::string a = canonicalName(run.nameA), b = canonicalName(run.nameB);
    std::vector<std::unique_ptr<PlayedGames>>& recent = pairs.recent;
    size_t at = 0;
    while (at < recent.size() &&
           (recent[at]->nameA != a || recent[at]->nameB != b || recent[at]->cards != run.cards))
        at++;
    if (at == recent.size()) {
        if (recent.size() == 4) recent.erase(recent.begin());
        recent.push_back(std::make_unique<PlayedGames>());
        at = recent.size() - 1;
        recent[at]->nameA = a;
        recent[at]->nameB = b;
        recent[at]->cards = run.cards;
    }
    std::rotate(recent.begin() + (long)at, recent.begin() + (long)at + 1, recent.end());
    return *recent.back();
}

// The verdict on a run that cannot be checked.
static ReplayResult notChecked(const RunInfo& run, const std::string& why) {
    return run.ended
               ? ReplayResult{ReplayOutcome::Unchecked, "not checked: " + why}
               : ReplayResult{ReplayOutcome::CutOff, "cut off (no END lines); not checked: " + why};
}

ReplayResult replayRun(std::FILE* file, long long limit, const RunInfo& run, PlayedPairs& played) {
    std::string why = uncheckableReason(run);
    if (!why.empty() && (run.hasStartSeed || !replayObstacle(run).empty()))
        return notChecked(run, why);
    if (run.hasStartSeed) {
        GameMemory* memory = isComputerPlayer(run.nameA) && isComputerPlayer(run.nameB)
                                 ? &playedFor(played, run).memory
                                 : nullptr;
        if (played.players == nullptr)
            return replayLoggedRun(file, limit, run, (std::uint32_t)run.startSeed, run.cards,
                                   leagueStrategies, nullptr, memory);
        RosterStrategies& players = *played.players;
        players.startReplay();
        ReplayResult r = replayLoggedRun(file, limit, run, (std::uint32_t)run.startSeed, run.cards,
                                         players, &players.seats(), memory);
        if (r.outcome == ReplayOutcome::Unchecked && !players.why.empty())
            r.text = "not checked: " + players.why;
        return r;
    }
    const RecoveredSeed found = recoverSeed(file, limit, run, run.cards, leagueStrategies);
    if (found.status == Recovery::Found) {
        ReplayResult r = found.replay;
        r.text += "; " + recoveryNote(found);
        return r;
    }
    if (found.status == Recovery::Ambiguous)
        why += format(
            ", and seeds %lu and %lu around its start time both replay it (no draw of "
            "a computer player tells them apart)",
            (unsigned long)found.seed, (unsigned long)found.other);
    if (found.status == Recovery::None) why += ", and no seed around its start time replays it";
    return notChecked(run, why);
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
static std::unique_ptr<Strategy> computerPlayer(const std::string& name) {
    if (!isComputerPlayer(name)) return nullptr;
    return registryPlayer(name);
}

// The hash of the game played from a start state and the state after it: played through
// the engine, or given back as the pair played it before.
static bool playFrom(std::uint32_t state, Strategy* a, Strategy* b, Game& game, PlayedGames& played,
                     std::uint64_t& hash, std::uint32_t& next) {
    GameHasher hasher;
    setRandomSeed(state);
    if (played.memory.play(game, a, b, &hasher) == GameEnd::Abandoned) return false;
    hash = hasher.last;
    next = getRandomSeed();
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
    std::unique_ptr<Strategy> a = computerPlayer(run.nameA);
    std::unique_ptr<Strategy> b = computerPlayer(run.nameB);
    if (a != nullptr && b != nullptr && run.hasStartSeed)
        findCycle(run, a.get(), b.get(), loggedGames, played);
}

}  // namespace tarn
