/*
 * Turns the names in a league's plan into player objects and tries the outside ones out before
 * play. resolvePlayers looks a name up among the outside definitions first and in the registry
 * second, and writes the spelling it settles on back into the plan, so it must run before the plan
 * is stored or compared. The Players vector owns the objects; the pointer lists made from it are
 * borrowed and last as long as it does.
 */
#include "tarnleague/control/players.h"

#include <cstdio>
#include <string>
#include <utility>

#include "base/text.h"
#include "players/registry.h"
#include "tarnleague/control/cmdline.h"

namespace tarn {

// The name with a blank or a control character shown as C writes it ("\\x01"), in quotes.
static std::string shownName(const std::string& name) {
    // A tab comes out as \x09, while a space stays a space and shows by the quotes. The cast keeps
    // bytes from 0x80 up, negative where char is signed, from passing for control characters.
    std::string shown = "\"";
    for (char c : name)
        shown += (unsigned char)c < 0x20 || c == 0x7f ? format("\\x%02x", (unsigned char)c)
                                                      : std::string(1, c);
    return shown + "\"";
}

// Whether a league's plan can hold the name: one word of visible characters.
static bool plannable(const std::string& name) {
    for (char c : name)
        if ((unsigned char)c <= 0x20 || c == 0x7f) return false;
    // An empty name passes the loop untouched, so it is refused here.
    return !name.empty();
}

Status resolvePlayers(LeaguePlan& plan, const Roster& roster, Players& players) {
    Roster all = roster;
    // The roster's definition wins over one of the same name in the plan.
    for (const EngineDefinition& d : plan.engines)
        if (definitionOf(all, d.name) == nullptr) all.definitions.push_back(d);
    // Refilled below with just the definitions that players of this league use, in player order.
    plan.engines.clear();
    for (const std::string& name : plan.players)
        if (!plannable(name))
            return failure(UsageStatus, "player " + shownName(name) +
                                            ": a league's plan cannot hold a name with a blank "
                                            "or a control character");
    for (std::string& name : plan.players) {
        if (const EngineDefinition* d = definitionOf(all, name)) {
            // Compared without regard to case, and against registry players as well.
            for (const std::unique_ptr<Strategy>& p : players)
                if (equalsIgnoreCase(p->name.c_str(), d->name.c_str()))
                    return failure(UsageStatus, name + " is named twice");
            players.push_back(std::make_unique<OutsidePlayer>(*d, ErrorFile()));
            plan.engines.push_back(*d);
            // name refers into plan.players, so this changes the plan itself.
            name = d->name;
            continue;
        }
        Resolution r = resolveStrategyName(name.c_str(), Voice::Companion);
        if (r.lookup != Lookup::Found) {
            Status s = failure(2, r.message);
            s.players = r.listing;
            return s;
        }
        players.push_back(std::move(r.player));
        Strategy* player = players.back().get();
        if (player->isInteractive())
            return failure(
                2, name + " is the interactive player; a league plays computer players only");
        // Names are taken as tarn takes them, and the league keeps their canonical spelling
        // (lower case but a stake matcher's offset) in its plan and its logs alike.
        std::string canonical = canonicalName(name);
        // The player is built again from the canonical name so that the object carries that
        // spelling too; if that lookup fails, the first one stays.
        if (canonical != name) {
            Resolution again = resolveStrategyName(canonical.c_str(), Voice::Companion);
            if (again.lookup == Lookup::Found) {
                players.back() = std::move(again.player);
                // The assignment above destroyed the object the old pointer led to.
                player = players.back().get();
            }
        }
        // The bound leaves out the last entry, which is the player just added.
        for (size_t j = 0; j + 1 < players.size(); j++)
            if (canonicalName(players[j]->name) == canonicalName(player->name))
                return failure(UsageStatus, name + " is named twice");
        name = player->name;
    }
    return done();
}

Status checkOutsidePlayers(const Players& players, const std::string& dir) {
    for (OutsidePlayer* p : outsidePlayers(players)) {
        p->setErrorFile(errorFileOf(dir, p->name, 0));
        // This local hides the function of the same name, hence tarn::failure below.
        StartFailure failure;
        bool started = p->start(failure);
        // Stopped whether or not the start succeeded, so no return below leaves the program
        // running.
        p->stop();
        if (!started)
            return tarn::failure(UsageStatus,
                                 "player " + p->name + " cannot start: " +
                                     startFailureText(failure, p->definition().time.hang));
        // A notice only; the league goes on with such a player.
        if (!replayable(p->features()))
            std::fprintf(stderr,
                         "tarnleague: %s is not replayable (it does not declare stateless and "
                         "draws, seed or deterministic): its games count, but --check and "
                         "tarnstat --verify do not replay them\n",
                         p->name.c_str());
    }
    return done();
}

std::vector<OutsidePlayer*> outsidePlayers(const Players& players) {
    std::vector<OutsidePlayer*> outside;
    for (const std::unique_ptr<Strategy>& p : players)
        if (auto* o = dynamic_cast<OutsidePlayer*>(p.get())) outside.push_back(o);
    return outside;
}

std::vector<Strategy*> playerPointers(const Players& players) {
    std::vector<Strategy*> pointers;
    for (const std::unique_ptr<Strategy>& p : players) pointers.push_back(p.get());
    return pointers;
}

}  // namespace tarn
