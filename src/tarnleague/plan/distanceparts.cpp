/*
 * Turns runs of solved deals into text parts and reads them back, so that values worked out
 * separately meet in one table indexed by deal. formatDistancePart writes a run, and
 * parseDistancePart checks a whole part before it merges anything into the table.
 * readDistanceParts does this for the parts listed in a directory and counts the entries newly
 * filled. An empty entry means a deal not yet known, and a filled one is not overwritten.
 */
#include "tarnleague/plan/distanceparts.h"

#include <sstream>

#include "base/text.h"
#include "tarnleague/plan/directory.h"

namespace tarn {

// A value as a part holds it.
static std::string valueText(const DealValue& v) {
    if (v.kind == DealValue::NoModel) return "-";
    if (v.kind == DealValue::Unsolved) return "x";
    // Hexadecimal digits hold the binary value exactly, so no decimal rounding comes between
    // writing a value and reading it back.
    return format("%a", v.points);
}

std::string formatDistancePart(const std::string& leagueKey, const DistanceDeals& deals,
                               long long first, const std::vector<DealValues>& values) {
    // The player count is taken from the first deal, so the entries must all be of one length.
    // deals must reach as far as deal first + values.size() - 1, whose stakes are looked up below.
    size_t players = values.empty() ? 0 : values[0].size();
    std::string text = format("tarnleague distance 1\nleague %s\nplayers %zu\ndeals %lld %zu\n",
                              leagueKey.c_str(), players, first, values.size());
    for (size_t k = 0; k < values.size(); k++) {
        const std::vector<int>& stakes = deals.deals[(size_t)first + k];
        text += format("deal %lld ", first + (long long)k);
        // Commas without blanks keep the stakes one word, which readDealLine relies on when it
        // counts words.
        for (size_t c = 0; c < stakes.size(); c++) text += format(c == 0 ? "%d" : ",%d", stakes[c]);
        for (const DealValue& v : values[k]) text += " " + valueText(v);
        text += "\n";
    }
    return text;
}

// The words of a line, split at blanks.
static std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Reads a whole count no greater than most.
static bool readCount(const std::string& text, unsigned long long most, long long& value) {
    unsigned long long n = 0;
    if (!readWholeCount(text, most, n)) return false;
    value = (long long)n;
    return true;
}

// Reads a value as valueText writes it.
static bool readValue(const std::string& text, DealValue& v) {
    v = DealValue();
    if (text == "-") return true;
    v.kind = DealValue::Unsolved;
    if (text == "x") return true;
    v.kind = DealValue::Solved;
    // Only the form "%a" gives a finite number passes: a decimal 0.5, inf or nan has no 0x prefix
    // and is refused.
    return text.compare(0, 2, "0x") == 0 || text.compare(0, 3, "-0x") == 0
               ? readWholeReal(text, v.points)
               : false;
}

// Reads a deal line: its index (first + k) and stakes as the deals have them, and a value for
// each player.
static bool readDealLine(const std::string& line, long long index, size_t players,
                         const DistanceDeals& deals, DealValues& values) {
    std::vector<std::string> w = wordsOf(line);
    long long n = 0;
    // The index, the stakes and the word "deal" come before the values, so 4 players make 7 words.
    // The size is tested first because the later tests index into w.
    if (w.size() != 3 + players || w[0] != "deal" || !readCount(w[1], 1ULL << 40, n) || n != index)
        return false;
    // A deal past the known ones has no stakes to compare with, yet its line must still be well
    // formed.
    if ((size_t)index < deals.deals.size()) {
        std::string stakes;
        for (size_t c = 0; c < deals.deals[(size_t)index].size(); c++)
            stakes += format(c == 0 ? "%d" : ",%d", deals.deals[(size_t)index][c]);
        if (w[2] != stakes) return false;
    }
    values.assign(players, DealValue());
    for (size_t p = 0; p < players; p++)
        if (!readValue(w[3 + p], values[p])) return false;
    return true;
}

bool parseDistancePart(const std::string& text, const std::string& leagueKey, size_t players,
                       const DistanceDeals& deals, std::vector<DealValues>& values) {
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> head[4];
    for (auto& words : head) {
        if (!std::getline(in, line)) return false;
        words = wordsOf(line);
    }
    long long count = 0, first = 0, playerCount = 0;
    // Each size test stands before the words it guards. A part of another league or player count
    // is refused here, before room is made for its deals.
    if (head[0] != std::vector<std::string>{"tarnleague", "distance", "1"} ||
        head[1] != std::vector<std::string>{"league", leagueKey} || head[2].size() != 2 ||
        head[2][0] != "players" || !readCount(head[2][1], 1 << 20, playerCount) ||
        (size_t)playerCount != players || head[3].size() != 3 || head[3][0] != "deals" ||
        !readCount(head[3][1], 1ULL << 40, first) || !readCount(head[3][2], 1ULL << 40, count))
        return false;
    // The deals are gathered apart from values, so a bad line far down the part leaves values
    // untouched.
    std::vector<DealValues> read((size_t)count);
    for (long long k = 0; k < count; k++)
        if (!std::getline(in, line) ||
            !readDealLine(line, first + k, players, deals, read[(size_t)k]))
            return false;
    if (std::getline(in, line)) return false;  // nothing after the last deal
    // Deals past the end of values are dropped. Where two parts hold the same deal, the one read
    // first stands.
    for (long long k = 0; k < count; k++)
        if ((size_t)(first + k) < values.size() && values[(size_t)(first + k)].empty())
            values[(size_t)(first + k)] = read[(size_t)k];
    return true;
}

long long readDistanceParts(const std::string& dir, const LeaguePlan& plan,
                            const DistanceDeals& deals, std::vector<DealValues>& values) {
    std::vector<std::string> names;
    if (listDistanceParts(dir, names) != 0) return -1;
    const std::string key = leagueKey(plan);
    long long before = 0, after = 0;
    // Known deals are counted before and after, so overlaps count once: with deals 0 to 2 known, a
    // part of deals 2 to 5 takes the count from 3 to 6 and 3 is returned.
    for (const DealValues& v : values) before += v.empty() ? 0 : 1;
    for (const std::string& name : names) {
        std::string text;
        // A refused part changes nothing in values, so the result of parseDistancePart needs no
        // look here.
        if (readWholeFile(dir + "/" + name, text) == 0)
            parseDistancePart(text, key, plan.players.size(), deals, values);
    }
    for (const DealValues& v : values) after += v.empty() ? 0 : 1;
    return after - before;
}

}  // namespace tarn
