// The players a companion offers by name: the league registry's, and the outside players that
// --engine and --engines define (a definition's name matches without regard to case, and is
// none of the registry's).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/engine.h"
#include "game/strategy.h"
#include "outside/definition.h"
#include "outside/outsideplayer.h"
#include "outside/process.h"
#include "players/registry.h"

namespace tarn {

struct Roster {
    std::vector<EngineDefinition> definitions;
    std::string errorDir = ".";  // where the standard error files of its players go
};

// Takes an --engine definition, or the definitions of an --engines file, into the roster; ""
// or the message of a usage error (the option, then what is wrong).
std::string defineEngine(Roster& roster, const std::string& definition);
std::string defineEngines(Roster& roster, const std::string& path);

// The definition of an outside player's name, or null.
const EngineDefinition* definitionOf(const Roster& roster, const std::string& name);

// The file an outside player's standard error goes to: DIR/NAME.stderr, or for worker K (from
// 1) DIR/NAME.K.stderr.
ErrorFile errorFileOf(const std::string& dir, const std::string& name, int worker);

// A player by name: an outside player for a definition (not started yet, its standard error
// into the roster's directory), else the registry's as resolveStrategyName gives it in a
// companion's voice.
Resolution resolvePlayer(const Roster& roster, const char* name);

// The roster's players as one factory, for a replay of logged runs: create gives the
// registry's players as the league registry makes them, and for an outside player one that
// forwards to a player kept for the whole life of the factory (started once, in each process
// that uses it), only when it starts and is replayable; otherwise null, with why saying so.
// The players made after startReplay are the next replay's, the first its player A; seats
// tells their outside players each game's seat and seed as the game starts.
class RosterStrategies : public StrategyFactory {
  public:
    explicit RosterStrategies(const Roster& roster);
    ~RosterStrategies() override;
    std::unique_ptr<Strategy> create(const char* name) override;
    void printHelp(std::FILE* out) override { printLeagueStrategyHelp(out); }
    void startReplay();
    GameObserver& seats();
    // From now on the standard error of the players started here goes to the files of that
    // worker (a process forked to replay runs).
    void useWorkerFiles(int worker);
    std::string why;

  private:
    struct Kept;
    class Seats;
    const Roster& roster;
    int worker = 0;  // whose files the players' standard error goes to, 0 for this process's
    std::vector<std::unique_ptr<Kept>> kept;
    std::vector<OutsidePlayer*> made;  // by the replay under way, in order
    std::unique_ptr<Seats> announcer;
};

}  // namespace tarn
