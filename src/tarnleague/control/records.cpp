#include "tarnleague/control/records.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "tarnleague/plan/directory.h"
#include "tarnleague/plan/pgn.h"

namespace tarn {

Status writePgn(const std::string& path, const LeaguePlan& plan, std::vector<PlacedUnit> units) {
    std::sort(units.begin(), units.end(), [](const PlacedUnit& a, const PlacedUnit& b) {
        return a.result->unit < b.result->unit;
    });
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) return systemFailure(path, errno);
    std::string event = "tarnleague " + leagueKey(plan);
    int error = 0;
    for (const PlacedUnit& u : units) {
        if (u.result->log.name.empty()) {
            std::fprintf(stderr, "tarnleague: unit %lld kept no log; its games are not in %s\n",
                         u.result->unit, path.c_str());
            continue;
        }
        std::string text, logPath = u.dir + "/" + u.result->log.name;
        error = readUnitLog(logPath, text);
        if (error != 0) {
            std::fclose(out);
            return systemFailure(logPath, error);
        }
        std::fputs(pgnRecords(text, event).c_str(), out);
    }
    bool written = std::fflush(out) == 0 && !std::ferror(out);
    error = errno;
    if (std::fclose(out) != 0 && written) written = false, error = errno;
    return written ? done() : systemFailure(path, error);
}

}  // namespace tarn
