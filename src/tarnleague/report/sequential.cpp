/*
 * Prints a sequential test as three lines and a blank one: the hypotheses with their error rates,
 * the LLR against its bounds, and the verdict. The statistics arrive already computed; only the
 * pair total is summed here.
 */
#include "tarnleague/report/sequential.h"

#include "base/table.h"
#include "base/text.h"

namespace tarn {

void printSequentialTest(const LeaguePlan& plan, const SprtProgress& p, std::FILE* out) {
    const SprtBounds& b = plan.sprt;
    // The counts split the game pairs by outcome, so their sum is the number of pairs, and the
    // games are twice that.
    long long pairs = 0;
    for (long long c : p.counts) pairs += c;
    std::fprintf(out, "Sequential test of %s against %s: elo0 %s, elo1 %s, alpha %s, beta %s\n",
                 plan.players[0].c_str(), plan.players[1].c_str(), format("%g", b.elo0).c_str(),
                 format("%g", b.elo1).c_str(), format("%g", b.alpha).c_str(),
                 format("%g", b.beta).c_str());
    std::fprintf(out, "LLR %s, bounds %s and %s, after %s (%s)\n", fixed(p.result.llr, 3).c_str(),
                 fixed(p.result.lower, 3).c_str(), fixed(p.result.upper, 3).c_str(),
                 counted(pairs, "game pair").c_str(), counted(2 * pairs, "game").c_str());
    // An accepted hypothesis takes precedence over exhaustion, which only tells apart the two ways
    // of having no decision.
    const char* verdict = p.result.verdict == SprtVerdict::AcceptH1   ? "H1 accepted (elo1)"
                          : p.result.verdict == SprtVerdict::AcceptH0 ? "H0 accepted (elo0)"
                          : p.exhausted ? "no decision: every start state was played"
                                        : "no decision yet: the test is unfinished";
    std::fprintf(out, "Verdict: %s\n\n", verdict);
}

}  // namespace tarn
