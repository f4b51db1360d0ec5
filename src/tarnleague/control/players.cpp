#include "tarnleague/control/players.h"

#include <cctype>
#include <string>
#include <utility>

#include "base/text.h"
#include "players/registry.h"
#include "tarnleague/control/cmdline.h"

namespace tarn {

Status resolvePlayers(LeaguePlan& plan, Players& players) {
    for (std::string& name : plan.players) {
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

std::vector<Strategy*> playerPointers(const Players& players) {
    std::vector<Strategy*> pointers;
    for (const std::unique_ptr<Strategy>& p : players) pointers.push_back(p.get());
    return pointers;
}

}  // namespace tarn
