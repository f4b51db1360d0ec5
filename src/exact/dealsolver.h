// The exact solution of a dealt game. Once the deck is dealt the rest of a game is a finite
// zero-sum game with simultaneous moves; it is solved by backward induction over its states,
// one matrix game per state, each solved exactly (zerosum.h).
//
// A state is what decides the rest of the game: the cards both sides still hold, the stake
// carried onto the current turn (a number of ties in a row just before it) and, when the aim
// is to win rather than to gain points, the score difference so far. Only the interleaving
// of the two hands matters, not the card values: the hands are kept as the sequence, from
// the lowest value up, of values held by the first side only, the second side only, or both.
// Two states whose hands interleave alike have the same solution, and a state with the two
// hands swapped has the negated one, so each is solved once.
#pragma once

#include <cstdint>
#include <vector>

#include "base/base.h"

namespace tarn {

enum class DealObjective {
    Points,  // the expected point difference of the rest of the game
    Win,     // the chance of winning minus the chance of losing (a draw counts 0)
};

enum class DealStatus {
    Solved,
    BadPosition,  // a card count out of range, a stake below 1, a card twice in one hand,
                  // stakes too large for the win objective, or a state not of this deal
    Unsolvable,   // a matrix game failed its accuracy check (does not happen in practice)
};

// A position from the first side's view: the stakes still to come, in the order they come
// up (stakes[0] is the current one, before the carry), both hands, the stake carried onto
// stakes[0] and the first side's lead in points so far (read by the win objective only).
struct DealPosition {
    int cards = 0;
    int stakes[Suitsize] = {};
    int first[Suitsize] = {};
    int second[Suitsize] = {};
    int carry = 0;
    int lead = 0;
};

// The largest sum of all stakes (carry included) the win objective takes: the score
// difference must fit in its state.
constexpr int DealWinMaxTotal = 127;
// The largest sum of all stakes (carry included) the points objective takes.
constexpr int DealPointsMaxTotal = 1000000;

// One solved state: its key (0 in an empty slot) and its value, side by side so that one
// fetch from memory brings both.
struct DealSlot {
    std::uint64_t key = 0;
    double value = 0;
};

// The states of one level (cards left) for the points objective, an open-addressing table of
// solved values.
struct DealLevel {
    std::vector<DealSlot> slots;
    std::size_t used = 0;
};

// For the win objective the states of a level are grouped by hands and ties: a record per
// hands-and-ties with its bounds and the leads kept for it. low is the point difference the
// first side can make sure of from the hands and carry, high the one the second side can hold
// it to, each by pure play against an opponent who sees its card first: a state whose lead
// plus low is above 0 is won whatever is played, one whose lead plus high is below 0 lost;
// neither is kept. A record's kept leads, ascending, and their values are the count entries
// of the level's leads and values from first on.
struct DealHands {
    std::uint64_t key = 0;    // the pattern and the ties, 0 in an empty slot
    std::uint32_t first = 0;  // its first entry in the level's leads and values; while leads
                              // are gathered for it, its entry in their list
    std::int8_t low = 0, high = 0;
    std::uint8_t count = 0;   // leads kept
    std::uint8_t wanted = 0;  // 1 while leads are gathered for it
};

struct DealWinLevel {
    std::vector<DealHands> slots;  // an open-addressing table of the records
    std::size_t used = 0;
    std::vector<std::int8_t> leads;
    std::vector<double> values;
    std::size_t states = 0;  // leads kept (a record whose leads grew leaves its old ones behind)
};

// One deal's solution: the deck, the objective and the value of every state met so far.
// States are solved as they are asked for and kept; the table grows with them.
struct DealTable {
    DealObjective objective = DealObjective::Points;
    int cards = 0;
    int stakes[Suitsize] = {};                 // stakes[0] with the starting carry in it
    int carried[Suitsize][Suitsize + 1] = {};  // [t][r]: carry onto turn t after r ties
    int stillToCome[Suitsize + 1] = {};        // [t]: the stakes of turns t.. (no carry)
    DealLevel levels[Suitsize + 1];            // by cards left, for the points objective
    DealWinLevel win[Suitsize + 1];            // by cards left, for the win objective
    long long solves = 0;                      // matrix games solved
    bool failed = false;                       // some matrix game was not solved
};

// Sets the table up for the position's deck and objective and solves the position: every
// state that can follow it is solved and kept. Writes the value for the first side.
DealStatus solveDeal(const DealPosition& position, DealObjective objective, DealTable* table,
                     double* value);

// The number of states kept in the table.
long long dealStates(const DealTable& table);

// The bytes the table's levels take.
double dealTableBytes(const DealTable& table);

// The solution at one state of the table's deal, for both sides, each card in the order
// of the given hands: the value for the first side, each side's equilibrium mix (equivalent
// cards, with no card of the other side's between them, share one probability, put on the
// lowest of them) and each card's value against the other side's mix, for the side that
// holds it.
struct DealTurnSolution {
    double value = 0;
    double firstMix[Suitsize] = {}, secondMix[Suitsize] = {};
    double firstCardValue[Suitsize] = {}, secondCardValue[Suitsize] = {};
};

// Solves the state with cardsLeft cards each (first and second the hands, any order), carry
// on the current stake beyond the table's (at the first turn the starting carry is in the
// table's stake already, so carry is 0 there) and the first side's lead. BadPosition when it
// is no state of the table's deal (the carry is not the sum of the stakes just before).
DealStatus solveDealTurn(DealTable* table, int cardsLeft, const int* first, const int* second,
                         int carry, int lead, DealTurnSolution* out);

}  // namespace tarn
