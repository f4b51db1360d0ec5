// Matrix games of every shape up to 13 x 13 with finite entries: no internal check fails,
// both strategies come back as probability distributions, and the fast solver's result and
// draws are the reference solver's, byte for byte.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/base.h"
#include "game/random.h"
#include "players/matrixgame.h"

namespace tarn {

static void checkDistribution(int count, const double* strategy) {
    double sum = 0;
    for (int i = 0; i < count; i++) {
        if (!(strategy[i] >= 0 && strategy[i] <= 1)) std::abort();
        sum += strategy[i];
    }
    if (std::fabs(sum - 1) > 1e-9) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 3) return 0;
    int na = 1 + data[0] % Suitsize, nb = 1 + data[1] % Suitsize;
    // Entries from pairs of bytes: sixteenths (exact sums), hundredths (rounded ones), or
    // whole numbers, as the greedy players' matrices hold, small ones tying over and over.
    int form = data[2] & 3;
    double scale = form == 1 ? 100.0 : form == 0 ? 16.0 : 1.0;
    setRandomSeed(data[2]);
    double cells[Suitsize][Suitsize];
    const double* rows[Suitsize];
    size_t at = 3;
    for (int i = 0; i < na; i++) {
        for (int j = 0; j < nb; j++, at += 2) {
            int raw = at + 1 < size ? (std::int16_t)(data[at] | data[at + 1] << 8) : (int)(i * j);
            cells[i][j] = form == 2 ? raw % 4 : raw / scale;
        }
        rows[i] = cells[i];
    }
    double rowStrategy[Suitsize], colStrategy[Suitsize];
    double value = solveMatrixGame(na, nb, rows, rowStrategy, colStrategy);
    if (!std::isfinite(value)) std::abort();
    checkDistribution(na, rowStrategy);
    checkDistribution(nb, colStrategy);
    // The fast solver gives the reference's bytes: value, strategies and the random state.
    std::uint32_t after = getRandomSeed();
    double referenceRow[Suitsize], referenceCol[Suitsize];
    setRandomSeed(data[2]);
    double reference = solveMatrixGameReference(na, nb, rows, referenceRow, referenceCol);
    if (std::memcmp(&value, &reference, sizeof value) != 0 || getRandomSeed() != after ||
        std::memcmp(rowStrategy, referenceRow, sizeof(double) * (size_t)na) != 0 ||
        std::memcmp(colStrategy, referenceCol, sizeof(double) * (size_t)nb) != 0)
        std::abort();
    return 0;
}

}  // namespace tarn
