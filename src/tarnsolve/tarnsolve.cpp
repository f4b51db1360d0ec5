#include "tarnsolve/tarnsolve.h"

#include <getopt.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/text.h"
#include "exact/bestresponse.h"
#include "exact/dealsolver.h"
#include "outside/outsidepolicy.h"
#include "outside/roster.h"
#include "players/playermodel.h"
#include "players/registry.h"
#include "tarnsolve/options.h"
#include "tarnsolve/play.h"
#include "tarnsolve/review.h"

namespace tarn {

namespace {

constexpr int UsageStatus = 2;

const char* const usageLines =
    "usage: tarnsolve -cN --deck D1,D2,... [--hands A1,.../B1,...] [--carry C]\n"
    "                 [--against PLAYER] [--json] [--engine DEFINITION] [--engines FILE]\n"
    "       tarnsolve --review LOG [--game K] [--engine DEFINITION] [--engines FILE]\n"
    "       tarnsolve --play [-cN] [-lLOG]\n";

const char* const helpLines =
    "Solves a position of the game exactly: the value for the first side (its expected\n"
    "points minus the other side's from here on, both playing optimally), its equilibrium\n"
    "mix over its cards and each card's value against the other side's mix.\n"
    "options:\n"
    "  -c N                 N cards each, 1 to 13 (default: as many as --deck lists)\n"
    "      --deck D1,D2,... the stakes still to come, in the order they come up\n"
    "      --hands A/B      the first side's cards / the other side's (default 1..N each)\n"
    "      --carry C        the stake carried onto the first stake by ties (default 0)\n"
    "      --against NAME   the first side's best response to that player instead\n"
    "      --json           the answer as JSON: value, strategy, card_values\n"
    "      --review LOG     each turn of the log's games set against the exact solution\n"
    "      --game K         review the Kth game of each run only\n"
    "      --engine DEF     an outside player (see tarn-player(7)): name=NAME cmd=PROGRAM ...\n"
    "      --engines FILE   the outside players of a file, one definition a line\n"
    "      --play           play at tarn's board against the exact player\n"
    "  -l LOG               the log of --play (default tarn.log)\n"
    "  -h, --help           print this help and exit\n"
    "      --version        print the version and exit\n"
    "Usage errors exit with status 2; see tarnsolve(6).\n";

// A number as the answer prints it: six decimals, no negative zero.
std::string number(double x) {
    if (std::fabs(x) < 5e-7) x = 0;
    return format("%.6f", x);
}

void printAnswer(const Options& o, double value, const double* mix, const double* cardValues) {
    const int n = o.cards;
    if (o.json) {
        std::string s = "{\"value\": " + number(value) + ", \"strategy\": {";
        for (int i = 0; i < n; ++i)
            s += format("%s\"%d\": ", i ? ", " : "", o.first[i]) + number(mix[i]);
        s += "}, \"card_values\": {";
        for (int i = 0; i < n; ++i)
            s += format("%s\"%d\": ", i ? ", " : "", o.first[i]) + number(cardValues[i]);
        std::printf("%s}}\n", s.c_str());
        return;
    }
    if (o.against.empty())
        std::printf("value for the first side: %s\n", number(value).c_str());
    else
        std::printf("value of the best response to %s: %s\n", o.against.c_str(),
                    number(value).c_str());
    std::printf("card  probability        value\n");
    for (int i = 0; i < n; ++i)
        std::printf("%4d  %11s  %11s\n", o.first[i], number(mix[i]).c_str(),
                    number(cardValues[i]).c_str());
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
        std::fputs("\n Valid strategies listed below:\n", stderr);
        printLeagueStrategyHelp(stderr);
        return UsageStatus;
    }
    o.against = player->name;
    status = bestResponse(p, *model.policy, &value, cardValues);
    return -1;
}

int solvePosition(Options& o) {
    DealPosition p;
    p.cards = o.cards;
    for (int i = 0; i < o.cards; ++i) {
        p.stakes[i] = o.deck[i];
        p.first[i] = o.first[i];
        p.second[i] = o.second[i];
    }
    p.carry = o.carry;
    double mix[Suitsize] = {}, cardValues[Suitsize] = {}, value = 0;
    DealStatus status;
    if (o.against.empty()) {
        DealTable table;
        status = solveDeal(p, DealObjective::Points, &table, &value);
        DealTurnSolution turn;
        if (status == DealStatus::Solved)
            status = solveDealTurn(&table, o.cards, p.first, p.second, 0, 0, &turn);
        for (int i = 0; i < o.cards; ++i)
            mix[i] = turn.firstMix[i], cardValues[i] = turn.firstCardValue[i];
    } else {
        int stopped = respondTo(o, p, value, cardValues, status);
        if (stopped >= 0) return stopped;
        // The best response plays its best card, the lowest of equal ones.
        int best = 0;
        for (int i = 1; i < o.cards; ++i)
            if (cardValues[i] > cardValues[best] + 1e-9 ||
                (cardValues[i] > cardValues[best] - 1e-9 && p.first[i] < p.first[best]))
                best = i;
        mix[best] = 1;
    }
    if (status != DealStatus::Solved) {
        std::fprintf(stderr, "tarnsolve: the position cannot be solved%s\n",
                     status == DealStatus::BadPosition
                         ? " (cards must be 1 to 26 against a player that reads card values)"
                         : "");
        return 1;
    }
    printAnswer(o, value, mix, cardValues);
    return 0;
}

// The review the options ask for.
int review(const Options& o) {
    ReviewRequest request;
    request.path = o.review;
    request.onlyGame = o.game;
    request.seedGiven = o.seedGiven;
    request.seed = o.seed;
    request.form.json = o.json;
    request.form.verbose = o.verbose;
    request.form.decimals = o.decimals;
    request.form.objective = o.objective;
    RosterStrategies players(o.roster);
    return reviewLog(request, players, stderr);
}

}  // namespace

int tarnsolveMain(int argc, char** argv) {
    Options o;
    const std::string error = readOptions(argc, argv, o);
    if (!error.empty()) {
        std::fprintf(stderr, "tarnsolve: %s\n%s", error.c_str(), usageLines);
        return UsageStatus;
    }
    int status = 0;
    switch (o.mode) {
        case Mode::Help:
            std::fputs(usageLines, stdout);
            std::fputs(helpLines, stdout);
            break;
        case Mode::Version:
            std::printf("tarnsolve (%s)\n", versionBanner());
            break;
        case Mode::Position:
            status = solvePosition(o);
            break;
        case Mode::Review:
            status = review(o);
            break;
        case Mode::Play:
            return playAgainstExact(o.cards, o.log);
        case Mode::None:
            break;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("tarnsolve: cannot write the answer\n", stderr);
        return 1;
    }
    return status;
}

}  // namespace tarn
