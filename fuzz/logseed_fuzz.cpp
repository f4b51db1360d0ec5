// A whole log file's content through the seed read-back: any bytes, NULs and lines of any
// length included; the read-back must end with a seed or a refusal.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tarn.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const std::string path = "/tmp/tarn-logseed-fuzz-" + std::to_string(getpid());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    if (!openLog(path.c_str())) std::abort();
    std::uint32_t seed = 0;
    char buffer[30];
    if (readLogSeed(seed) && readLogValue("SEED", buffer, sizeof buffer) != -1) std::abort();
    closeLog();
    return 0;
}
