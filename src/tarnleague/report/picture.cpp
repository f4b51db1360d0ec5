#include "tarnleague/report/picture.h"

#include <algorithm>
#include <cmath>

#include "base/table.h"
#include "base/text.h"
#include "tarnleague/ratings/rankings.h"

namespace tarn {

namespace {

const int Margin = 16, RowHeight = 26, PlotWidth = 320, Gap = 32;
// The ratings' values stand in a column of this width right of the plot, clear of its lines.
const int ValueWidth = 56;
// The legend of the heat map's colours below the tables: swatches of this size, 0% to 100%.
const int Swatch = 16, LegendHeight = 44;
const int CharWidth = 8;  // a generous width of one character at the pictures' font size

// Text with the characters that XML reserves escaped.
std::string xml(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

// A fill colour for a score per game: red below 1/2, white at it, blue above.
std::string heat(double score) {
    double t = std::min(std::max((score - 0.5) * 2, -1.0), 1.0);
    int r = 255, g = 255, b = 255;
    if (t < 0) {
        g = b = (int)std::lround(255 * (1 + t * 0.75));
    } else {
        r = g = (int)std::lround(255 * (1 - t * 0.75));
    }
    return format("#%02x%02x%02x", r, g, b);
}

// A rating and its interval; low == high when there is none.
struct Rating {
    double value, low, high;
};

// Each player's rating, by player: the joint fit's where it exists, else Elo against the
// field, with no interval in an exact league or below two game pairs.
std::vector<Rating> ratingsOf(const League& league, const std::vector<Standing>& standings,
                              const Rankings& r) {
    bool exact = leagueIsExact(league), joint = r.fitStatus == FitStatus::Ok;
    std::vector<Rating> ratings(league.players.size());
    for (const Standing& s : standings) {
        Rating& x = ratings[s.player];
        long long pairs = pairMoments(s.tally.counts).pairs;
        if (joint) {
            x = {r.fit.elo[s.player], r.fit.bounds[s.player].low, r.fit.bounds[s.player].high};
        } else {
            x.value = pairElo(s.tally.counts);
            Bounds b = eloBounds(fieldSpread(league, s).score);
            x.low = b.low, x.high = b.high;
        }
        if (exact || pairs < 2) x.low = x.high = x.value;
    }
    return ratings;
}

// The rating axis: from least to most in steps of 50, 100, 200 .. Elo, at most 8 of them,
// every drawn rating and interval within it. A player far out at either end (the anchor
// random of a strong league, say) would squeeze the others together: of four players or more,
// one whose interval lies farther from the others' than their whole spread is left off, drawn
// at the axis's end.
struct Axis {
    double least = 0, most = 0, step = 50;
    int below = -1, above = -1;  // the players left off at either end, -1 for none
};

// Whether player p's interval stands farther from all the others' than their whole spread.
bool apart(const std::vector<Rating>& ratings, int p, bool low) {
    double least = HUGE_VAL, most = -HUGE_VAL;
    for (size_t q = 0; q < ratings.size(); q++)
        if ((int)q != p)
            least = std::min(least, ratings[q].low), most = std::max(most, ratings[q].high);
    if (!(most > least)) return false;
    double gap = low ? least - ratings[p].high : ratings[p].low - most;
    return gap > most - least;
}

Axis axisOf(const std::vector<Rating>& ratings) {
    Axis a;
    int n = (int)ratings.size(), lowest = 0, highest = 0;
    for (int p = 0; p < n; p++) {
        if (ratings[p].value < ratings[lowest].value) lowest = p;
        if (ratings[p].value > ratings[highest].value) highest = p;
    }
    if (n >= 4 && apart(ratings, lowest, true)) a.below = lowest;
    if (n >= 4 && apart(ratings, highest, false)) a.above = highest;
    bool first = true;
    for (int p = 0; p < n; p++) {
        if (p == a.below || p == a.above) continue;
        a.least = first ? ratings[p].low : std::min(a.least, ratings[p].low);
        a.most = first ? ratings[p].high : std::max(a.most, ratings[p].high);
        first = false;
    }
    while ((a.most - a.least) / a.step > 8) a.step *= 2;
    a.least = std::floor(a.least / a.step) * a.step;
    a.most = std::ceil(a.most / a.step) * a.step;
    if (a.most <= a.least) a.most = a.least + a.step;
    return a;
}

// Where the parts of the picture stand: the names are as wide as the longest, the plot beside
// them, the heat map beside the plot with its names again, its column names turned above it.
struct Layout {
    int nameWidth, cell, plotLeft, tableLeft, headHeight, top, bottom, width, height;
    Axis axis;
    // The x of an Elo value on the plot.
    double x(double elo) const {
        return plotLeft + (elo - axis.least) / (axis.most - axis.least) * PlotWidth;
    }
};

Layout layoutOf(const League& league, const Axis& axis) {
    int n = (int)league.players.size();
    size_t longest = 6;
    for (const std::string& p : league.players) longest = std::max(longest, p.size());
    Layout l;
    l.axis = axis;
    l.nameWidth = (int)longest * CharWidth + 8;
    l.cell = std::max(48, (int)longest * CharWidth);
    l.plotLeft = Margin + l.nameWidth;
    l.tableLeft = l.plotLeft + PlotWidth + ValueWidth + Gap + l.nameWidth;
    l.headHeight = 64 + (int)longest * 6;
    l.width = std::max(l.tableLeft + n * l.cell, l.tableLeft - l.nameWidth + 300) + Margin;
    l.height = l.headHeight + n * RowHeight + 24 + LegendHeight;
    l.top = l.headHeight;
    l.bottom = l.headHeight + n * RowHeight;
    return l;
}

// The opening of the file: the canvas, the title and the two headings.
std::string headingsOf(const League& league, const Rankings& r, const Layout& l) {
    bool exact = leagueIsExact(league), joint = r.fitStatus == FitStatus::Ok;
    int n = (int)league.players.size();
    std::string svg = format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
        "viewBox=\"0 0 %d %d\" font-family=\"sans-serif\" font-size=\"12\">\n"
        "<rect width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n",
        l.width, l.height, l.width, l.height, l.width, l.height);
    svg += format("<text x=\"%d\" y=\"24\" font-size=\"15\" font-weight=\"bold\">", Margin) +
           xml("League of " + counted(n, "player") + ", " + counted(league.cards, "card") + ": " +
               counted(gamePairs(league), "game pair") + (exact ? ", exact" : "")) +
           "</text>\n";
    std::string what = joint ? "Joint Elo, " + league.players[r.anchor] + " at 0"
                             : std::string("Elo against the field");
    if (!exact) what += ", with its 95% interval";
    svg += format("<text x=\"%d\" y=\"48\">", l.plotLeft) + xml(what) + "</text>\n";
    svg += format(
        "<text x=\"%d\" y=\"48\">Score %% of the row player against the "
        "column</text>\n",
        l.tableLeft - l.nameWidth);
    return svg;
}

// The rating plot: a line at each step of the axis, labelled below it; then each player's
// name, its interval and its rating, in the order given, the rating's value in the column
// right of the plot. A player left off the axis is a mark at the axis's end.
std::string plotOf(const League& league, const std::vector<int>& order,
                   const std::vector<Rating>& ratings, const Layout& l) {
    const Axis& a = l.axis;
    std::string svg;
    for (double e = a.least; e <= a.most + a.step / 2; e += a.step) {
        svg += format("<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"%s\"/>\n", l.x(e),
                      l.top - 4, l.x(e), l.bottom, e == 0 ? "#888888" : "#dddddd");
        svg += format(
            "<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\" font-size=\"10\">%s"
            "</text>\n",
            l.x(e), l.bottom + 14, fixed(e, 0).c_str());
    }
    for (size_t k = 0; k < order.size(); k++) {
        int p = order[k], y = l.top + (int)k * RowHeight + RowHeight / 2;
        const Rating& v = ratings[p];
        svg += format("<text x=\"%d\" y=\"%d\" text-anchor=\"end\">", l.plotLeft - 8, y + 4) +
               xml(league.players[p]) + "</text>\n";
        if (p == a.below || p == a.above) {
            double edge = p == a.below ? l.x(a.least) : l.x(a.most), tip = p == a.below ? -1 : 1;
            svg += format("<polygon points=\"%.1f,%d %.1f,%d %.1f,%d\" fill=\"#1f4e9a\"/>\n",
                          edge + 2 * tip, y, edge - 8 * tip, y - 5, edge - 8 * tip, y + 5);
        } else {
            if (v.high > v.low)
                svg += format(
                    "<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"#1f4e9a\" "
                    "stroke-width=\"2\"/>\n",
                    l.x(v.low), y, l.x(v.high), y);
            svg += format("<circle cx=\"%.1f\" cy=\"%d\" r=\"4\" fill=\"#1f4e9a\"/>\n",
                          l.x(v.value), y);
        }
        svg += format("<text x=\"%d\" y=\"%d\" font-size=\"10\">%s</text>\n",
                      l.plotLeft + PlotWidth + 8, y + 4, fixed(v.value, 1).c_str());
    }
    return svg;
}

// What stands below the tables: the order of the rows, a player left off the axis, and the
// legend of the heat map's colours.
std::string notesOf(const League& league, const Rankings& r, const Layout& l) {
    std::string order = r.pointsOrder.empty()
                            ? "Rows in the order of the standings by score."
                            : "Rows in the order of the league's equilibrium on points: by rank, "
                              "then weight.";
    for (int p : {l.axis.below, l.axis.above})
        if (p >= 0)
            order += " " + league.players[p] + " lies beyond the axis's " +
                     (p == l.axis.below ? "left" : "right") + " end, far from the others.";
    std::string svg = format("<text x=\"%d\" y=\"%d\" font-size=\"11\">", Margin, l.bottom + 34) +
                      xml(order) + "</text>\n";
    int x = l.tableLeft - l.nameWidth, y = l.bottom + 44;
    svg += format("<text x=\"%d\" y=\"%d\" font-size=\"11\">Score %%:</text>\n", x, y + Swatch - 4);
    for (int k = 0; k <= 4; k++) {
        int left = x + 60 + k * (Swatch + 28);
        svg += format(
            "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\" "
            "stroke=\"#bbbbbb\"/>\n",
            left, y, Swatch, Swatch, heat(k / 4.0).c_str());
        svg += format("<text x=\"%d\" y=\"%d\" font-size=\"10\">%d</text>\n", left + Swatch + 3,
                      y + Swatch - 4, 25 * k);
    }
    return svg;
}

// The heat map: rows and columns in the same order, the number in every cell.
std::string heatMapOf(const League& league, const std::vector<int>& order, const Layout& l) {
    int n = (int)order.size();
    std::string svg;
    for (int c = 0; c < n; c++) {
        int cx = l.tableLeft + c * l.cell + l.cell / 2;
        svg += format(
                   "<text x=\"%d\" y=\"%d\" text-anchor=\"start\" "
                   "transform=\"rotate(-45 %d %d)\">",
                   cx, l.top - 6, cx, l.top - 6) +
               xml(league.players[order[c]]) + "</text>\n";
    }
    for (int k = 0; k < n; k++) {
        int a = order[k], y = l.top + k * RowHeight;
        svg += format("<text x=\"%d\" y=\"%d\" text-anchor=\"end\">", l.tableLeft - 8,
                      y + RowHeight / 2 + 4) +
               xml(league.players[a]) + "</text>\n";
        for (int c = 0; c < n; c++) {
            int b = order[c], cx = l.tableLeft + c * l.cell;
            Tally t = a == b ? Tally() : headToHead(league, a, b);
            std::string fill = "#eeeeee", label;
            if (t.games > 0) {
                double score = ((double)t.wins + 0.5 * (double)t.ties) / (double)t.games;
                fill = heat(score);
                label = fixed(100 * score, 1);
            }
            svg += format(
                "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\" "
                "stroke=\"#ffffff\"/>\n",
                cx, y, l.cell, RowHeight, fill.c_str());
            if (!label.empty())
                svg += format(
                    "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\" font-size=\"11\">%s"
                    "</text>\n",
                    cx + l.cell / 2, y + RowHeight / 2 + 4, label.c_str());
        }
    }
    return svg;
}

}  // namespace

std::string leaguePicture(const League& league, int anchor) {
    std::vector<Standing> standings = leagueStandings(league);
    Rankings r = leagueRankings(league, standings, anchor);
    std::vector<int> order = r.pointsOrder;
    if (order.empty())
        for (const Standing& s : standings) order.push_back(s.player);
    std::vector<Rating> ratings = ratingsOf(league, standings, r);
    Layout l = layoutOf(league, axisOf(ratings));
    return headingsOf(league, r, l) + plotOf(league, order, ratings, l) +
           heatMapOf(league, order, l) + notesOf(league, r, l) + "</svg>\n";
}

}  // namespace tarn
