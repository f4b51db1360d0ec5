/*
 * Measures how far each player of a league is from optimal play, by its results against the player
 * named exact and by what a best response gains against its policy. The plan's start states are
 * turned into deals once, and every player with a policy is solved over those same deals. The
 * resulting rows are then printed as a table, with a margin when only some of the states were
 * used.
 */
#include "tarnleague/distance.h"

#include <cmath>
#include <map>
#include <memory>

#include "base/text.h"
#include "game/engine.h"
#include "game/random.h"
#include "game/strategy.h"
#include "players/playermodel.h"
#include "players/registry.h"

namespace tarn {

namespace {

// The deal that a start state gives: the stakes in the order they come up, as the engine
// shuffles them from that state.
std::vector<int> dealOf(std::uint32_t state, int cards) {
    setRandomSeed(state);
    int deck[Suitsize];
    shuffleDeck(cards, deck);
    std::vector<int> stakes(cards);
    // The deck is dealt from its end: with 3 cards, a deck of 2, 3, 1 gives the stakes 1, 3, 2.
    for (int t = 0; t < cards; ++t) stakes[t] = deck[cards - 1 - t];
    return stakes;
}

}  // namespace

DistanceReport leagueDistances(const LeaguePlan& plan, const League& league, long long wanted) {
    DistanceReport report;
    // dealOf reseeds the shared generator for each state, so its state is kept here and put back
    // before returning.
    const std::uint32_t saved = getRandomSeed();
    const std::vector<std::uint32_t> states = startStates(plan);
    report.planned = static_cast<long long>(states.size());
    // A negative count, or one above the plan's, means every state: of 1000 planned, 200 gives
    // 200, while -1 or 5000 gives 1000.
    report.states = wanted < 0 || wanted > report.planned ? report.planned : wanted;
    std::vector<std::vector<int>> deals;
    for (long long i = 0; i < report.states; ++i)
        deals.push_back(dealOf(states[static_cast<size_t>(i)], plan.cards));
    int exactIndex = -1;
    for (size_t i = 0; i < league.players.size(); ++i)
        if (equalsIgnoreCase(league.players[i].c_str(), "exact")) exactIndex = static_cast<int>(i);
    report.exactPlayer = exactIndex >= 0;
    for (size_t i = 0; i < league.players.size(); ++i) {
        Distance d;
        d.player = league.players[i];
        bool flipped = false;
        // The exact player has no pair with itself, so its own row keeps no result against exact.
        const PairResult* pair = exactIndex >= 0 && exactIndex != static_cast<int>(i)
                                     ? findPair(league, static_cast<int>(i), exactIndex, flipped)
                                     : nullptr;
        // A pair without games is passed over, which also keeps the divisions below from dividing
        // by zero.
        if (pair != nullptr && pair->tally.games > 0) {
            // The pair may be stored with exact as its first side; flipping the tally makes wins
            // and points this player's.
            const Tally t = flipped ? flipTally(pair->tally) : pair->tally;
            d.againstExact = true;
            d.games = t.games;
            d.points = double(t.sumDiff) / double(t.games);
            // A tie counts half: 6 wins and 2 ties in 10 games score 0.7.
            d.score = (double(t.wins) + 0.5 * double(t.ties)) / double(t.games);
        }
        std::unique_ptr<Strategy> player;
        findLeagueStrategy(d.player.c_str(), player);
        PlayerModel model = player != nullptr ? modelOf(player.get()) : PlayerModel();
        if (model.policy != nullptr && report.states > 0) {
            // Different states can shuffle to the same deal, so each deal is solved once per
            // player, yet it still enters the mean once for every state that gives it.
            std::map<std::vector<int>, double> solved;
            double sum = 0, squares = 0;
            bool all = true;
            for (const std::vector<int>& stakes : deals) {
                auto found = solved.find(stakes);
                if (found == solved.end()) {
                    DealPosition p;
                    p.cards = plan.cards;
                    for (int c = 0; c < plan.cards; ++c) {
                        p.stakes[c] = stakes[static_cast<size_t>(c)];
                        p.first[c] = p.second[c] = c + 1;
                    }
                    double value = 0;
                    // After one deal fails, the short circuit skips solving the rest and their
                    // values stay 0; known is then false, and the mean is not printed.
                    all = all &&
                          bestResponse(p, *model.policy, &value, nullptr) == DealStatus::Solved;
                    found = solved.emplace(stakes, value).first;
                }
                sum += found->second;
                squares += found->second * found->second;
            }
            const double n = double(report.states);
            d.known = all;
            d.estimate = model.estimate;
            d.exploit = sum / n;
            if (report.states < report.planned && report.states > 1) {
                // The sample variance from running sums: values 1 and 3 give sum 4 and squares 10,
                // so (10 - 16 / 2) / 1 = 2, and a half width of 1.96 * sqrt(2 / 2) = 1.96.
                const double variance = (squares - sum * sum / n) / (n - 1);
                // Rounding can bring the variance of nearly equal values just below zero, which
                // sqrt must not see.
                d.halfWidth = 1.96 * std::sqrt(variance > 0 ? variance / n : 0);
            }
        }
        report.rows.push_back(d);
    }
    setRandomSeed(saved);
    return report;
}

void printDistances(const DistanceReport& report, std::FILE* out) {
    const bool sampled = report.states < report.planned;
    std::fprintf(out, "\nDistance from optimal play, over the deals of %s%lld start states%s:\n",
                 sampled ? format("%lld of the ", report.states).c_str() : "all ",
                 sampled ? report.planned : report.states,
                 sampled ? " (a sample: +- gives a 95% interval)" : "");
    // The heading and the rows share this format, which keeps the columns aligned; every value is
    // therefore made a string first, with "-" where there is none.
    const char* const row = "%-10s  %14s  %11s  %7s  %s\n";
    std::fprintf(out, row, "player", "games vs exact", "mean points", "score %", "exploitability");
    for (const Distance& d : report.rows) {
        std::string games = d.againstExact ? format("%lld", d.games) : "-";
        std::string points = d.againstExact ? format("%+.2f", d.points) : "-";
        std::string score = d.againstExact ? format("%.1f", 100 * d.score) : "-";
        std::string exploit = "-";
        if (d.known) {
            exploit = format("%.2f", d.exploit);
            if (sampled) exploit += format(" +- %.2f", d.halfWidth);
            if (d.estimate) exploit += " (estimate)";
        }
        std::fprintf(out, row, d.player.c_str(), games.c_str(), points.c_str(), score.c_str(),
                     exploit.c_str());
    }
    if (!report.exactPlayer)
        std::fputs("(Name exact among the players for each one's results against it.)\n", out);
    std::fputs(
        "Mean points and score are each player's against exact; the exploitability is the\n"
        "mean points a best response to the player gains a game. The payoff-matrix\n"
        "players' are estimates: their mix at each state computed with the generator set\n"
        "from the position.\n",
        out);
}

}  // namespace tarn
