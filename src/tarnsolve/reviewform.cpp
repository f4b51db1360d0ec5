/*
 * Writes reviewed games to form.out, as wrapped text or as one JSON object built piece by piece.
 * The calls nest: startReview, then for a run startRun, printGame for its games and endRun, and at
 * the end endReview; printUnreviewedRun stands in for a whole run. Brackets opened by one call are
 * closed by a later one, so in JSON a call left out breaks the object. The counters in ReviewForm
 * decide where commas and blank lines go. The figures arrive already computed; only their signs,
 * wording and layout are chosen here.
 */
#include "tarnsolve/reviewform.h"

#include <algorithm>
#include <vector>

#include "base/table.h"
#include "base/text.h"
#include "game/forfeit.h"

namespace tarn {

namespace {

// The mix as "card:probability" for each card it plays.
std::vector<std::string> mixEntries(int n, const int* hand, const double* mix, int decimals) {
    // hand and mix run in parallel. Cards at or below SupportTolerance are left out, so the
    // printed chances may add up to slightly under 1.
    std::vector<std::string> entries;
    for (int i = 0; i < n; ++i)
        if (mix[i] > SupportTolerance)
            entries.push_back(format("%d:", hand[i]) + fixed(mix[i], decimals));
    return entries;
}

// The words after text, a blank before each: on text's line while they fit in TextWidth,
// else on lines of their own that start at column indent.
std::string withWords(std::string text, const std::vector<std::string>& words, size_t indent) {
    // Width counts from the last newline, because printTurns passes in text that already has
    // lines.
    size_t lineStart = text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1;
    for (const std::string& word : words) {
        // The 1 is the blank: at 94 columns a word of 5 just fits, at 95 it moves down. A line
        // holding no more than the indent takes the word however long it is, as a break there
        // would gain no room.
        if (text.size() - lineStart + 1 + word.size() > TextWidth &&
            text.size() - lineStart > indent) {
            text += "\n" + std::string(indent, ' ');
            lineStart = text.size() - indent;
        } else {
            text += ' ';
        }
        text += word;
    }
    return text;
}

// The game's result as a figure: whole points, or a win, a tie or a loss, when the game was
// played to its end; else a value.
std::string resultText(const GameReview& g, int decimals) {
    // An unfinished game keeps its decimals, being a value. A finished one gives a whole
    // difference, such as 3 for 48 to 45, or 0.5 for a tie under the win objective.
    if (!g.finished) return fixed(g.result, decimals);
    if (g.objective == DealObjective::Points) return format("%d", g.scoreA - g.scoreB);
    return g.scoreA > g.scoreB ? "1" : g.scoreA == g.scoreB ? "0.5" : "0";
}

// The game's heading: its number and the deal's value, and whether it was finished.
void printHeading(const ReviewForm& form, long long number, const GameReview& g) {
    const std::string value = fixed(g.dealValue, form.decimals);
    if (g.objective == DealObjective::Points)
        std::fprintf(form.out,
                     "\ngame %lld: the deal is worth %s points to A with best play on both sides\n",
                     number, value.c_str());
    else
        std::fprintf(form.out,
                     "\ngame %lld: with best play on both sides A wins it with a chance of %s (a "
                     "tie is half)\n",
                     number, value.c_str());
    // The order matters: a forfeit is named whether or not the game counts as finished, and
    // leftLog must come before the last case, which would say that the log ended. After 4 reviewed
    // turns the forfeit is at turn 5.
    if (g.forfeitSide >= 0)
        std::fprintf(form.out, "forfeited by %c at turn %zu of %d: %s\n", "AB"[g.forfeitSide],
                     g.turns.size() + 1, g.cards, forfeitName(g.forfeitKind));
    else if (g.leftLog)
        std::fprintf(form.out,
                     "unfinished: its review stops after turn %zu of %d, where the replay leaves "
                     "the log\n",
                     g.turns.size(), g.cards);
    else if (!g.finished)
        std::fprintf(form.out, "unfinished: the log ends after turn %zu of %d\n", g.turns.size(),
                     g.cards);
}

// One line a turn, and with -v each turn's mixes under them; nothing for a game forfeited
// before its first turn.
void printTurns(const ReviewForm& form, const GameReview& g) {
    // A game without turns that was not forfeited still gets the table's header row.
    if (g.turns.empty() && g.forfeitSide >= 0) return;
    const int d = form.decimals;
    std::vector<std::vector<std::string>> rows = {
        {"turn", "stake", "A", "B", "A's best", "B's best", "A gave up", "B gave up", "luck"}};
    for (size_t t = 0; t < g.turns.size(); ++t) {
        const TurnReview& r = g.turns[t];
        rows.push_back({format("%zu", t + 1), stakeText(r), format("%d", r.cardA),
                        format("%d", r.cardB), cardsText(r.bestA), cardsText(r.bestB),
                        fixed(r.gaveUpA, d), fixed(r.gaveUpB, d), fixed(r.luck, d)});
    }
    // One flag for each header cell, with only the two lists of best cards at the left. A new
    // column needs a flag too, as tableText sizes its widths by them.
    std::fputs(
        tableText(rows, {false, false, false, false, true, true, false, false, false}).c_str(),
        form.out);
    if (!form.verbose) return;
    for (size_t t = 0; t < g.turns.size(); ++t) {
        const TurnReview& r = g.turns[t];
        const std::string turn = format("turn %zu mixes:", t + 1);
        std::vector<std::string> a = mixEntries(r.cardsLeft, r.handA, r.mixA, d);
        std::vector<std::string> b = mixEntries(r.cardsLeft, r.handB, r.mixB, d);
        a.insert(a.begin(), "A");
        b.insert(b.begin(), "B");
        // The semicolon joins A's last entry, so no line break can come between them.
        a.back() += ";";
        std::vector<std::string> both = a;
        both.insert(both.end(), b.begin(), b.end());
        std::string text = withWords(turn, both, 0);
        // Too wide for one line: B's mix under A's, each going on under its first card.
        if (text.find('\n') != std::string::npos) {
            const size_t under = turn.size() + 3;  // the column of a mix's first card
            // "turn 4 mixes:" has 13 characters, so A's first card stands 16 in, after a blank,
            // the letter and a blank. B's line opens with 13 blanks to put its letter under A's.
            text = withWords(turn, a, under) + "\n" + std::string(turn.size(), ' ');
            text = withWords(text, b, under);
        }
        std::fprintf(form.out, "%s\n", text.c_str());
    }
}

// The score where a game was forfeited: "after turn T, A a, B b" (and the rest's value).
std::string forfeitedScoreText(const GameReview& g, int decimals) {
    std::string text = format("after turn %zu, A %d, B %d", g.turns.size(), g.playedA, g.playedB);
    if (g.objective == DealObjective::Points)
        text += ", the rest worth " + fixed(g.rest, decimals) + " to A";
    return text + "; forfeited, ";
}

// The score, the result and its parts.
void printParts(const ReviewForm& form, const GameReview& g) {
    const int d = form.decimals;
    const bool points = g.objective == DealObjective::Points;
    std::string score = format("A %d, B %d", g.scoreA, g.scoreB);
    if (g.forfeitSide >= 0) score = forfeitedScoreText(g, d) + score;
    if (!g.finished) score = format("after turn %zu, ", g.turns.size()) + score;
    if (!g.finished && points) score += ", the rest worth " + fixed(g.rest, d) + " to A";
    if (g.finished && !points)
        score += g.scoreA > g.scoreB    ? ", a win for A"
                 : g.scoreA == g.scoreB ? ", a tie"
                                        : ", a loss for A";
    std::string forfeit;
    // The side indexes both strings: A's forfeit is taken off A's result and B's is added to it,
    // the same signs as for what they gave up.
    if (g.forfeitSide >= 0)
        forfeit = format(" %c %c's forfeit ", "-+"[g.forfeitSide], "AB"[g.forfeitSide]) +
                  fixed(g.forfeitGaveUp, d);
    // All parts are seen from A's side, for example 2 = deal 0.250 - 0.100 + 0.300 + luck 1.550.
    // Figures are rounded one by one, so the printed parts can miss the result by a last digit.
    std::fprintf(form.out, "%s: A's %s %s\n  = deal %s - A gave up %s + B gave up %s + luck %s%s\n",
                 score.c_str(), points || g.finished ? "result" : "chance of winning",
                 resultText(g, d).c_str(), fixed(g.dealValue, d).c_str(),
                 fixed(g.gaveUpA, d).c_str(), fixed(g.gaveUpB, d).c_str(), fixed(g.luck, d).c_str(),
                 forfeit.c_str());
}

std::string jsonCards(const std::vector<int>& cards) {
    std::string text = "[";
    for (size_t i = 0; i < cards.size(); ++i) text += format("%s%d", i ? ", " : "", cards[i]);
    return text + "]";
}

// JSON keys must be strings, hence the quoted cards. The comma depends on what is written so far,
// not on i: with cards 3, 5, 8 and mix 0, 0.25, 0.75 the 5 comes first and gets none.
std::string jsonMix(int n, const int* hand, const double* mix) {
    std::string text = "{";
    for (int i = 0; i < n; ++i)
        if (mix[i] > SupportTolerance)
            text += format("%s\"%d\": ", text.size() > 1 ? ", " : "", hand[i]) +
                    fixed(mix[i], JsonDecimals);
    return text + "}";
}

std::string jsonNumber(double x) {
    return fixed(x, JsonDecimals);
}

// The opening part ends in a comma, so a member must follow it: the forfeit's when there is one,
// then turns in either case. No newline is written after the object; printGame separates the
// games.
void printJsonGame(const ReviewForm& form, long long number, const GameReview& g) {
    std::fprintf(form.out,
                 "{\"game\": %lld, \"finished\": %s, \"turns_logged\": %zu, \"score_a\": %d, "
                 "\"score_b\": %d, \"deal_value\": %s, \"gave_up_a\": %s, \"gave_up_b\": %s, "
                 "\"luck\": %s, \"rest\": %s, \"result\": %s, ",
                 number, g.finished ? "true" : "false", g.turns.size(), g.scoreA, g.scoreB,
                 jsonNumber(g.dealValue).c_str(), jsonNumber(g.gaveUpA).c_str(),
                 jsonNumber(g.gaveUpB).c_str(), jsonNumber(g.luck).c_str(),
                 jsonNumber(g.rest).c_str(), jsonNumber(g.result).c_str());
    if (g.forfeitSide >= 0)
        std::fprintf(
            form.out, "\"forfeit\": \"%c\", \"forfeit_kind\": \"%s\", \"forfeit_gave_up\": %s, ",
            "AB"[g.forfeitSide], forfeitName(g.forfeitKind), jsonNumber(g.forfeitGaveUp).c_str());
    std::fputs("\"turns\": [", form.out);
    for (size_t t = 0; t < g.turns.size(); ++t) {
        const TurnReview& r = g.turns[t];
        std::fprintf(form.out,
                     "%s\n{\"turn\": %zu, \"cards_left\": %d, \"stake\": %d, \"carry\": %d, "
                     "\"lead\": %d, \"card_a\": %d, \"card_b\": %d, \"value\": %s, \"best_a\": %s, "
                     "\"best_b\": %s, \"mix_a\": %s, \"mix_b\": %s, \"gave_up_a\": %s, "
                     "\"gave_up_b\": %s, \"luck\": %s}",
                     t ? "," : "", t + 1, r.cardsLeft, r.stake, r.carry, r.lead, r.cardA, r.cardB,
                     jsonNumber(r.value).c_str(), jsonCards(r.bestA).c_str(),
                     jsonCards(r.bestB).c_str(), jsonMix(r.cardsLeft, r.handA, r.mixA).c_str(),
                     jsonMix(r.cardsLeft, r.handB, r.mixB).c_str(), jsonNumber(r.gaveUpA).c_str(),
                     jsonNumber(r.gaveUpB).c_str(), jsonNumber(r.luck).c_str());
    }
    std::fputs("]}", form.out);
}

}  // namespace

std::string cardsText(const std::vector<int>& cards) {
    std::string text;
    for (size_t i = 0; i < cards.size();) {
        // j moves to the last card of the run starting at i, which needs ascending cards. In 1 2 3
        // 7 9 10 the runs end at 3, 7 and 10; two cards are too few for a dash.
        size_t j = i;
        while (j + 1 < cards.size() && cards[j + 1] == cards[j] + 1) ++j;
        const std::string run = j - i >= 2 ? format("%d-%d", cards[i], cards[j])
                                : j > i    ? format("%d %d", cards[i], cards[j])
                                           : format("%d", cards[i]);
        text += (text.empty() ? "" : " ") + run;
        i = j + 1;
    }
    return text;
}

std::string stakeText(const TurnReview& t) {
    return t.carry == 0 ? format("%d", t.stake) : format("%d+%d", t.stake, t.carry);
}

// Takes two passes, since no line can be padded before its columns' widest cells are known. left
// needs an entry for every cell of the longest row, because it sets the size of widths.
std::string tableText(const std::vector<std::vector<std::string>>& rows,
                      const std::vector<bool>& left) {
    std::vector<int> widths(left.size(), 0);
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], (int)row[c].size());
    std::string text;
    for (const auto& row : rows) text += tableLine(row, widths, left);
    return text;
}

