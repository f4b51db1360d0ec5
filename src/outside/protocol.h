// The player protocol's text (tarn-player(7)): the player's output taken apart into lines,
// with its caps on length and bytes; the player's lines read as answers; and the host's
// commands written. Everything a player writes is untrusted: nothing here trusts a length or
// a number it has not checked.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/forfeit.h"

namespace tarn {

constexpr int ProtocolVersion = 1;
// The longest line, in bytes before its newline.
constexpr size_t MaxLineLength = 1024;
// The most lines a player may write while one answer is awaited (the answer included).
constexpr int MaxLinesPerAnswer = 256;
// The most numbers sent ahead with every turn, and asked for by one draw.
constexpr int MaxDrawsAhead = 64;
constexpr int MaxDrawsAsked = 64;
// The most numbers drawn in one turn, ahead and asked for together.
constexpr int MaxDrawsPerTurn = 4096;

// The player's output not yet taken as lines.
struct LineBuffer {
    std::string bytes;
    size_t begin = 0;  // of the first byte not taken
};

enum class LineTake {
    Line,        // a whole line, in line
    Incomplete,  // no whole line yet: more output is needed
    TooLong,     // more than MaxLineLength bytes without a newline
    NotText,     // a byte other than printable ASCII or a tab (a carriage return only
                 // just before the newline)
};

// Takes the next line out of the buffer, without its newline and a carriage return before
// it. After TooLong or NotText the buffer is of no more use.
LineTake takeLine(LineBuffer& buffer, std::string& line);

// Drops the bytes already taken (call after a line has been used, to keep the buffer short).
void compactLines(LineBuffer& buffer);

// What a player's line is. Other: none of the answers below (ignored wherever it comes).
enum class Reply { Other, Hello, Feature, ReadyOk, Play, Draw, Weights, Error };

struct PlayerLine {
    Reply reply = Reply::Other;
    bool malformed = false;  // the answer's key word with words after it that do not fit it
    long long number = 0;    // hello's version, play's card, draw's count, feature's value
    long long used = -1;     // play's count of the numbers it used, -1 when not given
    std::string word;        // feature's name
    std::string text;        // error's text
    std::vector<double> weights;
};

// Reads one line (already taken out of the buffer, so plain text of bounded length).
PlayerLine readPlayerLine(const std::string& line);

// What a line of a player's answer to a turn comes to: nothing yet (a line the answer
// ignores), a request for more numbers, the move, or a forfeit.
struct MoveStep {
    enum Kind { Awaiting, Draw, Play, Forfeited } kind = Awaiting;
    int card = 0;                     // of Play: one of the hand
    size_t used = 0;                  // of Play: the numbers it used, at most those given
    int draws = 0;                    // of Draw: how many more it asks for, 1 to MaxDrawsAsked
    Forfeit forfeit = Forfeit::None;  // of Forfeited: garbage, illegal, flood or error
};

// Reads a line of the answer to a turn, the player holding hand[0..cardsLeft-1] and given
// numbers of the game's source so far this turn.
MoveStep readMoveLine(const std::string& line, const int* hand, int cardsLeft, size_t given);

// ---------------------------------------------------------------- the host's commands

// Appends a decimal number.
void appendNumber(std::string& out, long long value);

// Appends "KEY N1 N2 ...\n".
void appendCommand(std::string& out, const char* key, std::initializer_list<long long> numbers);

// Appends the values as a list, "3,1,2", in the order given.
void appendList(std::string& out, const int* values, int count);

// A position from one side, as the engine passes it: the hands of cardsLeft cards and the
// deck with deck[cardsLeft-1] the current stake (its carry added).
struct TurnPosition {
    int cardsLeft = 0;
    const int* hand = nullptr;
    const int* other = nullptr;
    const int* deck = nullptr;
    int carry = 0;
};

// Appends "turn HAND OTHER STAKES CARRY SCORE OTHERSCORE[ DRAWS]\n": the hands ascending
// whatever order they come in, the stakes current first; the draws (states) only when
// count > 0.
void appendTurn(std::string& out, const TurnPosition& position, int score, int otherScore,
                const std::uint32_t* draws, int count);

// Appends "mix HAND OTHER STAKES CARRY\n".
void appendMix(std::string& out, const TurnPosition& position);

}  // namespace tarn
