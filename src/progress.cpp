/*
 * Keeps one status line on a terminal up to date while games are played, and builds the texts
 * shown on it. MatchProgress counts each game as it ends and redraws the line at most about every
 * 0.1 s; finish then overwrites it with the result and a newline. The text builders take the
 * elapsed time as an argument and never read the clock. progressLine does the same for a
 * ready-made set of figures and leaves the drawing to its caller.
 */
#include "progress.h"

#include <time.h>

#include "base.h"
#include "table.h"

void drawStatusLine(std::FILE* out, const std::string& text, bool final) {
    // Back to the start of the line, the text, then the rest of the old line cleared.
    std::fprintf(out, "\r%s\x1b[K%s", text.c_str(), final ? "\n" : "");
    // An interim line has no newline, so a buffered stream could hold it back without this.
    std::fflush(out);
}

// The starting point is arbitrary: only differences between two calls mean anything.
double monotonicSeconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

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
        // The last game can end past the limit, so a negative remainder is shown as 0.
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
    // A repeated call must not print the result twice.
    if (finished) return;
    finished = true;
    drawStatusLine(out, resultText(*this, monotonicSeconds() - start, nameA, nameB), true);
}

// ---------------------------------------------------------------- tarnleague

std::string clockText(double seconds) {
    // Rounding comes before the split so that it carries: 59.6 becomes 60 and prints 1:00, 3725.6
    // prints 1:02:06.
    long long s = seconds > 0 ? (long long)(seconds + 0.5) : 0;
    if (s >= 3600) return format("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return format("%lld:%02lld", s / 60, s % 60);
}

std::string progressLine(const ProgressFigures& f) {
    double rate = f.seconds > 0 ? (double)f.played / f.seconds : 0;
    std::string line =
        f.total >= 0 ? format("%lld of %lld games", f.done, f.total) : format("%lld games", f.done);
    line += format(", %.0f games/s", rate);
    if (f.sprt)
        line += ", LLR " + fixed(f.llr, 2) + " in (" + fixed(f.lower, 2) + ", " +
                fixed(f.upper, 2) + ")";
    // Time left needs a known total and no sprt: 300 of 1000 done at 50 games/s leaves 700 / 50 =
    // 14, so 0:14; a zero rate gives a question mark.
    if (f.final)
        line += ", " + clockText(f.seconds) + " taken";
    else if (!f.sprt && f.total >= 0)
        line += ", " + (rate > 0 ? clockText((double)(f.total - f.done) / rate) : "?") + " left";
    if (!f.leader.empty()) line += ", leader " + f.leader + " " + fixed(f.leaderScore, 1) + "%";
    return line;
}
