#include "tarnleague/report/picture.h"

#include <algorithm>
#include <cmath>

#include "base/table.h"
#include "base/text.h"
#include "tarnleague/ratings/rankings.h"

namespace tarn {

namespace {

const int Margin = 16, RowHeight = 26, PlotWidth = 320, Gap = 32;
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

}  // namespace

std::string leaguePicture(const League& league, int anchor) {
    std::vector<Standing> standings = leagueStandings(league);
    Rankings r = leagueRankings(league, standings, anchor);
    int n = (int)league.players.size();
    std::vector<int> order = r.pointsOrder;
    if (order.empty())
        for (const Standing& s : standings) order.push_back(s.player);
    bool exact = leagueIsExact(league), joint = r.fitStatus == FitStatus::Ok;

    std::vector<Rating> ratings((size_t)n);
    for (const Standing& s : standings) {
        Rating& x = ratings[s.player];
        long long pairs = pairMoments(s.tally.counts).pairs;
        if (joint) {
            x = {r.fit.elo[s.player], r.fit.bounds[s.player].low, r.fit.bounds[s.player].high};
        } else {
            x.value = pairElo(s.tally.counts);
            Bounds b = pairEloBounds(s.tally.counts);
            x.low = b.low, x.high = b.high;
        }
        if (exact || pairs < 2) x.low = x.high = x.value;
    }
    double least = 0, most = 0;
    for (const Rating& x : ratings) least = std::min(least, x.low), most = std::max(most, x.high);
    double step = 50;
    while ((most - least) / step > 8) step *= 2;
    least = std::floor(least / step) * step;
    most = std::ceil(most / step) * step;
    if (most <= least) most = least + step;

    size_t longest = 6;
    for (const std::string& p : league.players) longest = std::max(longest, p.size());
    int nameWidth = (int)longest * CharWidth + 8, cell = std::max(48, (int)longest * CharWidth);
    int plotLeft = Margin + nameWidth, tableLeft = plotLeft + PlotWidth + Gap + nameWidth;
    int headHeight = 64 + (int)longest * 6;
    int width = std::max(tableLeft + n * cell, tableLeft - nameWidth + 300) + Margin;
    int height = headHeight + n * RowHeight + 40;
    auto x = [&](double elo) { return plotLeft + (elo - least) / (most - least) * PlotWidth; };

    std::string svg = format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
        "viewBox=\"0 0 %d %d\" font-family=\"sans-serif\" font-size=\"12\">\n"
        "<rect width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n",
        width, height, width, height, width, height);
    long long pairs = 0;
    for (const PairResult& p : league.pairs) pairs += pairMoments(p.tally.counts).pairs;
    svg += format("<text x=\"%d\" y=\"24\" font-size=\"15\" font-weight=\"bold\">", Margin) +
           xml("League of " + counted(n, "player") + ", " + counted(league.cards, "card") + ": " +
               counted(pairs, "game pair") + (exact ? ", exact" : "")) +
           "</text>\n";
    std::string what = joint ? "Joint Elo, " + league.players[r.anchor] + " at 0"
                             : std::string("Elo against the field");
    if (!exact) what += ", with its 95% interval";
    svg += format("<text x=\"%d\" y=\"48\">", plotLeft) + xml(what) + "</text>\n";
    svg += format(
        "<text x=\"%d\" y=\"48\">Score %% of the row player against the "
        "column</text>\n",
        tableLeft - nameWidth);

    // The rating axis: a line at each step, labelled.
    int top = headHeight, bottom = headHeight + n * RowHeight;
    for (double e = least; e <= most + step / 2; e += step) {
        svg += format("<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"%s\"/>\n", x(e),
                      top - 4, x(e), bottom, e == 0 ? "#888888" : "#dddddd");
        svg += format(
            "<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\" font-size=\"10\">%s"
            "</text>\n",
            x(e), bottom + 14, fixed(e, 0).c_str());
    }
    for (int k = 0; k < n; k++) {
        int p = order[k], y = top + k * RowHeight + RowHeight / 2;
        const Rating& v = ratings[p];
        svg += format("<text x=\"%d\" y=\"%d\" text-anchor=\"end\">", plotLeft - 8, y + 4) +
               xml(league.players[p]) + "</text>\n";
        if (v.high > v.low)
            svg += format(
                "<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"#1f4e9a\" "
                "stroke-width=\"2\"/>\n",
                x(v.low), y, x(v.high), y);
        svg += format("<circle cx=\"%.1f\" cy=\"%d\" r=\"4\" fill=\"#1f4e9a\"/>\n", x(v.value), y);
        svg += format(
            "<text x=\"%.1f\" y=\"%d\" font-size=\"10\" text-anchor=\"middle\">%s"
            "</text>\n",
            x(v.value), y - 6, fixed(v.value, 1).c_str());
    }

    // The heat map: rows and columns in the same order, the number in every cell.
    for (int c = 0; c < n; c++) {
        int cx = tableLeft + c * cell + cell / 2;
        svg += format(
                   "<text x=\"%d\" y=\"%d\" text-anchor=\"start\" "
                   "transform=\"rotate(-45 %d %d)\">",
                   cx, top - 6, cx, top - 6) +
               xml(league.players[order[c]]) + "</text>\n";
    }
    for (int k = 0; k < n; k++) {
        int a = order[k], y = top + k * RowHeight;
        svg += format("<text x=\"%d\" y=\"%d\" text-anchor=\"end\">", tableLeft - 8,
                      y + RowHeight / 2 + 4) +
               xml(league.players[a]) + "</text>\n";
        for (int c = 0; c < n; c++) {
            int b = order[c], cx = tableLeft + c * cell;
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
                cx, y, cell, RowHeight, fill.c_str());
            if (!label.empty())
                svg += format(
                    "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\" font-size=\"11\">%s"
                    "</text>\n",
                    cx + cell / 2, y + RowHeight / 2 + 4, label.c_str());
        }
    }
    return svg + "</svg>\n";
}

}  // namespace tarn
