// One line of a preset deal, as fgets gives it (at most 99 characters), split and read.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/engine.h"

namespace tarn {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 1) return 0;
    int count = 1 + data[0] % Suitsize;
    char line[100];
    size_t length = size - 1 < 99 ? size - 1 : 99;
    std::memcpy(line, data + 1, length);
    line[length] = '\0';
    int values[Suitsize];
    int failed = parsePresetLine(count, line, values);
    if (failed < 0 || failed > count) std::abort();
    return 0;
}

}  // namespace tarn
