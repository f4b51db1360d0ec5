#include "tarnleague/ratings/standings.h"

#include <algorithm>

namespace tarn {

// True when x stands above y: more score per game (compared in integers), else the name.
static bool standsAbove(const League& league, const Standing& x, const Standing& y) {
    const Tally &a = x.tally, &b = y.tally;
    if ((a.games > 0) != (b.games > 0)) return a.games > 0;
    long long left = (2 * a.wins + a.ties) * b.games, right = (2 * b.wins + b.ties) * a.games;
    if (left != right) return left > right;
    return league.players[x.player] < league.players[y.player];
}

std::vector<Standing> leagueStandings(const League& league) {
    int n = (int)league.players.size();
    std::vector<Standing> rows((size_t)n);
    for (int i = 0; i < n; i++) {
        rows[i].player = i;
        for (int j = 0; j < n; j++)
            if (j != i) addTally(rows[i].tally, headToHead(league, i, j));
    }
    std::sort(rows.begin(), rows.end(), [&league](const Standing& x, const Standing& y) {
        return standsAbove(league, x, y);
    });
    return rows;
}
}  // namespace tarn
