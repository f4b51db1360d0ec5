// tarnsolve: the exact solution of a position of the game, the review of a logged game
// against it, and a game at the board against the exact player.
#pragma once

namespace tarn {

int tarnsolveMain(int argc, char** argv);

}  // namespace tarn
