/*
 * Turns a player's raw output into typed answers and writes the commands sent to it. Output bytes
 * gather in a LineBuffer, takeLine cuts and checks one line at a time, and readPlayerLine
 * classifies it by its first word; readMoveLine then judges that result against the hand and the
 * numbers given so far. Nothing is kept between calls except the buffer's position, so the caller
 * counts lines and draws. The append functions build commands by adding to the caller's string.
 */
#include "outside/protocol.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tarn {

// Scans from the first untaken byte on every call, so a carriage return accepted at the end of the
// output so far is judged again once the byte after it has arrived.
LineTake takeLine(LineBuffer& buffer, std::string& line) {
    const std::string& b = buffer.bytes;
    size_t end = buffer.begin;
    for (; end < b.size() && b[end] != '\n'; end++) {
        unsigned char c = (unsigned char)b[end];
        // A carriage return is text only just before the newline (or at the end so far).
        bool lastReturn = c == '\r' && (end + 1 == b.size() || b[end + 1] == '\n');
        if (!lastReturn && c != '\t' && (c < 0x20 || c >= 0x7f)) return LineTake::NotText;
        // A final carriage return is not counted: 1024 bytes of text followed by "\r\n" still
        // pass, while a 1025th byte of text is TooLong at once, without waiting for a newline.
        size_t length = end - buffer.begin + (lastReturn ? 0 : 1);
        if (length > MaxLineLength) return LineTake::TooLong;
    }
    if (end == b.size()) return LineTake::Incomplete;
    size_t length = end - buffer.begin;
    // On an empty line the byte before the newline is not part of this line, so the length is
    // tested first.
    if (length > 0 && b[end - 1] == '\r') length--;
    line.assign(b, buffer.begin, length);
    buffer.begin = end + 1;
    return LineTake::Line;
}

// takeLine only moves begin forward; the erase is done here, so several lines can be taken for the
// cost of one shift.
void compactLines(LineBuffer& buffer) {
    if (buffer.begin == 0) return;
    buffer.bytes.erase(0, buffer.begin);
    buffer.begin = 0;
}

// The line's blank-separated words.
static std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    for (;;) {
        // Skipping whole runs of blanks means no word is ever empty, and a blank line gives no
        // words.
        at = line.find_first_not_of(" \t", at);
        if (at == std::string::npos) return words;
        size_t end = line.find_first_of(" \t", at);
        words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return words;
        at = end;
    }
}

// The text after the first word and its blanks.
static std::string restAfterFirst(const std::string& line) {
    size_t at = line.find_first_not_of(" \t");
    at = line.find_first_of(" \t", at);
    if (at == std::string::npos) return "";
    // Blanks inside and at the end of the text stay: "error  bad  move" gives "bad  move".
    at = line.find_first_not_of(" \t", at);
    return at == std::string::npos ? "" : line.substr(at);
}

// A whole count of at most nine digits.
static bool readCount(const std::string& word, long long& value) {
    // Nine digits reach at most 999999999, so callers can cast the value to int or add to it
    // without overflow. Signs are refused, and value is left alone on failure.
    if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != word.npos)
        return false;
    value = std::atoll(word.c_str());
    return true;
}

// A weight: digits with at most one decimal point, at most 32 characters.
static bool readWeight(const std::string& word, double& value) {
    // "5." and ".5" pass; signs, exponents, "inf" and "nan" fail on their characters, so the
    // weight is finite and not negative.
    if (word.empty() || word.size() > 32 || word == "." ||
        word.find_first_not_of("0123456789.") != word.npos || word.find('.') != word.rfind('.'))
        return false;
    value = std::strtod(word.c_str(), nullptr);
    return true;
}

// An unknown key word or a blank line stays Reply::Other. In each branch the word count is tested
// before a word is indexed, and the order of those tests matters.
PlayerLine readPlayerLine(const std::string& line) {
    PlayerLine p;
    std::vector<std::string> w = wordsOf(line);
    if (w.empty()) return p;
    const std::string& key = w[0];
    size_t n = w.size();
    if (key == "hello") {
        p.reply = Reply::Hello;
        p.malformed = n != 2 || !readCount(w[1], p.number);
    } else if (key == "feature") {
        p.reply = Reply::Feature;
        p.malformed = n < 2 || n > 3 || (n == 3 && !readCount(w[2], p.number));
        if (n >= 2) p.word = w[1];
    } else if (key == "readyok") {
        p.reply = Reply::ReadyOk;
    } else if (key == "play") {
        p.reply = Reply::Play;
        p.malformed =
            n < 2 || n > 3 || !readCount(w[1], p.number) || (n == 3 && !readCount(w[2], p.used));
    } else if (key == "draw") {
        p.reply = Reply::Draw;
        p.malformed =
            n != 2 || !readCount(w[1], p.number) || p.number < 1 || p.number > MaxDrawsAsked;
    } else if (key == "weights") {
        p.reply = Reply::Weights;
        // Stops at the first bad word, whose weight has been added by then, so the list is
        // meaningful only when malformed is false.
        for (size_t i = 1; i < n && !p.malformed; i++) {
            double weight = 0;
            p.malformed = !readWeight(w[i], weight);
            p.weights.push_back(weight);
        }
        p.malformed = p.malformed || n < 2;
    } else if (key == "error") {
        p.reply = Reply::Error;
        p.text = restAfterFirst(line);
    }
    return p;
}

