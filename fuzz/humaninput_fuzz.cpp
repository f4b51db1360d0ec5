// Input lines of the interactive player: any bytes through its number reading and judging.
// A line holding a held card follows, so every call returns a card of the hand.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "players/humanplayer.h"

namespace tarn {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static bool quiet = [] {
        std::cout.setstate(std::ios::badbit);  // the board is not looked at here
        return true;
    }();
    (void)quiet;
    std::string input((const char*)data, size);
    input += "\n4\n";
    FILE* in = fmemopen(&input[0], input.size(), "r");
    if (in == nullptr) return 0;
    FILE* saved = stdin;
    stdin = in;
    HumanStrategy player;
    const int hand[] = {2, 4, 9}, other[] = {1, 3, 5}, deck[] = {6, 7, 8};
    int card = player.chooseCard(3, hand, other, deck);
    stdin = saved;
    std::fclose(in);
    if (card != 2 && card != 4 && card != 9) std::abort();
    return 0;
}

}  // namespace tarn
