#include "tarnleague/running/runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "base/processes.h"
#include "base/signals.h"
#include "base/statusline.h"
#include "tarnleague/plan/directory.h"
#include "tarnleague/ratings/standings.h"
#include "tarnleague/running/progress.h"
#include "tarnleague/running/worker.h"

namespace tarn {

namespace {

// A worker's report of one unit, written to the parent's pipe in one write (it is shorter
// than PIPE_BUF, so reports of several workers never mix).
// The result travels as its plain figures; the parent puts back the league's key and the
// log's name, which follow from the plan and the request.
struct Report {
    int part = 0;  // nonzero: unit is the index of a distances' part
    int failed = 0;
    int error = 0;
    char step[12] = "";
    int first = 0, second = 0;
    long long unit = 0, states = 0;
    Tally tally;
    long long logBytes = 0;
    std::uint64_t logChecksum = 0;
};
static_assert(sizeof(Report) <= PIPE_BUF, "a report must be written in one piece");

}  // namespace

// Writes a report whole; false when the parent is gone.
static bool sendReport(int fd, const Report& report) {
    ssize_t n;
    do {
        n = write(fd, &report, sizeof report);
    } while (n < 0 && errno == EINTR);
    return n == (ssize_t)sizeof report;
}

// Solves the distances' part of that index and reports it; false when it failed or the parent
// is gone.
static bool solvePart(const RunRequest& r, long long index, std::vector<SourcedModel>& models,
                      int reportFd) {
    Report report;
    std::memset((void*)&report, 0, sizeof report);  // no stray bytes in the padding
    const char* step = "";
    report.part = 1;
    report.unit = index;
    report.error = solveDistancePart(*r.distance, r.distance->parts[(size_t)index], models, step);
    report.failed = report.error != 0;
    std::snprintf(report.step, sizeof report.step, "%s", step);
    return sendReport(reportFd, report) && !report.failed;
}

// Plays units from the pool's list until it is used up or the parent says stop, reporting
// each to the parent's pipe. Returns the worker's exit status.
static int playTakenUnits(const RunRequest& r, WorkerPool& pool, int reportFd) {
    UnitWork work;
    work.plan = r.plan;
    work.states = r.states;
    work.players = r.players;
    work.dir = r.dir;
    work.logs = r.logs;
    work.gamesPlayed = &pool.shared->count;
    work.stop = &pool.shared->stop;
    work.forced = r.forced;
    std::vector<SourcedModel> models;  // the distances', made at the first part
    long long parts = r.distance != nullptr ? (long long)r.distance->parts.size() : 0;
    for (long long next; (next = takeTask(pool)) >= 0;) {
        if (next < parts) {
            if (!solvePart(r, next, models, reportFd)) return 1;
            continue;
        }
        next -= parts;
        UnitOutcome outcome = playUnit(work, r.todo[(size_t)next]);
        if (outcome.status == UnitStatus::Stopped) return 0;
        Report report;
        std::memset((void*)&report, 0, sizeof report);  // no stray bytes in the padding
        report.failed = outcome.status == UnitStatus::Failed;
        report.error = outcome.error;
        std::snprintf(report.step, sizeof report.step, "%s", outcome.step);
        const UnitResult& u = outcome.result;
        report.unit = r.todo[(size_t)next];
        report.first = u.first;
        report.second = u.second;
        report.states = u.states;
        report.tally = u.tally;
        report.logBytes = u.log.bytes;
        report.logChecksum = u.log.checksum;
        if (!sendReport(reportFd, report) || report.failed) return 1;
    }
    return 0;
}

// A worker: plays units until they are used up or the parent says stop. It ends with the
// parent (even a parent killed outright). Returns its exit status.
static int playUnits(const RunRequest& r, WorkerPool& pool, int reportFd, pid_t parent,
                     int number) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) return 1;
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    if (r.workerStarts) r.workerStarts(number);
    int status = playTakenUnits(r, pool, reportFd);
    if (r.workerEnds) r.workerEnds();
    return status;
}

namespace {

// The parent's view of a run.
struct Parent {
    const RunRequest* request;
    std::vector<UnitResult>* finished;
    WorkerPool pool;
    League league;                   // of the finished units, for the leader
    std::vector<long long> placeOf;  // unit -> index into finished, -1 while unfinished
    SprtProgress sprt;
    double start = 0;  // monotonicSeconds when the run started
    double lastDraw = -1;
    double lastLine = 0;  // of the lines off a terminal
    bool failed = false;
    RunFailure failure;
};

}  // namespace