void startReview(ReviewForm& form, const std::string& path) {
    form.runsPrinted = 0;
    if (form.json)
        std::fprintf(form.out, "{\"log\": %s, \"objective\": \"%s\", \"runs\": [",
                     jsonString(path).c_str(),
                     form.objective == DealObjective::Points ? "points" : "win");
}

// gamesPrinted goes back to 0 so that the first game of this run gets no comma.
void startRun(ReviewForm& form, const ReviewedRun& run) {
    form.gamesPrinted = 0;
    if (!form.json) {
        std::string heading = format("run %d: %s (A) against %s (B), %d cards,", run.number,
                                     run.nameA.c_str(), run.nameB.c_str(), run.cards);
        // Too wide for one line (a seed read in another zone): the seed on a line of its own.
        heading += heading.size() + 1 + run.seedText.size() > TextWidth ? "\n  " : " ";
        std::fprintf(form.out, "%s%s%s\n", form.runsPrinted > 0 ? "\n" : "", heading.c_str(),
                     run.seedText.c_str());
    } else {
        // seedFrom goes between the quotes as it stands, so it must stay a plain word; the names
        // pass through jsonString. The cast makes the seed match %lu.
        std::fprintf(form.out,
                     "%s\n{\"run\": %d, \"a\": %s, \"b\": %s, \"cards\": %d, \"seed\": %lu, "
                     "\"seed_from\": \"%s\", \"games\": [",
                     form.runsPrinted > 0 ? "," : "", run.number, jsonString(run.nameA).c_str(),
                     jsonString(run.nameB).c_str(), run.cards, (unsigned long)run.seed,
                     run.seedFrom.c_str());
    }
    ++form.runsPrinted;
}

