// Feeds any bytes to tarnstat as a log: reading, run splitting, statistics, replay and the
// report must neither crash, hang nor read past the data.
#include <cstdint>
#include <cstdio>
#include <string>

#include "tarnstat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    bytes.push_back('\0');  // a buffer even for empty input
    std::FILE* file = fmemopen(&bytes[0], size, "rb");
    std::FILE* sink = std::fopen("/dev/null", "w");
    if (file == nullptr || sink == nullptr) return 0;
    StatOptions options;
    options.verbose = true;
    options.verify = true;
    StatTotals totals;
    reportLog(file, "fuzz.log", options, totals, sink, sink);
    printPairs(totals.pairs, sink);
    std::fclose(file);
    std::fclose(sink);
    return 0;
}
