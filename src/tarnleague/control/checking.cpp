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
    long long unreplayable = 0;  // units of a player that is not replayable
};

// The units to play again, and the forfeits their stored logs end games on.
struct Replays {
    std::vector<const UnitResult*> units;
    std::map<long long, std::vector<ForcedForfeit>> forfeits;
};

// Whether every player of the unit's pair can be played again.
static bool replayableUnit(const LeaguePlan& plan, const Players& players, const UnitResult& r) {
    for (int p : {r.first, r.second}) {
        auto* outside = dynamic_cast<OutsidePlayer*>(players[(size_t)p].get());
        if (outside != nullptr && !replayable(outside->features())) return false;
    }
    (void)plan;
    return true;
}

// Removes the standard error files of the outside players from the scratch directory.
static void removeErrorFiles(const Players& players, const std::string& scratch, int jobs) {
    for (OutsidePlayer* p : outsidePlayers(players))
        for (int worker = 0; worker <= jobs; worker++)
            unlink(errorFileOf(scratch, p->name, worker).path.c_str());
}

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
                          const Replays& replays, CheckCount& count) {
    Players players;
    LeaguePlan resolved = plan;
    Status status = resolvePlayers(resolved, c.roster, players);
    std::string scratch = status.ok() ? scratchDirectory() : std::string();
    if (status.ok() && scratch.empty()) status = failure(1, "cannot make a scratch directory");
    if (status.ok()) status = checkOutsidePlayers(players, scratch);
    std::vector<const UnitResult*> stored;
    for (const UnitResult* r : replays.units) {
        if (status.ok() && !replayableUnit(plan, players, *r))
            count.unreplayable++;
        else
            stored.push_back(r);
    }
    RunRequest request;
    request.forced = &replays.forfeits;
    std::vector<std::uint32_t> states = startStates(plan);
    request.plan = &plan;
    request.states = &states;
    request.players = playerPointers(players);
    request.dir = scratch;
    for (const UnitResult* r : stored) request.todo.push_back(r->unit);
    request.jobs = c.jobs > 0 ? c.jobs : processorCount();
    request.progress = isatty(2) != 0;
    workWithOutsidePlayers(request, players, scratch);
    std::vector<UnitResult> replayed;
    RunFailure runFailure;
    RunEnd end = status.ok() ? runUnits(request, replayed, runFailure) : RunEnd::Finished;
    if (status.ok() && end != RunEnd::Finished) status = runStopped(scratch, end, runFailure);
    std::map<long long, const UnitResult*> again;
    for (const UnitResult& r : replayed) again[r.unit] = &r;
    for (const UnitResult* r : stored) {
        if (!status.ok()) break;
        std::string mine, theirs, path = dir + "/" + r->log.name;
        bool same = again.count(r->unit) != 0 && sameTally(*r, *again[r->unit]) &&
                    readUnitLog(path, mine) == 0 &&
                    readWholeFile(unitLogPath(scratch, r->unit), theirs) == 0 &&
                    sameGames(mine, theirs);
        if (!same)
            std::fprintf(stderr, "tarnleague: %s: %s\n", path.c_str(),
                         logCheckText(LogCheck::OtherGames));
        (same ? count.agree : count.disagree)++;
    }
    for (const UnitResult& r : replayed) removeUnit(scratch, r.unit);
    if (!scratch.empty()) removeErrorFiles(players, scratch, request.jobs);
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
    Replays replay;
    for (const UnitResult& r : finished.results) {
        if (r.log.name.empty()) {
            count.noLog++;
            continue;
        }
        std::string bytes, text, path = dir + "/" + r.log.name;
        LogCheck check = readWholeFile(path, bytes) == 0 ? checkStoredLog(bytes, plan, r, text)
                                                         : LogCheck::OtherLength;
        if (check == LogCheck::Agrees) {
            replay.units.push_back(&r);
            std::vector<ForcedForfeit> forfeits = forfeitsOfLog(text);
            if (!forfeits.empty()) replay.forfeits[r.unit] = forfeits;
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
            dir + ": " +
            counted(count.agree + count.disagree + count.noLog + count.unreplayable, "unit") +
            format(", %lld agree with their logs, %lld disagree", count.agree, count.disagree);
        if (count.noLog > 0) line += format(", %lld kept no log", count.noLog);
        if (count.unreplayable > 0)
            line += format(", %lld not checked: a player is not replayable", count.unreplayable);
        std::printf("%s\n", line.c_str());
        allAgree = allAgree && count.disagree == 0;
    }
    Status status = reportWritten();
    if (status.ok() && !allAgree) return failure(1, "some units disagree with their logs");
    return status;
}

}  // namespace tarn
