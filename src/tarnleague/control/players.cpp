#include "tarnleague/control/players.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <utility>

#include "base/text.h"
#include "players/registry.h"
#include "tarnleague/control/cmdline.h"

namespace tarn {

Status resolvePlayers(LeaguePlan& plan, const Roster& roster, Players& players) {
    Roster all = roster;
    for (const EngineDefinition& d : plan.engines)
        if (definitionOf(all, d.name) == nullptr) all.definitions.push_back(d);
    plan.engines.clear();
    for (std::string& name : plan.players) {
        if (const EngineDefinition* d = definitionOf(all, name)) {
            for (const std::unique_ptr<Strategy>& p : players)
                if (equalsIgnoreCase(p->name.c_str(), d->name.c_str()))
                    return failure(UsageStatus, name + " is named twice");
            players.push_back(std::make_unique<OutsidePlayer>(*d, ErrorFile()));
            plan.engines.push_back(*d);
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
        // Names are taken without regard to case, and every player's own name is in lower
        // case: the league keeps that spelling, in its plan and its logs alike.
        std::string lower = name;
        for (char& ch : lower) ch = (char)std::tolower((unsigned char)ch);
        if (lower != name) {
            Resolution again = resolveStrategyName(lower.c_str(), Voice::Companion);
            if (again.lookup == Lookup::Found) {
                players.back() = std::move(again.player);
                player = players.back().get();
            }
        }
        for (size_t j = 0; j + 1 < players.size(); j++)
            if (equalsIgnoreCase(players[j]->name.c_str(), player->name.c_str()))
                return failure(UsageStatus, name + " is named twice");
        name = player->name;
    }
    return done();
}

Status checkOutsidePlayers(const Players& players, const std::string& dir) {
    for (OutsidePlayer* p : outsidePlayers(players)) {
        p->setErrorFile(errorFileOf(dir, p->name, 0));
        StartFailure failure;
        bool started = p->start(failure);
        p->stop();
        if (!started)
            return tarn::failure(UsageStatus,
                                 "player " + p->name + " cannot start: " +
                                     startFailureText(failure, p->definition().time.hang));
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
