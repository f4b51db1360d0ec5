#include "tarnsolve/position.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "base/base.h"
#include "base/text.h"
#include "exact/bestresponse.h"
#include "exact/dealsolver.h"
#include "outside/outsidepolicy.h"
#include "outside/roster.h"
#include "players/playermodel.h"
#include "players/registry.h"

namespace tarn {

namespace {

// Two cards of the best response whose values are this close are equally good.
constexpr double EqualCardValues = 1e-9;

// Below this a number prints as 0.000000: half the last of the answer's six decimals.
constexpr double PrintedAsZero = 5e-7;

// A number as the answer prints it: six decimals, no negative zero.
std::string number(double x) {
    if (std::fabs(x) < PrintedAsZero) x = 0;
    return format("%.6f", x);
}

// A value of the win objective (the chance of winning less the chance of losing) as the
// chance of winning, a tie counting half.
double chanceOf(double value) {
    return (1 + value) / 2;
}

void printAnswer(const Options& o, double value, const double* mix, const double* cardValues) {
    const int n = o.cards;
    const bool win = o.objective == DealObjective::Win;
    double cardChances[Suitsize];
    if (win) {
        value = chanceOf(value);
        for (int i = 0; i < n; ++i) cardChances[i] = chanceOf(cardValues[i]);
        cardValues = cardChances;
    }
    if (o.json) {
        std::string s = std::string(win ? "{\"objective\": \"win\", " : "{") +
                        "\"value\": " + number(value) + ", \"strategy\": {";
        for (int i = 0; i < n; ++i)
            s += format("%s\"%d\": ", i ? ", " : "", o.first[i]) + number(mix[i]);
        s += "}, \"card_values\": {";
        for (int i = 0; i < n; ++i)
            s += format("%s\"%d\": ", i ? ", " : "", o.first[i]) + number(cardValues[i]);
        std::printf("%s}}\n", s.c_str());
        return;
    }
    if (win)
        std::printf("chance of winning for the first side: %s\n", number(value).c_str());
    else if (o.against.empty())
        std::printf("value for the first side: %s\n", number(value).c_str());
    else
        std::printf("value of the best response to %s: %s\n", o.against.c_str(),
                    number(value).c_str());
    std::printf(win ? "card  probability       chance\n" : "card  probability        value\n");
    for (int i = 0; i < n; ++i)
        std::printf("%4d  %11s  %11s\n", o.first[i], number(mix[i]).c_str(),
                    number(cardValues[i]).c_str());
}

// Says why the position is not solved; the status of that.
int refuse(const std::string& why) {
    std::fprintf(stderr, "tarnsolve: the position cannot be solved: %s\n", why.c_str());
    return 1;
}

long long stakesAndCarry(const DealPosition& p) {
    long long total = p.carry;
    for (int i = 0; i < p.cards; ++i) total += p.stakes[i];
    return total;
}

// The limit of the objective that the position passes, or "".
std::string objectiveLimit(const DealPosition& p, DealObjective objective) {
    const long long total = stakesAndCarry(p);
    if (objective == DealObjective::Points && total > DealPointsMaxTotal)
        return format(
            "the stakes and the carry add up to %lld, more than the %d points the "
            "points objective takes",
            total, DealPointsMaxTotal);
    if (objective == DealObjective::Win && total > DealWinMaxTotal)
        return format(
            "the stakes and the carry add up to %lld, more than the %d points the win "
            "objective takes (the score difference must fit its state)",
            total, DealWinMaxTotal);
    if (objective == DealObjective::Win && std::abs(p.lead) > DealWinMaxTotal)
        return format("a lead of %d is more than the %d points the win objective takes", p.lead,
                      DealWinMaxTotal);
    return "";
}

// The limit of a best response to policy (the player called name) that the position passes,
// or "".
std::string policyLimit(DealPolicy& policy, const DealPosition& p, const std::string& name) {
    for (int i = 0; policy.readsValues() && i < p.cards; ++i)
        for (int card : {p.first[i], p.second[i]})
            if (card > PolicyMaxCard)
                return format("%s reads card values, and cards must be 1 to %d against it, not %d",
                              name.c_str(), PolicyMaxCard, card);
    const long long total = stakesAndCarry(p) + std::abs(p.lead);
    if (policy.readsLead() && total > DealWinMaxTotal)
        return format(
            "%s reads the score, and the stakes and the carry must add up to at most %d "
            "against it, not %lld",
            name.c_str(), DealWinMaxTotal, total);
    return "";
}

// The best response to an outside player, its mix asked at every state; -1, or the exit
// status after the message of a player that cannot start or does not answer mix.
int respondToOutside(Options& o, const EngineDefinition& d, const DealPosition& p, double& value,
                     double* cardValues, DealStatus& status) {
    OutsidePlayer player(d, errorFileOf(o.roster.errorDir, d.name, 0));
    StartFailure failure;
    if (!player.start(failure)) {
        std::fprintf(stderr, "tarnsolve: player %s cannot start: %s\n", d.name.c_str(),
                     startFailureText(failure, d.time.hang).c_str());
        return UsageStatus;
    }
    if (!player.features().mix) {
        std::fprintf(stderr, "tarnsolve: %s does not answer mix, so its play is not known\n",
                     d.name.c_str());
        return UsageStatus;
    }
    OutsidePolicy policy(player);
    const std::string limit = policyLimit(policy, p, d.name);
    if (!limit.empty()) return refuse(limit);
    status = bestResponse(p, policy, &value, cardValues);
    if (!policy.answered()) {
        std::fprintf(stderr, "tarnsolve: %s stopped answering mix\n", d.name.c_str());
        return 1;
    }
    o.against = d.name;
    return -1;
}

// The best response to the --against player (a player of the registry whose play is known,
// or an outside player); -1, or the exit status after a message.
int respondTo(Options& o, const DealPosition& p, double& value, double* cardValues,
              DealStatus& status) {
    if (const EngineDefinition* d = definitionOf(o.roster, o.against))
        return respondToOutside(o, *d, p, value, cardValues, status);
    std::unique_ptr<Strategy> player;
    const Lookup found = findLeagueStrategy(o.against.c_str(), player);
    PlayerModel model;
    if (found == Lookup::Found) model = modelOf(player.get());
    if (model.policy == nullptr) {
        std::fprintf(stderr, "tarnsolve: %s is no computer player whose play is known\n",
                     o.against.c_str());
        std::fputs(leagueStrategyListing().c_str(), stderr);
        return UsageStatus;
    }
    o.against = player->name;
    const std::string limit = policyLimit(*model.policy, p, o.against);
    if (!limit.empty()) return refuse(limit);
    status = bestResponse(p, *model.policy, &value, cardValues);
    return -1;
}

}  // namespace

int solvePosition(Options& o) {
    DealPosition p;
    p.cards = o.cards;
    for (int i = 0; i < o.cards; ++i) {
        p.stakes[i] = o.deck[i];
        p.first[i] = o.first[i];
        p.second[i] = o.second[i];
    }
    p.carry = o.carry;
    p.lead = o.lead;
    double mix[Suitsize] = {}, cardValues[Suitsize] = {}, value = 0;
    DealStatus status;
    if (o.against.empty()) {
        const std::string limit = objectiveLimit(p, o.objective);
        if (!limit.empty()) return refuse(limit);
        DealTable table;
        status = solveDeal(p, o.objective, &table, &value);
        DealTurnSolution turn;
        if (status == DealStatus::Solved)
            status = solveDealTurn(&table, o.cards, p.first, p.second, 0, p.lead, &turn);
        for (int i = 0; i < o.cards; ++i)
            mix[i] = turn.firstMix[i], cardValues[i] = turn.firstCardValue[i];
    } else {
        const std::string limit = objectiveLimit(p, DealObjective::Points);
        if (!limit.empty()) return refuse(limit);
        int stopped = respondTo(o, p, value, cardValues, status);
        if (stopped >= 0) return stopped;
        // The best response plays its best card, the lowest of equal ones.
        int best = 0;
        for (int i = 1; i < o.cards; ++i)
            if (cardValues[i] > cardValues[best] + EqualCardValues ||
                (cardValues[i] > cardValues[best] - EqualCardValues && p.first[i] < p.first[best]))
                best = i;
        mix[best] = 1;
    }
    if (status != DealStatus::Solved) {
        std::fprintf(stderr, "tarnsolve: the position cannot be solved\n");
        return 1;
    }
    printAnswer(o, value, mix, cardValues);
    return 0;
}

}  // namespace tarn