// Counts a finished unit in.
static void countResult(Parent& p, const UnitResult& result) {
    p.placeOf[(size_t)result.unit] = (long long)p.finished->size();
    p.finished->push_back(result);
    addResult(p.league, *p.request->plan, result);
}

// Looks at a sequential test again; once it has decided, the workers stop.
static void judgeSprt(Parent& p) {
    if (p.request->plan->choice != StateChoice::Sprt) return;
    std::vector<const UnitResult*> byUnit(p.placeOf.size(), nullptr);
    for (size_t u = 0; u < byUnit.size(); u++)
        if (p.placeOf[u] >= 0) byUnit[u] = &(*p.finished)[(size_t)p.placeOf[u]];
    p.sprt = sprtProgress(*p.request->plan, byUnit);
    if (p.sprt.decided && p.pool.shared != nullptr) stopPool(p.pool);
}

// A result's game pairs are too many for a report: they are read back from the result the
// worker wrote (they stay out of the report's figures when that fails).
static void takeOutcomes(const RunRequest& request, UnitResult& r) {
    if (!keepsOutcomes(*request.plan)) return;
    std::string text;
    UnitResult written;
    if (readWholeFile(unitResultPath(request.dir, r.unit), text) != 0 ||
        parseResult(text, *request.plan, r.unit, written) != ResultRead::Ok)
        return;
    std::vector<PairOutcome> outcomes;
    outcomes.swap(written.outcomes);
    if (formatResult(written) == formatResult(r)) r.outcomes.swap(outcomes);
}

// Takes up one report: a result, or a failure that stops the run.
static void takeReport(Parent& p, const Report& report) {
    if (report.part != 0 && !report.failed) return;  // its file is written
    if (!report.failed) {
        UnitResult r;
        r.league = unitLeagueKey(*p.request->plan, report.unit);
        r.unit = report.unit;
        r.first = report.first;
        r.second = report.second;
        r.states = report.states;
        r.tally = report.tally;
        r.log = {unitLogName(report.unit, p.request->logs), report.logBytes, report.logChecksum};
        if (r.log.name.empty()) r.log.bytes = 0;
        takeOutcomes(*p.request, r);
        countResult(p, r);
        judgeSprt(p);
        return;
    }
    if (!p.failed) {
        p.failed = true;
        p.failure.unit = report.part != 0 ? -1 : report.unit;
        if (report.part != 0)
            p.failure.file = distancePartPath(
                p.request->dir, p.request->distance->parts[(size_t)report.unit].first);
        p.failure.step = std::string(report.step, strnlen(report.step, sizeof report.step));
        p.failure.error = report.error;
    }
    stopPool(p.pool);
}

// Draws the progress line on a terminal (at most ten times a second unless final; the final
// one ends the line), or off a terminal writes it as a line of its own every progressEvery
// seconds.
static void drawProgress(Parent& p, bool final) {
    const RunRequest& r = *p.request;
    double now = monotonicSeconds() - p.start;
    bool line = !r.progress && r.progressEvery > 0 && !final && now - p.lastLine >= r.progressEvery;
    if (!r.progress && !line) return;
    if (r.progress && !final && p.lastDraw >= 0 && now - p.lastDraw < 0.1) return;
    p.lastDraw = now;
    if (line) p.lastLine = now;
    ProgressFigures f;
    f.played = p.pool.shared->count.load();
    f.done = p.request->doneGames + f.played;
    f.total = p.request->totalGames;
    f.seconds = now;
    std::vector<Standing> order = leagueStandings(p.league);
    if (!order.empty() && order[0].tally.games > 0) {
        const Tally& t = order[0].tally;
        f.leader = p.league.players[(size_t)order[0].player];
        f.leaderScore = 100 * ((double)t.wins + 0.5 * (double)t.ties) / (double)t.games;
    }
    f.sprt = p.request->plan->choice == StateChoice::Sprt;
    f.llr = p.sprt.result.llr;
    f.lower = p.sprt.result.lower;
    f.upper = p.sprt.result.upper;
    f.final = final;
    if (line)
        std::fprintf(stderr, "tarnleague: %s\n", progressLine(f).c_str());
    else
        drawStatusLine(stderr, progressLine(f), final);
}

