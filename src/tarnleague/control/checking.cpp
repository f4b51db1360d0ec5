#include "tarnleague/control/checking.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/processes.h"
#include "base/text.h"
#include "tarnleague/control/directories.h"
#include "tarnleague/control/players.h"
#include "tarnleague/control/playing.h"
#include "tarnleague/control/reporting.h"
#include "tarnleague/control/troubles.h"
#include "tarnleague/plan/directory.h"
#include "tarnleague/plan/logcheck.h"
#include "tarnleague/running/runner.h"

namespace tarn {

// What a check of one directory found.
struct CheckCount {
    long long agree = 0, disagree = 0, noLog = 0;
};

// A fresh directory for the games played again; "" when none can be made.
static std::string scratchDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tarnleague-check.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return mkdtemp(name.data()) != nullptr ? std::string(name.data()) : std::string();
}

// The tallies of two results alike, whatever their logs.
static bool sameTally(UnitResult a, UnitResult b) {
    a.log = b.log = LogRecord();
    a.league = b.league;
    return formatResult(a) == formatResult(b);
}

// Plays the units again in a scratch directory and compares their games and tallies with
// the stored ones.
static Status replayUnits(const CommandLine& c, const std::string& dir, const LeaguePlan& plan,
                          const std::vector<const UnitResult*>& stored, CheckCount& count) {
    Players players;
    LeaguePlan resolved = plan;
    Status status = resolvePlayers(resolved, players);
    std::string scratch = status.ok() ? scratchDirectory() : std::string();
    if (status.ok() && scratch.empty()) status = failure(1, "cannot make a scratch directory");
    RunRequest request;
    std::vector<std::uint32_t> states = startStates(plan);
    request.plan = &plan;
    request.states = &states;
    request.players = playerPointers(players);
    request.dir = scratch;
    for (const UnitResult* r : stored) request.todo.push_back(r->unit);
    request.jobs = c.jobs > 0 ? c.jobs : processorCount();
    request.progress = isatty(2) != 0;
    std::vector<UnitResult> replayed;
    RunFailure runFailure;
    RunEnd end = status.ok() ? runUnits(request, replayed, runFailure) : RunEnd::Finished;
    if (status.ok() && end != RunEnd::Finished) status = runStopped(scratch, end, runFailure);
    std::map<long long, const UnitResult*> again;
    for (const UnitResult& r : replayed) again[r.unit] = &r;
    for (const UnitResult* r : stored) {
        if (!status.ok()) break;
        std::string theirs, path = dir + "/" + r->log.name;
        bool same = again.count(r->unit) != 0 && sameTally(*r, *again[r->unit]) &&
                    readWholeFile(unitLogPath(scratch, r->unit), theirs) == 0 &&
                    holdsGamesOf(path, theirs);
        if (!same)
            std::fprintf(stderr, "tarnleague: %s: %s\n", path.c_str(),
                         logCheckText(LogCheck::OtherGames));
        (same ? count.agree : count.disagree)++;
    }
    for (const UnitResult& r : replayed) removeUnit(scratch, r.unit);
    if (!scratch.empty()) {
        tidyDirectory(scratch);
        rmdir(scratch.c_str());
    }
    return status;
}

// Checks one directory's units: their files against each other, then their games against
// the games played again.
static Status checkDirectory(const CommandLine& c, const std::string& dir, CheckCount& count) {
    LeaguePlan plan;
    Status status = readPlanOf(dir, plan);
    if (!status.ok()) return status;
    Finished finished;
    int error = readFinished(dir, plan, finished);
    if (error != 0) return failure(1, "cannot read " + dir + ": " + std::strerror(error));
    for (const TroubledUnit& t : finished.troubled)
        std::fprintf(stderr, "tarnleague: %s\n", troubleText(t).c_str());
    count.disagree += (long long)finished.troubled.size();
    std::vector<const UnitResult*> replay;
    for (const UnitResult& r : finished.results) {
        if (r.log.name.empty()) {
            count.noLog++;
            continue;
        }
        std::string path = dir + "/" + r.log.name;
        LogCheck check = checkStoredLog(path, plan, r);
        if (check == LogCheck::Agrees) {
            replay.push_back(&r);
            continue;
        }
        std::fprintf(stderr, "tarnleague: %s: %s\n", path.c_str(), logCheckText(check));
        count.disagree++;
    }
    return replayUnits(c, dir, plan, replay, count);
}

Status checkDirectories(const CommandLine& c) {
    bool allAgree = true;
    for (const std::string& dir : c.dirs) {
        CheckCount count;
        Status status = checkDirectory(c, dir, count);
        if (!status.ok()) return status;
        std::string line =
            dir + ": " + counted(count.agree + count.disagree + count.noLog, "unit") +
            format(", %lld agree with their logs, %lld disagree", count.agree, count.disagree);
        if (count.noLog > 0) line += format(", %lld kept no log", count.noLog);
        std::printf("%s\n", line.c_str());
        allAgree = allAgree && count.disagree == 0;
    }
    Status status = reportWritten();
    if (status.ok() && !allAgree) return failure(1, "some units disagree with their logs");
    return status;
}

}  // namespace tarn