// Lines that are neither error, draw nor play leave the step Awaiting, even when malformed.
MoveStep readMoveLine(const std::string& line, const int* hand, int cardsLeft, size_t given) {
    PlayerLine p = readPlayerLine(line);
    MoveStep step;
    auto forfeit = [&step](Forfeit kind) {
        step.kind = MoveStep::Forfeited;
        step.forfeit = kind;
        return step;
    };
    if (p.reply == Reply::Error) return forfeit(Forfeit::Error);
    if (p.reply == Reply::Draw) {
        if (p.malformed) return forfeit(Forfeit::Garbage);
        // The cap covers the whole turn: with 4090 given, "draw 6" is granted and "draw 7" is a
        // flood.
        if ((long long)given + p.number > MaxDrawsPerTurn) return forfeit(Forfeit::Flood);
        step.kind = MoveStep::Draw;
        step.draws = (int)p.number;
        return step;
    }
    if (p.reply != Reply::Play) return step;
    // A missing count is -1 here and passes this test; it is turned into all the numbers given
    // further down.
    if (p.malformed || p.used > (long long)given) return forfeit(Forfeit::Garbage);
    if (std::find(hand, hand + cardsLeft, p.number) == hand + cardsLeft)
        return forfeit(Forfeit::Illegal);
    step.kind = MoveStep::Play;
    step.card = (int)p.number;
    step.used = p.used < 0 ? given : (size_t)p.used;
    return step;
}

void appendNumber(std::string& out, long long value) {
    char digits[24];
    int n = 0;
    // Negating as unsigned keeps the most negative value defined, which has no positive signed
    // counterpart.
    unsigned long long magnitude =
        value < 0 ? 0ull - (unsigned long long)value : (unsigned long long)value;
    // Digits come out lowest first and are written back in reverse; the do loop runs once for 0,
    // so it prints "0".
    do {
        digits[n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0) out += '-';
    while (n > 0) out += digits[--n];
}

void appendCommand(std::string& out, const char* key, std::initializer_list<long long> numbers) {
    out += key;
    for (long long n : numbers) {
        out += ' ';
        appendNumber(out, n);
    }
    out += '\n';
}

void appendList(std::string& out, const int* values, int count) {
    for (int i = 0; i < count; i++) {
        if (i > 0) out += ',';
        appendNumber(out, values[i]);
    }
}

// The hand in ascending order (a preset deal keeps the order it was given in).
static void sortedHand(const int* hand, int count, int* sorted) {
    // Sorts a copy, so the caller's hand keeps its order.
    std::copy(hand, hand + count, sorted);
    std::sort(sorted, sorted + count);
}

// " HAND OTHER STAKES CARRY": the fields turn and mix share.
static void appendPosition(std::string& out, const TurnPosition& p) {
    // The count is held to the size of cards, which the copies below fill without a check of their
    // own.
    int k = p.cardsLeft < 0 ? 0 : p.cardsLeft > 64 ? 64 : p.cardsLeft;
    int cards[64];
    out += ' ';
    sortedHand(p.hand, k, cards);
    appendList(out, cards, k);
    out += ' ';
    sortedHand(p.other, k, cards);
    appendList(out, cards, k);
    out += ' ';
    // The deck is read from its end: {2,5,9} with three cards left is written "9,5,2".
    for (int i = 0; i < k; i++) cards[i] = p.deck[k - 1 - i];
    appendList(out, cards, k);
    out += ' ';
    appendNumber(out, p.carry);
}

// Hand {5,3}, other {1,4}, deck {2,6}, carry 0, scores 10 and 7 and no draws give "turn 3,5 1,4
// 6,2 0 10 7".
void appendTurn(std::string& out, const TurnPosition& position, int score, int otherScore,
                const std::uint32_t* draws, int count) {
    out += "turn";
    appendPosition(out, position);
    out += ' ';
    appendNumber(out, score);
    out += ' ';
    appendNumber(out, otherScore);
    for (int i = 0; i < count; i++) {
        // The draws form one field, a blank before the first and commas between; with none, no
        // blank trails the line.
        out += i == 0 ? ' ' : ',';
        appendNumber(out, draws[i]);
    }
    out += '\n';
}

void appendMix(std::string& out, const TurnPosition& position) {
    out += "mix";
    appendPosition(out, position);
    out += '\n';
}

}  // namespace tarn
