// The review of a log as a person reads it (text of at most 100 columns at 13 cards) and as a
// program reads it (one JSON object): a heading for each run, then each game's turns and the
// parts of its result.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tarnsolve/gamereview.h"

namespace tarn {

// The decimals of the text's figures unless --decimals says otherwise; JSON carries
// JsonDecimals, enough to add the parts up again.
constexpr int TextDecimals = 3, JsonDecimals = 12;

// The columns the text fits in at 13 cards with TextDecimals (long names of players aside).
constexpr size_t TextWidth = 100;

struct ReviewForm {
    std::FILE* out = stdout;
    bool json = false;
    bool verbose = false;  // the text gives each turn's whole mixes
    int decimals = TextDecimals;
    DealObjective objective = DealObjective::Points;
    long long runsPrinted = 0, gamesPrinted = 0;  // of the review, and of the run under way
};

// A run as its heading names it.
struct ReviewedRun {
    int number = 0;
    std::string nameA, nameB;
    int cards = 0;
    std::uint32_t seed = 0;
    std::string seedFrom;  // "log", "start time" or "option"
    std::string seedText;  // "seed S" and where it came from, as the text gives it
};

// Cards in ascending order, runs of three or more as "first-last": "1-3 7 9 10".
std::string cardsText(const std::vector<int>& cards);

// A turn's stake as the review shows it: the stake card, with what ties carried onto it
// after a "+" ("4+6").
std::string stakeText(const TurnReview& turn);

// Rows laid out as a table: every cell padded to the widest of its column, left columns at
// the left, the others at the right (base/table.h's lines).
std::string tableText(const std::vector<std::vector<std::string>>& rows,
                      const std::vector<bool>& left);

// Opens the review of the log named path (JSON: the object and its list of runs).
void startReview(ReviewForm& form, const std::string& path);

// A run's heading; its games follow, then endRun with what stopped its review ("" when
// nothing did).
void startRun(ReviewForm& form, const ReviewedRun& run);
void printGame(ReviewForm& form, long long number, const GameReview& game);
void endRun(ReviewForm& form, const std::string& problem);

// A run whose review could not start, with why (JSON: a run of no games with its problem).
void printUnreviewedRun(ReviewForm& form, int number, const std::string& problem);

// Closes the review.
void endReview(ReviewForm& form);

}  // namespace tarn
