#include "tarnleague/control/checking.h"

#include <unistd.h>

#include <algorithm>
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
#include "tarnleague/control/shards.h"
#include "tarnleague/control/troubles.h"
#include "tarnleague/plan/directory.h"
#include "tarnleague/plan/logcheck.h"
#include "tarnleague/running/runner.h"

namespace tarn {

// What a check of one directory found.
struct CheckCount {
    long long agree = 0, disagree = 0, noLog = 0;
    std::vector<long long> wrong;  // the units that disagree
    long long unreplayable = 0;    // units of a player that is not replayable
};

// Counts a unit that disagrees with its log.
static void countWrong(CheckCount& count, long long unit) {
    count.disagree++;
    count.wrong.push_back(unit);
}

// The units to play again, and the forfeits their stored logs end games on.
struct Replays {
    std::vector<const UnitResult*> units;
    std::map<long long, std::vector<ForcedForfeit>> forfeits;
};

// Whether every player of the unit's pair can be played again.
static bool replayableUnit(const Players& players, const UnitResult& r) {
    for (int p : {r.first, r.second}) {
        auto* outside = dynamic_cast<OutsidePlayer*>(players[(size_t)p].get());
        if (outside != nullptr && !replayable(outside->features())) return false;
    }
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

// A check whose units could not all be played again: why, without the scratch directory, which
// is gone; the directory checked is as it was.
static Status checkStopped(const std::string& dir, RunEnd end, const RunFailure& f) {
    if (end == RunEnd::Failed)
        return failure(1, "the check of " + dir + " stopped: " + runFailureText("", f));
    Status s;
    s.exit = 130;
    s.message = "interrupted; the check of " + dir + " was not finished (nothing in it changed)";
    return s;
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
        if (status.ok() && !replayableUnit(players, *r))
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
    if (status.ok() && end != RunEnd::Finished) status = checkStopped(dir, end, runFailure);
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
        if (same)
            count.agree++;
        else
            countWrong(count, r->unit);
    }
    if (!scratch.empty()) {
        // Every unit handed out, also one a worker finished just before it was stopped.
        for (const UnitResult* r : stored) removeUnit(scratch, r->unit);
        removeErrorFiles(players, scratch, request.jobs);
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
    for (const TroubledUnit& t : finished.troubled) {
        std::fprintf(stderr, "tarnleague: %s\n", troubleText(t).c_str());
        countWrong(count, t.unit);
    }
    Replays replay;
    for (const UnitResult& r : finished.results) {
        if (r.log.name.empty()) {
            count.noLog++;
            continue;
        }
        std::string path = dir + "/" + r.log.name;
        LogCheck check = checkStoredLog(path, plan, r);
        if (check == LogCheck::Agrees) {
            replay.units.push_back(&r);
            std::vector<ForcedForfeit> forfeits = forfeitsOfLog(path);
            if (!forfeits.empty()) replay.forfeits[r.unit] = forfeits;
            continue;
        }
        std::fprintf(stderr, "tarnleague: %s: %s\n", path.c_str(), logCheckText(check));
        countWrong(count, r.unit);
    }
    status = replayUnits(c, dir, plan, replay, count);
    if (!status.ok()) return status;
    // What was found is kept where --resume and --report look for it.
    std::sort(count.wrong.begin(), count.wrong.end());
    error = keepDamagedUnits(dir, count.wrong);
    if (error != 0)
        std::fprintf(stderr, "tarnleague: %s: cannot keep what the check found: %s\n", dir.c_str(),
                     std::strerror(error));
    return done();
}

Status checkDirectories(const CommandLine& c) {
    std::string damage;  // a line for each directory with units that disagree
    for (const std::string& dir : c.dirs) {
        CheckCount count;
        Status status = checkDirectory(c, dir, count);
        if (!status.ok()) return status;
        long long units = count.agree + count.disagree + count.noLog;
        std::string line =
            dir + ": " + counted(units + count.unreplayable, "unit") +
            format(", %lld agree with their logs, %lld disagree", count.agree, count.disagree);
        if (count.noLog > 0) line += format(", %lld kept no log", count.noLog);
        if (count.unreplayable > 0)
            line += format(", %lld not checked: a player is not replayable", count.unreplayable);
        std::printf("%s\n", line.c_str());
        if (count.disagree > 0)
            damage +=
                (damage.empty() ? "" : "\n") + dir +
                format(": %lld of %lld units disagree with their logs; ", count.disagree, units) +
                "tarnleague --resume " + shellWord(dir) + " plays them again";
    }
    Status status = reportWritten();
    if (status.ok() && !damage.empty()) return failure(1, damage);
    return status;
}

}  // namespace tarn
