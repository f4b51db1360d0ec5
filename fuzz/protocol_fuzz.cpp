// The host's side of the player protocol against whatever a player writes: its output, cut
// into reads of the sizes the input's first bytes give, taken apart into lines and read as the
// answer to a turn, as the start's declarations and as a mix's weights. Every line taken is
// text of at most MaxLineLength bytes; a move is a card of the hand with no more numbers used
// than were given; no answer draws more than a turn allows or reads more lines than one
// answer may have; weights are finite and not negative.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "outside/protocol.h"

namespace tarn {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 2) return 0;
    int cardsLeft = 1 + data[0] % 13;
    size_t chunk = 1 + data[1] % 64;
    int hand[13];
    for (int i = 0; i < cardsLeft; i++) hand[i] = 1 + 2 * i;
    LineBuffer buffer;
    size_t given = 0;
    int lines = 0;
    bool answered = false;
    for (size_t at = 2; at < size && !answered;) {
        size_t n = std::min(chunk, size - at);
        buffer.bytes.append((const char*)data + at, n);
        at += n;
        std::string line;
        LineTake take;
        while (!answered && (take = takeLine(buffer, line)) == LineTake::Line) {
            if (line.size() > MaxLineLength) std::abort();
            for (unsigned char c : line)
                if (c != '\t' && (c < 0x20 || c >= 0x7f)) std::abort();
            if (++lines > MaxLinesPerAnswer) break;
            MoveStep step = readMoveLine(line, hand, cardsLeft, given);
            if (step.kind == MoveStep::Draw) {
                if (step.draws < 1 || step.draws > MaxDrawsAsked) std::abort();
                given += (size_t)step.draws;
                if (given > (size_t)MaxDrawsPerTurn) std::abort();
            }
            if (step.kind == MoveStep::Play) {
                if (step.used > given || step.card < 1 || step.card > 2 * cardsLeft - 1 ||
                    step.card % 2 == 0)
                    std::abort();
                answered = true;
            }
            answered = answered || step.kind == MoveStep::Forfeited;
            PlayerLine p = readPlayerLine(line);
            for (double w : p.weights)
                if (!std::isfinite(w) || w < 0) std::abort();
            if (p.reply == Reply::Feature && !p.malformed && p.number < 0) std::abort();
            compactLines(buffer);
        }
        if (!answered && take != LineTake::Incomplete) break;  // garbage: the player forfeits
    }
    return 0;
}

}  // namespace tarn
