/*
 * Collects the definitions of outside players and turns names into players, trying the definitions
 * before the built-in strategies. Definitions from an option or a file pass through one check that
 * keeps names unique. For replays, RosterStrategies owns the outside players it has created and
 * hands out forwarding wrappers, so a player can serve one replay after another. startReplay must
 * come before the create calls of each replay, since create records the seats in the order it is
 * called.
 */
#include "outside/roster.h"

#include <cstring>

#include "base/text.h"
#include "game/forwarding.h"
#include "outside/outsideplayer.h"

namespace tarn {

// Adds a definition whose name is free; "" or the message.
static std::string addDefinition(Roster& roster, const EngineDefinition& d, const char* option) {
    std::unique_ptr<Strategy> builtIn;
    // Any result but Unknown refuses the name; the strategy found along the way is discarded.
    if (findLeagueStrategy(d.name.c_str(), builtIn) != Lookup::Unknown)
        return format("%s: %s is the name of a player of tarn's own", option, d.name.c_str());
    if (definitionOf(roster, d.name) != nullptr)
        return format("%s: %s is defined twice", option, d.name.c_str());
    roster.definitions.push_back(d);
    return "";
}

std::string defineEngine(Roster& roster, const std::string& text) {
    EngineDefinition d;
    std::string word;
    DefinitionStatus status = parseDefinition(text, d, word);
    if (status != DefinitionStatus::Ok)
        return format("--engine: %s%s%s", definitionProblem(status), word.empty() ? "" : ": ",
                      word.c_str());
    return addDefinition(roster, d, "--engine");
}

std::string defineEngines(Roster& roster, const std::string& path) {
    EnginesFile file;
    int error = readEnginesFile(path, file);
    // EINVAL with a line number means a definition did not parse; any other error is reported as a
    // failure to read the file.
    if (error == EINVAL && file.badLine > 0)
        return format("--engines %s, line %ld: %s%s%s", path.c_str(), file.badLine,
                      definitionProblem(file.status), file.word.empty() ? "" : ": ",
                      file.word.c_str());
    if (error != 0)
        return format("--engines: cannot read %s: %s", path.c_str(), std::strerror(error));
    std::string option = "--engines " + path;
    // Stops at the first definition refused; those added before it stay in the roster.
    for (const EngineDefinition& d : file.definitions) {
        std::string message = addDefinition(roster, d, option.c_str());
        if (!message.empty()) return message;
    }
    return "";
}

const EngineDefinition* definitionOf(const Roster& roster, const std::string& name) {
    return findDefinition(roster.definitions, name);
}

ErrorFile errorFileOf(const std::string& dir, const std::string& name, int worker) {
    ErrorFile file;
    // Directory "logs", name "bob" and worker 2 give "logs/bob.2.stderr"; worker 0 gives
    // "logs/bob.stderr".
    file.path = dir + "/" + name + (worker > 0 ? "." + std::to_string(worker) : "") + ".stderr";
    return file;
}

Resolution resolvePlayer(const Roster& roster, const char* name) {
    const EngineDefinition* d = definitionOf(roster, name);
    if (d == nullptr) return resolveStrategyName(name, Voice::Companion);
    Resolution r;
    r.lookup = Lookup::Found;
    r.player = std::make_unique<OutsidePlayer>(*d, errorFileOf(roster.errorDir, d->name, 0));
    return r;
}

// An outside player kept across replays, and whether the replay under way uses it.
struct RosterStrategies::Kept {
    // Owned here while the wrappers and the seat list hold plain pointers to it, so it must
    // outlive both.
    std::unique_ptr<OutsidePlayer> player;
    bool inUse = false;
};

// Tells the players of the replay under way their seats and each game's seed.
class RosterStrategies::Seats : public GameObserver {
  public:
    explicit Seats(RosterStrategies& owner) : owner(owner) {}
    void gameStarts(std::uint32_t state) override {
        // The seats are looked up at each game's start, so one observer follows whatever the
        // current replay has created; a seat not filled by an outside player is null.
        SeatAnnouncer seats(owner.made.size() > 0 ? owner.made[0] : nullptr,
                            owner.made.size() > 1 ? owner.made[1] : nullptr);
        seats.gameStarts(state);
    }

  private:
    RosterStrategies& owner;
};

// The announcer keeps a reference to this object, which must therefore stay at its address.
RosterStrategies::RosterStrategies(const Roster& roster)
    : roster(roster), announcer(std::make_unique<Seats>(*this)) {}

RosterStrategies::~RosterStrategies() = default;

// Frees the kept players for reuse without destroying them.
void RosterStrategies::startReplay() {
    made.clear();
    for (auto& k : kept) k->inUse = false;
}

GameObserver& RosterStrategies::seats() {
    return *announcer;
}

// Changes the players already kept and remembers the number for those created later.
void RosterStrategies::useWorkerFiles(int number) {
    worker = number;
    for (auto& k : kept)
        k->player->setErrorFile(errorFileOf(roster.errorDir, k->player->name, worker));
}

std::unique_ptr<Strategy> RosterStrategies::create(const char* name) {
    why.clear();
    const EngineDefinition* d = definitionOf(roster, name);
    if (d == nullptr) {
        // The null entry holds the built-in player's place, so that the next player created still
        // lands in seat 1.
        made.push_back(nullptr);
        return leagueStrategies.create(name);
    }
    Kept* free = nullptr;
    for (auto& k : kept)
        if (!k->inUse && k->player->name == d->name) free = k.get();
    if (free == nullptr) {
        kept.push_back(std::make_unique<Kept>());
        free = kept.back().get();
        free->player =
            std::make_unique<OutsidePlayer>(*d, errorFileOf(roster.errorDir, d->name, worker));
    }
    StartFailure failure;
    // A reused player goes through start as well. On failure it is neither marked in use nor
    // seated, and why tells the reason.
    if (!free->player->start(failure)) {
        why = format("player %s cannot start: %s", d->name.c_str(),
                     startFailureText(failure, d->time.hang).c_str());
        return nullptr;
    }
    if (!replayable(free->player->features())) {
        why = format("%s is not replayable", d->name.c_str());
        return nullptr;
    }
    free->inUse = true;
    made.push_back(free->player.get());
    // The caller owns only the wrapper; destroying it leaves the player in kept.
    return std::make_unique<ForwardingStrategy>(free->player.get());
}

}  // namespace tarn
