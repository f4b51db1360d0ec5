// The diagnostic prints of -v and -vv (the payoff-matrix players' strategies, the solver's
// matrices): written to standard output and, while a game is being remembered, kept too, so
// the same bytes can be written again when the game comes back.
#pragma once

#include <string>

namespace tarn {

// Formats as printf does and writes the text to standard output; while a capture is set,
// appends it to the capture as well.
void printDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Sets the text that the following prints are appended to; nullptr ends the capture.
void captureDiagnostics(std::string* into);

}  // namespace tarn
