// picture: the league's SVG picture says in what order its rows stand and what its colours
// mean, keeps its rating axis to the spread of the players, and writes no label over a line
// of the axis.
#include "tarnleague/report/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace tarn {

namespace {

// A league whose every game pair of a pair is alike: its two games from the first player's
// side, over 20 start states.
struct Alike {
    int a, b;
    GameScore first, second;
};

League alikeLeague(const std::vector<std::string>& players, const std::vector<Alike>& pairs) {
    League league;
    EXPECT_EQ(startLeague(league, players, 13), LeagueStatus::Ok);
    for (int s = 0; s < 20; s++)
        for (const Alike& p : pairs)
            EXPECT_EQ(addGamePair(league, p.a, p.b, p.first, p.second, false), LeagueStatus::Ok);
    return league;
}

struct Line {
    double x, y1, y2;
};

// The vertical lines of the picture (the axis's), and the places of its texts.
std::vector<Line> verticalLines(const std::string& svg) {
    std::vector<Line> lines;
    std::regex line("<line x1=\"([0-9.]+)\" y1=\"([0-9.]+)\" x2=\"([0-9.]+)\" y2=\"([0-9.]+)\"");
    for (std::sregex_iterator m(svg.begin(), svg.end(), line), end; m != end; ++m)
        if ((*m)[1] == (*m)[3])
            lines.push_back({std::stod((*m)[1]), std::stod((*m)[2]), std::stod((*m)[4])});
    return lines;
}

}  // namespace

// random loses every game to three players who are close to one another: it is left off the
// axis, which spans the three, and the picture says so; the rows
// are in the equilibrium's order, said below the tables, with the heat map's legend (0% to
// 100%). No text stands on a line of the axis: the ratings' values are in a column of their
// own right of the plot.
TEST(Picture, TheAxisKeepsToThePlayersAndTheLabelsKeepOffItsLines) {
    const GameScore win = {50, 40}, loss = {40, 50};
    std::vector<Alike> pairs = {{1, 0, win, win}, {2, 0, win, win}, {3, 0, win, win}};
    pairs.insert(pairs.end(), {{1, 2, win, {45, 45}}, {1, 3, win, loss}, {2, 3, win, loss}});
    std::string svg = leaguePicture(alikeLeague({"random", "a", "b", "c"}, pairs), -1);
    EXPECT_NE(svg.find(">Rows in the order of the league's equilibrium on points: by rank, then "
                       "weight. random lies beyond the axis's left end, far from the others.<"),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find(">Score %:<"), std::string::npos);
    for (const char* swatch : {">0<", ">25<", ">50<", ">75<", ">100<"})
        EXPECT_NE(svg.find(swatch), std::string::npos) << swatch;
    EXPECT_NE(svg.find("<polygon points="), std::string::npos);
    std::vector<Line> lines = verticalLines(svg);
    ASSERT_GE(lines.size(), 2u);
    std::regex text(
        "<text x=\"([0-9.]+)\" y=\"([0-9.]+)\"( text-anchor=\"([a-z]+)\")?[^>]*>([^<]*)<");
    for (std::sregex_iterator m(svg.begin(), svg.end(), text), end; m != end; ++m) {
        double x = std::stod((*m)[1]), y = std::stod((*m)[2]);
        double width = 8.0 * (double)(*m)[5].length();  // generous: 8 pixels a character
        std::string anchor = (*m)[4];
        double left = anchor == "end" ? x - width : anchor == "middle" ? x - width / 2 : x;
        for (const Line& l : lines)
            EXPECT_FALSE(y >= l.y1 && y - 10 <= l.y2 && l.x > left && l.x < left + width)
                << "\"" << (*m)[5] << "\" at " << x << "," << y << " on the line at " << l.x;
    }
    // Three players keep every one on the axis.
    std::string close = leaguePicture(
        alikeLeague({"a", "b", "c"},
                    {{0, 1, win, loss}, {1, 2, win, {45, 45}}, {0, 2, win, {45, 45}}}),
        -1);
    EXPECT_EQ(close.find("beyond the axis"), std::string::npos);
    EXPECT_EQ(close.find("<polygon"), std::string::npos);
}

}  // namespace tarn
