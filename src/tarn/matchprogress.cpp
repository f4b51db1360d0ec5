/*
 * Counts finished games and wins and shows them on one status line, which the result line replaces
 * at the end. Calls to gameEnds update the counts and redraw the line once the last drawing is old
 * enough; finish writes the result. The two text functions take the elapsed time as an argument
 * and read no clock.
 */
#include "tarn/matchprogress.h"

#include "base/clock.h"
#include "base/statusline.h"
#include "base/text.h"

namespace tarn {

// Two players of the same name are told apart by their seats.
static void seatNames(const std::string& a, const std::string& b, std::string& first,
                      std::string& second) {
    first = a == b ? a + " (A)" : a;
    second = a == b ? b + " (B)" : b;
}

// lastDraw begins at start, so a match over within a tenth of a second shows just its result.
// start must stay declared before lastDraw, which is initialized from it.
MatchProgress::MatchProgress(std::FILE* out, const std::string& a, const std::string& b,
                             const ProgressLimits& limits)
    : out(out), limits(limits), start(monotonicSeconds()), lastDraw(start) {
    seatNames(a, b, nameA, nameB);
}

std::string progressText(const MatchProgress& p, const ProgressLimits& limits, double elapsed,
                         const std::string& nameA, const std::string& nameB) {
    double rate = elapsed > 0 ? (double)p.games / elapsed : 0;
    std::string text = format("game %lld", p.games);
    // The time left is the shorter of what the games left take at this rate and the budget.
    bool known = limits.byTime;
    double left = limits.seconds - elapsed;
    if (limits.byCount) {
        // The match loop plays one game even for a limit of zero or less, so such a limit counts
        // as 1; this also keeps the share from dividing by zero.
        long long total = limits.games > 0 ? limits.games : 1;
        long long done = p.games < total ? p.games : total;
        text += format(" of %lld (%lld%%)", total, done * 100 / total);
        double byCount = rate > 0 ? (double)(total - done) / rate : 0;
        // With 20 of 60 games done in 10 s the rate is 2, so the games left take 20 s; a budget of
        // 15 s leaves 5 s, and 5 stays.
        if (rate > 0 && (!known || byCount < left)) left = byCount;
        known = known || rate > 0;
    }
    if (limits.byCount || limits.byTime) text += ", " + (known ? clockText(left) : "?") + " left";
    return text + format(", %.0f games/s, %s %lld, %s %lld, ties %lld", rate, nameA.c_str(),
                         p.winsA, nameB.c_str(), p.winsB, p.ties);
}

std::string resultText(const MatchProgress& p, double elapsed, const std::string& nameA,
                       const std::string& nameB) {
    return format("%s %lld %s, %s %lld, ties %lld, in %lld %s, %.2f s", nameA.c_str(), p.winsA,
                  p.winsA == 1 ? "win" : "wins", nameB.c_str(), p.winsB, p.ties, p.games,
                  p.games == 1 ? "game" : "games", elapsed);
}

void MatchProgress::draw(double now) {
    // Cut to the terminal's width, read at each draw, so that the line never wraps.
    std::string text = progressText(*this, limits, now - start, nameA, nameB);
    drawStatusLine(out, fitToColumns(text, terminalColumns(fileno(out))), false);
    lastDraw = now;
}

void MatchProgress::gameEnds(int scoreA, int scoreB) {
    games++;
    if (scoreA > scoreB) winsA++;
    if (scoreB > scoreA) winsB++;
    if (scoreA == scoreB) ties++;
    double now = monotonicSeconds();
    if (now - lastDraw >= 0.1) draw(now);
}

void MatchProgress::finish() {
    if (finished) return;
    finished = true;
    drawStatusLine(out, resultText(*this, monotonicSeconds() - start, nameA, nameB), true);
}

}  // namespace tarn
