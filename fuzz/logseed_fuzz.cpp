// A whole log file's content through the seed read-back: any bytes, NULs and lines of any
// length included. The fast block scan must end, and agree with the straightforward
// character-by-character read-back on the seed, on a refusal, and on a cut-off last line.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/text.h"
#include "game/logwriter.h"
#include "logreference.h"

namespace tarn {

// The straightforward read-back: false on a refusal, else the last SEED value in seed.
static bool straightforwardSeed(std::FILE* file, std::uint32_t& seed) {
    char buffer[SeedCapacity];
    for (int length; (length = readLogValue(file, "SEED", buffer, SeedCapacity)) != -1;) {
        int value = 0;
        if (length == -2 || !readDecimal(buffer, value)) return false;
        seed = (std::uint32_t)value;
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const std::string path = "/tmp/tarn-logseed-fuzz-" + std::to_string(getpid());
    FILE* file = std::fopen(path.c_str(), "w+b");
    if (file == nullptr) std::abort();
    std::fwrite(data, 1, size, file);
    std::rewind(file);
    std::uint32_t expected = 7;
    bool expectedOk = straightforwardSeed(file, expected);
    std::fclose(file);
    GameLog log;
    if (openLog(log, path.c_str()) != LogOpen::Opened) std::abort();
    std::uint32_t seed = 7;
    bool ok = readLogSeed(log, seed);
    if (ok != expectedOk || (ok && seed != expected)) std::abort();
    if (ok && log.endsMidLine != (size > 0 && data[size - 1] != '\n')) std::abort();
    closeLog(log);
    return 0;
}

}  // namespace tarn