// Reads the reports that have come in; false once every worker has closed the pipe.
static bool readReports(Parent& p, int fd, std::string& pending) {
    pollfd wait = {fd, POLLIN, 0};
    if (poll(&wait, 1, 100) <= 0) return true;
    char buffer[sizeof(Report) * 16];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    pending.append(buffer, (size_t)n);
    size_t whole = pending.size() / sizeof(Report) * sizeof(Report);
    for (size_t at = 0; at < whole; at += sizeof(Report)) {
        Report report;
        std::memcpy(&report, pending.data() + at, sizeof report);
        takeReport(p, report);
    }
    pending.erase(0, whole);
    return true;
}

// Takes up a worker's end: one that died (not killed by the parent) fails the run and stops
// the others.
static void workerEnded(Parent& p, size_t i, int status, bool killed) {
    bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (clean || killed) return;
    if (!p.failed) {
        p.failed = true;
        p.failure.workerPid = p.pool.workers[i];
        p.failure.workerStatus = status;
    }
    stopPool(p.pool);
}

// Waits for the workers that have ended (all of them when block is set).
static void reapWorkers(Parent& p, bool block, bool killed) {
    for (size_t i = 0; i < p.pool.workers.size(); i++) {
        int status = 0;
        if (reapWorker(p.pool, i, block, status)) workerEnded(p, i, status, killed);
    }
}

// Forks the workers; false (with the failure set) when not one could be started.
static bool startWorkers(Parent& p, int reportFd) {
    const RunRequest& r = *p.request;
    long long count = std::min((long long)r.jobs, p.pool.tasks);
    pid_t parent = getpid();
    for (long long i = 0; i < count; i++)
        if (startWorker(p.pool,
                        [&, i] { return playUnits(r, p.pool, reportFd, parent, (int)i + 1); }) < 0)
            break;
    if (p.pool.workers.empty() && count > 0) {
        p.failed = true;
        p.failure.step = "fork";
        p.failure.error = errno;
        return false;
    }
    return true;
}

// The parent's loop: reports in, progress out, until the workers are done or interrupted.
static bool superviseWorkers(Parent& p, int reportFd) {
    std::string pending;
    bool killed = false;
    while (readReports(p, reportFd, pending)) {
        if (stopSignal() != 0 && !killed) {
            killWorkers(p.pool);
            killed = true;
        }
        reapWorkers(p, false, killed);
        drawProgress(p, false);
    }
    return killed;
}

RunEnd runUnits(const RunRequest& request, std::vector<UnitResult>& finished, RunFailure& failure) {
    Parent p;
    p.request = &request;
    p.finished = &finished;
    p.league = emptyLeague(*request.plan);
    p.placeOf.assign((size_t)unitCount(*request.plan), -1);
    std::vector<UnitResult> earlier;
    earlier.swap(finished);
    for (const UnitResult& r : earlier) countResult(p, r);
    judgeSprt(p);
    // A sequential test decided before the run plays no unit; the distances' parts come first.
    long long tasks =
        (request.distance != nullptr ? (long long)request.distance->parts.size() : 0) +
        (p.sprt.decided ? 0 : (long long)request.todo.size());
    int pipeFds[2];
    if (!openPool(p.pool, tasks) || pipe2(pipeFds, O_CLOEXEC) != 0) {
        failure.step = "start";
        failure.error = errno;
        closePool(p.pool);
        return RunEnd::Failed;
    }
    p.start = monotonicSeconds();
    SignalWatch watch;
    watchSignals({SIGINT, SIGTERM}, watch);
    bool started = tasks > 0 && startWorkers(p, pipeFds[1]);
    close(pipeFds[1]);
    drawProgress(p, false);
    bool killed = started && superviseWorkers(p, pipeFds[0]);
    close(pipeFds[0]);
    reapWorkers(p, true, killed);
    drawProgress(p, true);
    bool interrupted = stopSignal() != 0;
    endWatch(watch);
    closePool(p.pool);
    failure = p.failure;
    if (killed || interrupted) return RunEnd::Interrupted;
    return p.failed ? RunEnd::Failed : RunEnd::Finished;
}

}  // namespace tarn
