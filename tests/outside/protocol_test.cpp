#include "outside/protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn {

// The player's output taken apart: whole lines only, a carriage return before the newline
// dropped, and every byte that is not text, or a line too long, caught, also before its
// newline has come.
TEST(Protocol, TakesLinesAndCatchesWhatIsNotText) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;  // taken before the end
        LineTake end;
    };
    const std::string longest(MaxLineLength, 'x');
    const std::vector<Case> cases = {
        {"play 3\nplay 4\n", {"play 3", "play 4"}, LineTake::Incomplete},
        {"play 3\r\n\tx\n", {"play 3", "\tx"}, LineTake::Incomplete},
        {"\n\n", {"", ""}, LineTake::Incomplete},
        {"play 3", {}, LineTake::Incomplete},
        {"play 3\r", {}, LineTake::Incomplete},
        {"play\r3\n", {}, LineTake::NotText},
        {"ok\nplay \0013\n", {"ok"}, LineTake::NotText},
        {std::string("a\0b\n", 4), {}, LineTake::NotText},
        {"caf\xc3\xa9\n", {}, LineTake::NotText},
        {"del\x7f\n", {}, LineTake::NotText},
        {longest + "\n", {longest}, LineTake::Incomplete},
        {longest + "\r\n", {longest}, LineTake::Incomplete},
        {longest + "x", {}, LineTake::TooLong},
        {longest + "x\n", {}, LineTake::TooLong},
    };
    for (const Case& c : cases) {
        LineBuffer buffer;
        buffer.bytes = c.bytes;
        std::vector<std::string> lines;
        std::string line;
        LineTake take;
        while ((take = takeLine(buffer, line)) == LineTake::Line) lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.bytes;
        EXPECT_EQ(take, c.end) << c.bytes;
    }
}

// A line taken in pieces, as reads deliver it, and the buffer kept short.
TEST(Protocol, ALineMayComeInPieces) {
    LineBuffer buffer;
    std::string line;
    buffer.bytes = "pl";
    EXPECT_EQ(takeLine(buffer, line), LineTake::Incomplete);
    buffer.bytes += "ay 7\ndr";
    EXPECT_EQ(takeLine(buffer, line), LineTake::Line);
    EXPECT_EQ(line, "play 7");
    compactLines(buffer);
    EXPECT_EQ(buffer.bytes, "dr");
    buffer.bytes += "aw 2\n";
    EXPECT_EQ(takeLine(buffer, line), LineTake::Line);
    EXPECT_EQ(line, "draw 2");
}

// Each answer with its words read and checked; a key word with words that do not fit it is
// malformed, and anything else is no answer at all.
TEST(Protocol, ReadsEachAnswer) {
    struct Case {
        std::string line;
        Reply reply;
        bool malformed;
        long long number, used;
    };
    const std::vector<Case> cases = {
        {"hello 1", Reply::Hello, false, 1, -1},
        {"  hello\t1  ", Reply::Hello, false, 1, -1},
        {"hello", Reply::Hello, true, 0, -1},
        {"hello one", Reply::Hello, true, 0, -1},
        {"hello 1 2", Reply::Hello, true, 1, -1},
        {"readyok", Reply::ReadyOk, false, 0, -1},
        {"play 13", Reply::Play, false, 13, -1},
        {"play 2 0", Reply::Play, false, 2, 0},
        {"play -2", Reply::Play, true, 0, -1},
        {"play 2.5", Reply::Play, true, 0, -1},
        {"play 1234567890", Reply::Play, true, 0, -1},
        {"play", Reply::Play, true, 0, -1},
        {"play 1 2 3", Reply::Play, true, 1, -1},
        {"draw 64", Reply::Draw, false, 64, -1},
        {"draw 0", Reply::Draw, true, 0, -1},
        {"draw 65", Reply::Draw, true, 65, -1},
        {"feature draws 3", Reply::Feature, false, 3, -1},
        {"feature stateless", Reply::Feature, false, 0, -1},
        {"feature", Reply::Feature, true, 0, -1},
        {"feature draws x", Reply::Feature, true, 0, -1},
        {"Play 3", Reply::Other, false, 0, -1},
        {"info depth 3", Reply::Other, false, 0, -1},
        {"", Reply::Other, false, 0, -1},
        {"playing 3", Reply::Other, false, 0, -1},
    };
    for (const Case& c : cases) {
        PlayerLine p = readPlayerLine(c.line);
        EXPECT_EQ(p.reply, c.reply) << c.line;
        EXPECT_EQ(p.malformed, c.malformed) << c.line;
        if (!c.malformed) {
            EXPECT_EQ(p.number, c.number) << c.line;
            EXPECT_EQ(p.used, c.used) << c.line;
        }
    }
    PlayerLine feature = readPlayerLine("feature mix");
    EXPECT_EQ(feature.word, "mix");
    PlayerLine error = readPlayerLine("error  no  such table ");
    EXPECT_EQ(error.reply, Reply::Error);
    EXPECT_EQ(error.text, "no  such table ");
}

