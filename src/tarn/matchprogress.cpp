#include "matchprogress.h"

#include "clock.h"
#include "statusline.h"
#include "text.h"

// Two players of the same name are told apart by their seats.
static void seatNames(const std::string& a, const std::string& b, std::string& first,
                      std::string& second) {
    first = a == b ? a + " (A)" : a;
    second = a == b ? b + " (B)" : b;
}

MatchProgress::MatchProgress(std::FILE* out, const std::string& a, const std::string& b,
                             const ProgressLimits& limits)
    : out(out), limits(limits), start(monotonicSeconds()), lastDraw(start) {
    seatNames(a, b, nameA, nameB);
}

std::string progressText(const MatchProgress& p, const ProgressLimits& limits, double elapsed,
                         const std::string& nameA, const std::string& nameB) {
    std::string text = format("game %lld", p.games);
    if (limits.byCount) text += format(" of %lld", limits.games);
    if (limits.byTime) {
        double left = limits.seconds - elapsed;
        text += format(", %.0f s left", left > 0 ? left : 0);
    }
    double rate = elapsed > 0 ? (double)p.games / elapsed : 0;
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
    drawStatusLine(out, progressText(*this, limits, now - start, nameA, nameB), false);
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