void printGame(ReviewForm& form, long long number, const GameReview& game) {
    if (form.json) {
        // The comma is written ahead of a later game, so none is left after the last one, which
        // JSON forbids.
        std::fputs(form.gamesPrinted > 0 ? ",\n" : "\n", form.out);
        printJsonGame(form, number, game);
    } else {
        printHeading(form, number, game);
        printTurns(form, game);
        printParts(form, game);
    }
    ++form.gamesPrinted;
}

// Closes the list and the object that startRun opened. As text it writes nothing, not even the
// problem, so the caller must report that itself.
void endRun(ReviewForm& form, const std::string& problem) {
    if (!form.json) return;
    std::fputs("]", form.out);
    if (!problem.empty()) std::fprintf(form.out, ", \"problem\": %s", jsonString(problem).c_str());
    std::fputs("}", form.out);
}

// Writes a complete run object, so startRun and endRun are not called for that run. Counting it
// gives the next run its comma.
void printUnreviewedRun(ReviewForm& form, int number, const std::string& problem) {
    if (!form.json) return;
    std::fprintf(form.out, "%s\n{\"run\": %d, \"games\": [], \"problem\": %s}",
                 form.runsPrinted > 0 ? "," : "", number, jsonString(problem).c_str());
    ++form.runsPrinted;
}

// Closes the runs list and the object that startReview opened.
void endReview(ReviewForm& form) {
    if (form.json) std::fputs("\n]}\n", form.out);
}

}  // namespace tarn
