/*
 * Builds the progress text from left to right, adding the test, time and leader clauses as the
 * figures call for them.
 */
#include "tarnleague/running/progress.h"

#include "base/statusline.h"
#include "base/table.h"
#include "base/text.h"

namespace tarn {

std::string progressLine(const ProgressFigures& f) {
    // Counts this run's games alone, since done includes earlier ones: 50 played in 10 s is 5 a
    // second, so 300 remaining take 60 s.
    double rate = f.seconds > 0 ? (double)f.played / f.seconds : 0;
    std::string line =
        f.total >= 0 ? format("%lld of %lld games", f.done, f.total) : format("%lld games", f.done);
    line += format(", %.0f games/s", rate);
    if (f.sprt)
        line += ", LLR " + fixed(f.llr, 2) + " in (" + fixed(f.lower, 2) + ", " +
                fixed(f.upper, 2) + ")";
    if (f.final)
        line += ", " + clockText(f.seconds) + " taken";
    else if (!f.sprt && f.total >= 0)
        line += ", " + (rate > 0 ? clockText((double)(f.total - f.done) / rate) : "?") + " left";
    if (!f.leader.empty())
        line += ", leader by score " + f.leader + " " + fixed(f.leaderScore, 1) + "%";
    return line;
}

}  // namespace tarn
