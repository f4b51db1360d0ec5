/*
 * Works out from a few settings which games a league plays and how they are cut into units,
 * without storing a list of units. The pairs, the start states and the units' numbers follow from
 * the plan alone, so separate shards agree on them without talking to each other. formatPlan gives
 * the plan one exact text, and parsePlan, sameLeague, extendsLeague and leagueKey all rest on
 * comparing or hashing that text. In an extended league stagePlan recovers the plan of an earlier
 * stage, so older units keep their numbers and keys.
 */
#include "tarnleague/plan/plan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "base/base.h"
#include "base/checksum.h"
#include "base/splitmix.h"
#include "base/text.h"
#include "game/random.h"

namespace tarn {

// ---------------------------------------------------------------- pairs and units

std::vector<PlayerPair> planPairs(const LeaguePlan& plan) {
    std::vector<PlayerPair> pairs;
    int n = (int)plan.players.size();
    // Three players give (0,1), (0,2), (1,2), and a gauntlet keeps the first two. A fourth player
    // puts (0,3) before (1,2), so a pair's place in this list can change when a league grows.
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            if (!plan.gauntlet || i == 0) pairs.push_back({i, j});
    return pairs;
}

long long statesPerPair(const LeaguePlan& plan) {
    return plan.choice == StateChoice::Sample ? plan.games : RandomStates;
}

int unitStates(const LeaguePlan& plan) {
    if (plan.choice == StateChoice::All) return 1024;
    if (plan.choice == StateChoice::Sprt) return 32;
    // Rounds up, then clamps: 1000 games give 63 states in a unit, 100 give 7 raised to 16, and
    // 20000 give 1250 lowered to 1024.
    long long sixteenth = (plan.games + 15) / 16;
    return (int)std::min(std::max(sixteenth, 16LL), 1024LL);
}

// Chunks of unitStates in every pair's sequence.
static long long chunksPerPair(const LeaguePlan& plan) {
    long long size = unitStates(plan);
    // Rounds up so that a short last chunk counts: 100 games in units of 16 make 7 chunks, the
    // last with 4 states.
    return (statesPerPair(plan) + size - 1) / size;
}

// The pairs a stage adds: those whose second player came in at that stage.
static std::vector<PlayerPair> stagePairs(const LeaguePlan& plan, size_t stage) {
    // The second index is the larger of a pair, so it alone tells whether a newcomer plays.
    // Growing from 3 players to 4 adds (0,3), (1,3) and (2,3).
    int before = stage == 0 ? 0 : (int)stagePlan(plan, stage - 1).players.size();
    std::vector<PlayerPair> pairs;
    for (PlayerPair pair : planPairs(stagePlan(plan, stage)))
        if (pair.second >= before) pairs.push_back(pair);
    return pairs;
}

long long unitCount(const LeaguePlan& plan) {
    long long pairs = 0;
    // The loop runs to stages.size() inclusive, because the present stage is not listed in stages.
    // The chunks per pair do not depend on the players, so one factor serves every stage.
    for (size_t stage = 0; stage <= plan.stages.size(); stage++)
        pairs += (long long)stagePairs(plan, stage).size();
    return chunksPerPair(plan) * pairs;
}

// The stage of a unit, and the number of the first unit of that stage.
static size_t stageOf(const LeaguePlan& plan, long long index, long long& first) {
    first = 0;
    size_t stage = 0;
    // An index beyond the earlier stages falls to the present one; nothing here checks it against
    // unitCount.
    for (; stage < plan.stages.size(); stage++) {
        long long units = chunksPerPair(plan) * (long long)stagePairs(plan, stage).size();
        if (index < first + units) break;
        first += units;
    }
    return stage;
}

// The index must lie in 0 to unitCount - 1. With 3 pairs and 16 states in a unit, local unit 7 is
// pair 7 % 3 = 1 of the stage and chunk 7 / 3 = 2, which starts at position 32.
Unit planUnit(const LeaguePlan& plan, long long index) {
    long long first = 0;
    std::vector<PlayerPair> added = stagePairs(plan, stageOf(plan, index, first));
    long long pairs = (long long)added.size(), local = index - first;
    PlayerPair pair = added[(size_t)(local % pairs)];
    std::vector<PlayerPair> all = planPairs(plan);
    Unit unit;
    unit.index = index;
    // The pair was picked from its stage's list, but unit.pair must point into the whole plan's
    // list, where its place may differ. The search ends because a stage's pairs are all among the
    // whole plan's.
    while (all[(size_t)unit.pair].first != pair.first ||
           all[(size_t)unit.pair].second != pair.second)
        unit.pair++;
    unit.firstState = local / pairs * unitStates(plan);
    // The last chunk may be short and must not run past the pair's sequence.
    unit.states = (int)std::min((long long)unitStates(plan), statesPerPair(plan) - unit.firstState);
    return unit;
}

// Keeps the definitions of the plan's own players only.
static void keepOwnEngines(LeaguePlan& plan) {
    std::vector<EngineDefinition> own;
    // Goes by the current players, so the list of players must be cut before this is called. The
    // order of the definitions is kept.
    for (const EngineDefinition& d : plan.engines)
        if (std::find(plan.players.begin(), plan.players.end(), d.name) != plan.players.end())
            own.push_back(d);
    plan.engines.swap(own);
}

LeaguePlan stagePlan(const LeaguePlan& plan, size_t stage) {
    LeaguePlan then = plan;
    // Any stage from stages.size() on means the plan as it stands.
    if (stage >= plan.stages.size()) return then;
    then.players.resize((size_t)plan.stages[stage]);
    // Only the stages before this one stay, so the copy formats to the text the league had then,
    // and leagueKey gives the key it had then.
    then.stages.resize(stage);
    keepOwnEngines(then);
    return then;
}

bool extendsLeague(const LeaguePlan& plan, const LeaguePlan& grown) {
    if (grown.players.size() <= plan.players.size() || plan.choice == StateChoice::Sprt ||
        plan.shards != 1 || grown.shards != 1)
        return false;
    // Cuts grown back to plan's players and stages, then lets the texts decide, so a difference in
    // cards, seed, states or definitions is caught without a test for each. The stages grown
    // itself lists play no part.
    LeaguePlan cut = grown;
    cut.players.resize(plan.players.size());
    cut.stages = plan.stages;
    keepOwnEngines(cut);
    return formatPlan(cut) == formatPlan(plan);
}

UnitRange shardUnits(const LeaguePlan& plan) {
    long long units = unitCount(plan);
    // Multiplying before dividing makes each shard begin where the one before ends, with no gap or
    // overlap: 10 units in 3 shards give [0,3), [3,6) and [6,10).
    return {units * (plan.shard - 1) / plan.shards, units * plan.shard / plan.shards};
}

// ---------------------------------------------------------------- start states

std::vector<std::uint32_t> startStates(const LeaguePlan& plan) {
    std::vector<std::uint32_t> states((size_t)RandomStates);
    for (size_t i = 0; i < states.size(); i++) states[i] = (std::uint32_t)i;
    if (plan.choice != StateChoice::All) {  // the first statesPerPair places of a shuffle
        std::uint64_t mix = plan.seed;
        size_t wanted = (size_t)statesPerPair(plan);
        // Step i draws from the places not yet settled and never touches place i again, so with
        // one seed a smaller sample is the beginning of a larger one. The last place has nothing
        // left to swap with.
        for (size_t i = 0; i < wanted && i + 1 < states.size(); i++)
            std::swap(states[i], states[i + (size_t)drawBelow(mix, states.size() - i)]);
    }
    states.resize((size_t)statesPerPair(plan));
    return states;
}

// ---------------------------------------------------------------- the plan file

// The shortest "%g" text of a double that reads back to it.
static std::string shortest(double value) {
    // 17 significant digits bring back any finite double, so this is the fallback: 0.05 would be
    // 0.050000000000000003, but one digit already reads back to it.
    std::string best = format("%.17g", value);
    for (int digits = 1; digits < 17; digits++) {
        std::string text = format("%.*g", digits, value);
        // Lengths are compared because fewer digits can make a longer text: 100 with one digit is
        // 1e+02.
        if (std::strtod(text.c_str(), nullptr) == value && text.size() < best.size()) best = text;
    }
    return best;
}

// Indexed by the value of StateChoice, so the order must follow the enum's.
static const char* const choiceNames[] = {"sample", "all", "sprt"};

// This text is hashed for league keys and compared by parsePlan, so a change in wording, order or
// spacing gives leagues new keys and makes plan files already written unreadable.
std::string formatPlan(const LeaguePlan& plan) {
    std::string text = "tarnleague plan 1\nplayers";
    for (const std::string& p : plan.players) text += " " + p;
    if (!plan.stages.empty()) text += "\nearlier_players";
    for (int n : plan.stages) text += format(" %d", n);
    for (const EngineDefinition& d : plan.engines) text += "\nengine " + formatDefinition(d);
    text += format("\ncards %d\npairs %s\nstates %s", plan.cards,
                   plan.gauntlet ? "gauntlet" : "round-robin", choiceNames[(int)plan.choice]);
    if (plan.choice == StateChoice::Sample) text += format(" %lld", plan.games);
    text += "\n";
    // The seed has no effect when all states are played, so it is left out and cannot make two
    // such leagues differ.
    if (plan.choice != StateChoice::All)
        text += format("seed %llu\n", (unsigned long long)plan.seed);
    if (plan.choice == StateChoice::Sprt)
        text += "sprt " + shortest(plan.sprt.elo0) + " " + shortest(plan.sprt.elo1) + " " +
                shortest(plan.sprt.alpha) + " " + shortest(plan.sprt.beta) + "\n";
    text += format("unit_states %d\nunits %lld\nshard %d/%d\n", unitStates(plan), unitCount(plan),
                   plan.shard, plan.shards);
    return text;
}

// Takes up one line of a plan file; false when it does not fit.
static bool planLine(const std::string& key, std::istringstream& in, LeaguePlan& plan) {
    std::string word;
    if (key == "players") {
        while (in >> word) plan.players.push_back(word);
        return true;
    }
    if (key == "engine") {
        std::string rest, word;
        // A definition may hold blanks, so the rest of the line is taken whole after the blanks
        // that follow the key.
        std::getline(in >> std::ws, rest);
        EngineDefinition d;
        if (parseDefinition(rest, d, word) != DefinitionStatus::Ok) return false;
        plan.engines.push_back(d);
        return true;
    }
    if (key == "earlier_players") {
        int n = 0;
        while (in >> n) plan.stages.push_back(n);
        // The end of the line must be what stopped the reading; a word that is no number stops it
        // earlier and is refused.
        return in.eof() && !plan.stages.empty();
    }
    if (key == "pairs") {
        if (!(in >> word)) return false;
        plan.gauntlet = word == "gauntlet";
        return plan.gauntlet || word == "round-robin";
    }
    if (key == "states") {
        if (!(in >> word)) return false;
        for (int c = 0; c < 3; c++)
            if (word == choiceNames[c]) plan.choice = (StateChoice)c;
        // An unknown word leaves choice as it was, so its name cannot equal the word and the line
        // is refused.
        if (word != choiceNames[(int)plan.choice]) return false;
        return plan.choice != StateChoice::Sample || (bool)(in >> plan.games);
    }
    if (key == "cards") return (bool)(in >> plan.cards);
    if (key == "seed") {
        unsigned long long seed = 0;
        bool ok = (bool)(in >> seed);
        plan.seed = seed;
        return ok;
    }
    if (key == "sprt")
        return (bool)(in >> plan.sprt.elo0 >> plan.sprt.elo1 >> plan.sprt.alpha >> plan.sprt.beta);
    if (key == "shard") {
        char slash = 0;
        return (in >> plan.shard >> slash >> plan.shards) && slash == '/';
    }
    return key == "unit_states" || key == "units";  // derived: checked by the round trip
}

bool parsePlan(const std::string& text, LeaguePlan& plan) {
    // Starting from a fresh plan matters because planLine appends to its lists. On false, plan may
    // be left partly filled.
    plan = LeaguePlan();
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != "tarnleague plan 1") return false;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string key;
        if (!(in >> key) || !planLine(key, in, plan)) return false;
    }
    bool sane =
        plan.players.size() >= 2 && plan.cards >= 1 && plan.cards <= Suitsize && plan.shards >= 1 &&
        plan.shard >= 1 && plan.shard <= plan.shards &&
        (plan.choice != StateChoice::Sample || (plan.games >= 1 && plan.games <= RandomStates));
    // Each definition is of a player, in the players' order.
    size_t next = 0;
    // Each search starts after the player found last, so a definition that is out of order,
    // repeated or of no player is not found.
    for (const EngineDefinition& d : plan.engines) {
        auto at = std::find(plan.players.begin() + (long)next, plan.players.end(), d.name);
        sane = sane && at != plan.players.end();
        if (at != plan.players.end()) next = (size_t)(at - plan.players.begin()) + 1;
    }
    // Stages must rise strictly from at least 2 and stay below the present number of players,
    // since stagePlan cuts the list of players to these sizes.
    for (size_t k = 0; k < plan.stages.size(); k++)
        sane = sane && plan.stages[k] >= 2 && (k == 0 || plan.stages[k] > plan.stages[k - 1]) &&
               plan.stages[k] < (int)plan.players.size() && plan.choice != StateChoice::Sprt;
    // Writing the plan again and comparing catches what planLine lets through: repeated or
    // misplaced lines, odd spacing, or unit counts that do not follow from the plan. sane comes
    // first, so formatPlan works on values within range.
    return sane && formatPlan(plan) == text;
}

bool sameLeague(const LeaguePlan& a, const LeaguePlan& b) {
    LeaguePlan x = a, y = b;
    // Both numbers are set alike on both sides, so the shard line cannot tell the texts apart.
    x.shard = x.shards = y.shard = y.shards = 1;
    return formatPlan(x) == formatPlan(y);
}

std::string leagueKey(const LeaguePlan& plan) {
    LeaguePlan whole = plan;
    whole.shard = whole.shards = 1;
    std::string text = formatPlan(whole);
    return hex16(fnv1a64(text.data(), text.size()));
}

std::string unitLeagueKey(const LeaguePlan& plan, long long unit) {
    long long first = 0;
    // The key is that of the plan as it stood when the unit's pairs came in, so units finished
    // before an extension still match. first is only needed for the call.
    return leagueKey(stagePlan(plan, stageOf(plan, unit, first)));
}

std::string unitLogHeader(const LeaguePlan& plan, long long unit) {
    // There is no newline at the end, as checkStoredLog compares this with a line whose newline is
    // taken off.
    return format("LEAGUE_UNIT %lld ", unit) + unitLeagueKey(plan, unit);
}

}  // namespace tarn