TEST(Protocol, ReadsWeightsAsPlainDecimals) {
    PlayerLine p = readPlayerLine("weights 1 0.25 .5 3. 0");
    EXPECT_FALSE(p.malformed);
    EXPECT_EQ(p.weights, (std::vector<double>{1, 0.25, 0.5, 3, 0}));
    for (const char* bad : {"weights", "weights 1 -1", "weights 1e3", "weights 1..2", "weights .",
                            "weights inf", "weights 0x10", "weights 1,2"})
        EXPECT_TRUE(readPlayerLine(bad).malformed) << bad;
}

// The turn from one side: hands ascending whatever their order, the stakes current first,
// then carry, scores and the numbers sent ahead; mix the same without scores and numbers.
TEST(Protocol, WritesTheTurnAndTheMix) {
    const int hand[] = {9, 2, 5}, other[] = {1, 3, 13}, deck[] = {7, 10, 4};
    TurnPosition position{3, hand, other, deck, 2};
    const std::uint32_t draws[] = {134455, 0};
    std::string out;
    appendTurn(out, position, 12, 0, draws, 2);
    EXPECT_EQ(out, "turn 2,5,9 1,3,13 4,10,7 2 12 0 134455,0\n");
    out.clear();
    appendTurn(out, position, 0, 3, draws, 0);
    appendMix(out, position);
    EXPECT_EQ(out, "turn 2,5,9 1,3,13 4,10,7 2 0 3\nmix 2,5,9 1,3,13 4,10,7 2\n");
    out.clear();
    appendNumber(out, -42);
    appendNumber(out, 4294967295ll);
    EXPECT_EQ(out, "-424294967295");
}

// A line of the answer to a turn: ignored, a request for numbers, the move, or a forfeit of
// the kind it gives; with 3 numbers given so far and the hand 2, 5, 9.
TEST(Protocol, ReadsTheAnswerToATurn) {
    struct Case {
        std::string line;
        MoveStep::Kind kind;
        int card, draws;
        size_t used;
        Forfeit forfeit;
    };
    const std::vector<Case> cases = {
        {"info thinking", MoveStep::Awaiting, 0, 0, 0, Forfeit::None},
        {"hello 1", MoveStep::Awaiting, 0, 0, 0, Forfeit::None},
        {"play 5", MoveStep::Play, 5, 0, 3, Forfeit::None},
        {"play 9 0", MoveStep::Play, 9, 0, 0, Forfeit::None},
        {"play 2 3", MoveStep::Play, 2, 0, 3, Forfeit::None},
        {"play 2 4", MoveStep::Forfeited, 0, 0, 0, Forfeit::Garbage},
        {"play 3", MoveStep::Forfeited, 0, 0, 0, Forfeit::Illegal},
        {"play five", MoveStep::Forfeited, 0, 0, 0, Forfeit::Garbage},
        {"draw 64", MoveStep::Draw, 0, 64, 0, Forfeit::None},
        {"draw 65", MoveStep::Forfeited, 0, 0, 0, Forfeit::Garbage},
        {"error out of memory", MoveStep::Forfeited, 0, 0, 0, Forfeit::Error},
    };
    const int hand[] = {2, 5, 9};
    for (const Case& c : cases) {
        MoveStep step = readMoveLine(c.line, hand, 3, 3);
        EXPECT_EQ(step.kind, c.kind) << c.line;
        EXPECT_EQ(step.card, c.card) << c.line;
        EXPECT_EQ(step.draws, c.draws) << c.line;
        EXPECT_EQ(step.used, c.used) << c.line;
        EXPECT_EQ(step.forfeit, c.forfeit) << c.line;
    }
    EXPECT_EQ(readMoveLine("draw 2", hand, 3, MaxDrawsPerTurn - 1).forfeit, Forfeit::Flood);
    EXPECT_EQ(readMoveLine("draw 1", hand, 3, MaxDrawsPerTurn - 1).kind, MoveStep::Draw);
}

}  // namespace tarn
