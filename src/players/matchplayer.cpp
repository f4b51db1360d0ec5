/*
 * Turns a name such as "matchm3" into a strategy holding a fixed offset, which then plays each
 * turn by finding the two cards of its hand on either side of stake plus offset.
 */
#include "players/matchplayer.h"

#include <cstdio>
#include <cstring>

#include "game/random.h"

namespace tarn {

MatchStrategyFactory matchFactory;

std::unique_ptr<Strategy> MatchStrategyFactory::create(const char* name) {
    size_t length = std::strlen(name);
    char head[6] = {0};
    // Copies at most 5 characters, so the zeroed sixth byte still ends the string.
    std::strncpy(head, name, 5);
    if (!equalsIgnoreCase(head, "match")) return nullptr;
    if (length == 5) return std::make_unique<MatchStrategy>(name, 0);
    if (length != 7) return nullptr;
    int sign = name[5] == 'p' || name[5] == 'P' ? 1 : name[5] == 'm' || name[5] == 'M' ? -1 : 0;
    if (sign == 0) return nullptr;
    // "matchm3" gives -1 * 3, a delta of -3.
    return std::make_unique<MatchStrategy>(name, sign * ((unsigned char)name[6] - '0'));
}

void MatchStrategyFactory::printHelp(std::FILE* out) {
    std::fputs("match: Match the stake as closely as possible\n", out);
    std::fputs("matchpN: Match the stake + N\n", out);
    std::fputs("matchmN: Match the stake - N\n", out);
}

// The card nearest to stake + delta; an exact tie of distances is broken by one draw.
int MatchStrategy::chooseCard(int cardsLeft, const int* myHand, const int*, const int* deck) {
    if (cardsLeft == 1) return myHand[0];
    int target = deck[cardsLeft - 1] + delta;
    // The scan relies on a hand in ascending order: it stops at the first card not below the
    // target.
    int i = 0;
    while (i < cardsLeft && myHand[i] < target) i++;
    if (i == cardsLeft) return myHand[cardsLeft - 1];
    if (myHand[i] == target || i == 0) return myHand[i];
    // Hand 2, 5, 9 and target 7 give lower 5 and upper 9, both 2 away, so the draw decides.
    int lower = myHand[i - 1], upper = myHand[i];
    int below = target - lower, above = upper - target;
    if (above > below) return lower;
    if (above < below) return upper;
    return uniformRandom() > 0.5 ? lower : upper;
}

}  // namespace tarn
