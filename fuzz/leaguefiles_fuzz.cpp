// A league's files as a damaged or foreign directory may hold them: the input is a plan's
// text and a result's text, split at the first NUL. A plan that reads back writes the same
// text again; a result read as one of its units writes the same text again; a unit's log
// (the result's text taken as one, on disk) is checked and turned into game records without
// harm.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tarnleague/plan/logcheck.h"
#include "tarnleague/plan/pgn.h"
#include "tarnleague/plan/unitresult.h"

namespace tarn {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string input((const char*)data, size);
    size_t nul = input.find('\0');
    std::string planText = input.substr(0, nul);
    std::string resultText = nul == std::string::npos ? "" : input.substr(nul + 1);
    // The result's text as a unit's log on disk (a file in memory).
    int fd = memfd_create("leaguefiles_fuzz", MFD_CLOEXEC);
    if (fd < 0 || write(fd, resultText.data(), resultText.size()) != (ssize_t)resultText.size())
        std::abort();
    std::string logPath = "/proc/self/fd/" + std::to_string(fd);
    LeaguePlan plan;
    if (parsePlan(planText, plan)) {
        if (formatPlan(plan) != planText) std::abort();
        long long units = unitCount(plan);
        if (units < 1) std::abort();
        for (long long unit : {0LL, units / 2, units - 1}) {
            UnitResult result;
            ResultRead read = parseResult(resultText, plan, unit, result);
            if (read == ResultRead::Ok && formatResult(result) != resultText) std::abort();
            checkStoredLog(logPath, plan, result);
            holdsGamesOf(logPath, resultText);
        }
    }
    pgnRecords(resultText, "fuzz");
    close(fd);
    return 0;
}

}  // namespace tarn
