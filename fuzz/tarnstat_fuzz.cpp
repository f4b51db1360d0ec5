// Feeds any bytes to tarnstat as a log: reading, run splitting, statistics, replay and the
// report must neither crash, hang nor read past the data. Two differential checks stop on a
// difference: the fast line classification against the straightforward one on every line,
// and the report with the runs kept between the passes against the report read twice.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/text.h"
#include "logreference.h"
#include "tarnstat/tarnstat.h"

namespace tarn {

namespace {

// Every line of the data classified both ways; traps on the first disagreement.
void compareClassifications(std::FILE* file) {
    std::unique_ptr<LogReader> reader(new LogReader());
    startReading(*reader, file, 0, 1, -1);
    RawLine raw;
    while (readRawLine(*reader, raw) > 0) {
        LogLine slow = parseLogLine(raw);
        LogFields fast = parseLogFields(raw);
        bool same = slow.key == fast.key && std::strcmp(slow.damage ? slow.damage : "",
                                                        fast.damage ? fast.damage : "") == 0;
        if (same && slow.key != LogKey::None)
            same = slow.value == std::string(fast.value, fast.valueLength) &&
                   slow.first == fast.first &&
                   (slow.key == LogKey::Seed || slow.second == fast.second);
        if (!same) __builtin_trap();
    }
}

// The whole report of the data in one form, runs kept between the passes up to keep.
std::string report(std::FILE* file, ReportForm form, size_t keep) {
    std::FILE* sink = std::fopen("/dev/null", "w");
    if (sink == nullptr) std::abort();
    StatOptions options;
    options.verbose = true;
    options.verify = true;
    options.form = form;
    options.keepRuns = keep;
    StatTotals totals;
    std::string result = printedText([&](std::FILE* out) {
        startReport(options, out);
        reportLog(file, "fuzz.log", options, totals, out, sink);
        finishReport(totals, options, out);
    });
    std::fclose(sink);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    bytes.push_back('\0');  // a buffer even for empty input
    std::FILE* file = fmemopen(&bytes[0], size, "rb");
    if (file == nullptr) return 0;
    compareClassifications(file);
    ReportForm form = size > 0 && data[0] % 3 == 1   ? ReportForm::Csv
                      : size > 0 && data[0] % 3 == 2 ? ReportForm::Json
                                                     : ReportForm::Text;
    if (report(file, form, 100000) != report(file, form, 0)) __builtin_trap();
    std::fclose(file);
    return 0;
}

}  // namespace tarn
