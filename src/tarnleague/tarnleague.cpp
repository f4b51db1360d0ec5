#include "tarnleague/tarnleague.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/table.h"
#include "base/text.h"
#include "game/strategy.h"
#include "players/registry.h"
#include "tarnleague/cmdline.h"
#include "tarnleague/compress.h"
#include "tarnleague/distance.h"
#include "tarnleague/ledger.h"
#include "tarnleague/logcheck.h"
#include "tarnleague/pgn.h"
#include "tarnleague/picture.h"
#include "tarnleague/runner.h"
#include "tarnleague/standings.h"

namespace tarn {

// What a step of the control came to: done, or the exit status and the message that say why
// not. The message is printed line by line after the program's name; usage adds the usage
// lines, players the list of players.
struct Status {
    int exit = 0;
    std::string message;
    bool usage = false, players = false;
    bool ok() const { return exit == 0 && message.empty(); }
};

static Status done() {
    return Status();
}

static Status failure(int exit, const std::string& message) {
    Status s;
    s.exit = exit;
    s.message = message;
    return s;
}

static Status usageError(const std::string& message) {
    Status s = failure(UsageStatus, message);
    s.usage = true;
    return s;
}

// Prints a status's message; returns its exit status.
static int finish(const Status& s) {
    size_t at = 0;
    while (at < s.message.size()) {
        size_t end = s.message.find('\n', at);
        if (end == std::string::npos) end = s.message.size();
        std::fprintf(stderr, "tarnleague: %s\n", s.message.substr(at, end - at).c_str());
        at = end + 1;
    }
    if (s.players) std::fputs(leagueStrategyListing().c_str(), stderr);
    if (s.usage) std::fputs(usageText(), stderr);
    return s.exit;
}

// ---------------------------------------------------------------- players

// Resolves every name of the plan to a player, which keeps its name in the plan (as the
// registry spells it). Status 2 for a name no player or two players have, the interactive
// player, or a player named twice.
static Status resolvePlayers(LeaguePlan& plan, std::vector<Strategy*>& players) {
    for (std::string& name : plan.players) {
        Resolution r = resolveStrategyName(name.c_str(), Voice::Companion);
        if (r.lookup != Lookup::Found) {
            Status s = failure(2, r.message);
            s.players = r.listing;
            return s;
        }
        Strategy* player = r.player.release();
        players.push_back(player);
        if (player->isInteractive())
            return failure(
                2, name + " is the interactive player; a league plays computer players only");
        // Names are taken without regard to case, and every player's own name is in lower
        // case: the league keeps that spelling, in its plan and its logs alike.
        std::string lower = name;
        for (char& ch : lower) ch = (char)std::tolower((unsigned char)ch);
        if (lower != name) {
            Resolution again = resolveStrategyName(lower.c_str(), Voice::Companion);
            if (again.lookup == Lookup::Found) {
                delete player;
                players.back() = player = again.player.release();
            }
        }
        for (size_t j = 0; j + 1 < players.size(); j++)
            if (equalsIgnoreCase(players[j]->name.c_str(), player->name.c_str()))
                return failure(UsageStatus, name + " is named twice");
        name = player->name;
    }
    return done();
}

static void deletePlayers(std::vector<Strategy*>& players) {
    for (Strategy* p : players) delete p;
    players.clear();
}

// The processors this process may run on.
static int processorCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? (int)n : 1;
}

// ---------------------------------------------------------------- the plan of shards

// A word as the shell reads it back: quoted unless it is made of safe characters only.
static std::string shellWord(const std::string& word) {
    if (!word.empty() &&
        word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                               "0123456789_-+=/.,:@%") == std::string::npos)
        return word;
    std::string quoted = "'";
    for (char ch : word) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

// A plan with more shards than units.
static Status tooManyShards(const LeaguePlan& plan) {
    return failure(UsageStatus, "this league has " + counted(unitCount(plan), "unit") +
                                    " of work: at most as many shards");
}

// Prints one command per shard, each a whole league run of its own directory.
static Status printPlan(const CommandLine& c, const LeaguePlan& plan) {
    if (c.planShards > unitCount(plan)) return tooManyShards(plan);
    for (long long k = 1; k <= c.planShards; k++) {
        std::string command = format("tarnleague --shard %lld/%lld", k, c.planShards);
        if (plan.choice == StateChoice::All)
            command += " --all";
        else
            command +=
                format(" --seed %llu --games %lld", (unsigned long long)plan.seed, plan.games);
        if (plan.gauntlet) command += " --gauntlet";
        command += format(" -c%d --out ", plan.cards) + shellWord(c.out + format("/shard-%lld", k));
        for (const std::string& p : plan.players) command += " " + shellWord(p);
        std::printf("%s\n", command.c_str());
    }
    return done();
}

// ---------------------------------------------------------------- the report

// The results ordered by unit, for the sequential test.
static std::vector<const UnitResult*> resultsByUnit(const LeaguePlan& plan,
                                                    const std::vector<UnitResult>& results) {
    std::vector<const UnitResult*> byUnit((size_t)unitCount(plan), nullptr);
    for (const UnitResult& r : results)
        if (r.unit >= 0 && r.unit < (long long)byUnit.size()) byUnit[(size_t)r.unit] = &r;
    return byUnit;
}

// The sequential test's outcome: the bounds asked for, the LLR and its bounds, the games.
static void printSprt(const LeaguePlan& plan, const SprtProgress& p) {
    const SprtBounds& b = plan.sprt;
    long long pairs = 0;
    for (long long c : p.counts) pairs += c;
    std::printf("Sequential test of %s against %s: elo0 %s, elo1 %s, alpha %s, beta %s\n",
                plan.players[0].c_str(), plan.players[1].c_str(), format("%g", b.elo0).c_str(),
                format("%g", b.elo1).c_str(), format("%g", b.alpha).c_str(),
                format("%g", b.beta).c_str());
    std::printf("LLR %s, bounds %s and %s, after %s (%s)\n", fixed(p.result.llr, 3).c_str(),
                fixed(p.result.lower, 3).c_str(), fixed(p.result.upper, 3).c_str(),
                counted(pairs, "game pair").c_str(), counted(2 * pairs, "game").c_str());
    const char* verdict = p.result.verdict == SprtVerdict::AcceptH1   ? "H1 accepted (elo1)"
                          : p.result.verdict == SprtVerdict::AcceptH0 ? "H0 accepted (elo0)"
                          : p.exhausted ? "no decision: every start state was played"
                                        : "no decision yet: the test is unfinished";
    std::printf("Verdict: %s\n\n", verdict);
}

// How much of the league a report covers: its finished units of all, for the mark of a
// partial report.
struct Coverage {
    long long finished = 0, units = 0;
    bool partial() const { return finished < units; }
};

// The league's report as the form prints it, into a string.
static std::string leagueText(const League& league, ReportForm form, int anchor) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    if (out == nullptr) return "";
    printLeague(league, form, out, anchor);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// The report written, or status 1 when standard output failed.
static Status reportWritten() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return done();
    return failure(1, "cannot write the report");
}

// The index of the anchor's name among the plan's players (without regard to case), -1 for
// the default; a usage status when no player has that name.
static Status findAnchor(const LeaguePlan& plan, const std::string& name, int& anchor) {
    anchor = -1;
    if (name.empty()) return done();
    for (size_t i = 0; i < plan.players.size(); i++)
        if (equalsIgnoreCase(plan.players[i].c_str(), name.c_str())) {
            anchor = (int)i;
            return done();
        }
    return failure(UsageStatus, "--anchor " + name + " is no player of this league");
}

// Prints the report of the finished units (of a sequential test, those it counted), and
// with --svg draws its picture. A partial report says so first: a line of text, a CSV line
// starting with "#", a JSON member.
static Status printReport(const LeaguePlan& plan, const std::vector<UnitResult>& results,
                          const CommandLine& c, Coverage coverage) {
    int anchor = -1;
    Status status = findAnchor(plan, c.anchor, anchor);
    if (!status.ok()) return status;
    ReportForm form = c.form;
    League league = emptyLeague(plan);
    if (plan.choice == StateChoice::Sprt) {
        SprtProgress p = sprtProgress(plan, resultsByUnit(plan, results));
        if (form == ReportForm::Text) printSprt(plan, p);
        for (const UnitResult& r : results)
            if (r.unit < p.units) addResult(league, plan, r);
        coverage = Coverage();  // its verdict says how far it got
    } else {
        for (const UnitResult& r : results) addResult(league, plan, r);
    }
    if (!coverage.partial()) {
        printLeague(league, form, stdout, anchor);
    } else {
        std::string text = leagueText(league, form, anchor);
        std::string of =
            format("%lld of the league's %lld units", coverage.finished, coverage.units);
        if (form == ReportForm::Text) text = "Partial report: " + of + "\n" + text;
        if (form == ReportForm::Csv) text = "# partial report: " + of + "\n" + text;
        if (form == ReportForm::Json)
            text.insert(2, format("  \"partial\": {\"units_finished\": %lld, \"units\": %lld},\n",
                                  coverage.finished, coverage.units));
        std::fputs(text.c_str(), stdout);
    }
    if (c.distance != 0) printDistances(leagueDistances(plan, league, c.distance), stdout);
    status = reportWritten();
    if (!status.ok() || c.svg.empty()) return status;
    int error = writeFileAtomically(c.svg, leaguePicture(league, anchor));
    return error == 0 ? done() : failure(1, "cannot write " + c.svg + ": " + std::strerror(error));
}

// ---------------------------------------------------------------- units that do not count

// What is wrong with a unit's files.
static std::string troubleText(const TroubledUnit& t) {
    switch (t.trouble) {
        case UnitTrouble::Damaged:
            return t.file + ": is damaged";
        case UnitTrouble::Foreign:
            return t.file + ": is a unit of another league, or another unit of this one";
        case UnitTrouble::LogDisagrees:
            return t.file + ": " + logCheckText(LogCheck::OtherLength);
    }
    return t.file;
}

// Takes up the units of a directory that do not count: a unit of another league refuses the
// directory (nothing is removed); the others are said to be left out, or, when the league
// is played on, removed to be played again.
static Status takeUpTroubles(const std::string& dir, const Finished& finished, bool playOn) {
    for (const TroubledUnit& t : finished.troubled)
        if (t.trouble == UnitTrouble::Foreign)
            return failure(1, troubleText(t) + ": it does not belong in " + dir);
    for (const TroubledUnit& t : finished.troubled) {
        std::fprintf(stderr, "tarnleague: %s; the unit is %s\n", troubleText(t).c_str(),
                     playOn ? "played again" : "left out");
        if (playOn) removeUnit(dir, t.unit);
    }
    return done();
}

// ---------------------------------------------------------------- a run

// "PATH: what the errno value says".
static Status systemFailure(const std::string& path, int error) {
    return failure(1, path + ": " + std::strerror(error));
}

// Extends the league in the directory to the plan's players: the plan records the stage the
// league was at, its units stay as they are, and only the new pairs are left to play.
static Status extendLeague(const std::string& dir, const LeaguePlan& there, LeaguePlan& plan) {
    plan.stages = there.stages;
    plan.stages.push_back((int)there.players.size());
    int error = writeFileAtomically(planPath(dir), formatPlan(plan));
    if (error != 0) return systemFailure(planPath(dir), error);
    size_t pairs = planPairs(plan).size() - planPairs(there).size();
    std::fprintf(stderr, "tarnleague: extending %s with %s: %s to play\n", dir.c_str(),
                 counted((long long)(plan.players.size() - there.players.size()), "player").c_str(),
                 counted((long long)pairs, "new pair").c_str());
    return done();
}

// Creates and locks the league's directory and writes its plan, or checks the plan already
// there: the same league resumes (taking its seed when none was given).
static Status openLeague(const std::string& dir, LeaguePlan& plan, bool seedGiven, bool& resumed) {
    int error = makeDirectory(dir);
    if (error != 0) return failure(1, "cannot make " + dir + ": " + std::strerror(error));
    int lock = lockDirectory(dir, false, error);
    if (lock < 0 && error == EWOULDBLOCK) {
        std::fprintf(stderr, "tarnleague: another run is using %s; waiting for it to end\n",
                     dir.c_str());
        lock = lockDirectory(dir, true, error);
    }
    if (lock < 0) return failure(1, "cannot lock " + dir + ": " + std::strerror(error));
    LeaguePlan there;
    PlanRead read = readPlanFile(dir, there, error);
    bool units = false;
    if (read == PlanRead::Missing && (error = holdsUnits(dir, units)) == 0 && units)
        return failure(1, dir +
                              " holds units of a league but no league.plan: they are not "
                              "taken for this league's; choose another --out");
    resumed = read == PlanRead::Ok;
    if (resumed && !seedGiven) plan.seed = there.seed;
    if (read == PlanRead::Missing) error = writeFileAtomically(planPath(dir), formatPlan(plan));
    if (read == PlanRead::Damaged)
        return failure(1, planPath(dir) + ": is not a plan of tarnleague");
    if (read == PlanRead::Unreadable || error != 0) return systemFailure(planPath(dir), error);
    if (!resumed || formatPlan(there) == formatPlan(plan)) return done();
    LeaguePlan asGiven = there;
    asGiven.stages.clear();
    if (formatPlan(asGiven) == formatPlan(plan)) {  // an extended league, named again in full
        plan = there;
        return done();
    }
    if (!extendsLeague(there, plan))
        return failure(1, planPath(dir) + ": holds another league: choose another --out");
    return extendLeague(dir, there, plan);
}

// The units still to play of the plan's shard, in order.
static std::vector<long long> unitsToPlay(const LeaguePlan& plan, const Finished& finished) {
    std::set<long long> done;
    for (const UnitResult& r : finished.results) done.insert(r.unit);
    std::vector<long long> todo;
    UnitRange range = shardUnits(plan);
    for (long long u = range.begin; u < range.end; u++)
        if (done.count(u) == 0) todo.push_back(u);
    return todo;
}

// Games of a list of units.
static long long gamesOf(const LeaguePlan& plan, long long begin, long long end) {
    long long games = 0;
    for (long long u = begin; u < end; u++) games += 2LL * planUnit(plan, u).states;
    return games;
}

// Why a run failed, and that its finished units are kept.
static Status runFailed(const std::string& dir, const RunFailure& f) {
    std::string why;
    if (f.workerPid != 0) {
        int s = f.workerStatus;
        std::string how = WIFSIGNALED(s) ? format("killed by signal %d", WTERMSIG(s))
                                         : format("ended with status %d", WEXITSTATUS(s));
        why = format("worker %d ", f.workerPid) + how;
    } else if (f.unit >= 0) {
        why = unitLogPath(dir, f.unit) + ": " + f.step + ": " + std::strerror(f.error);
    } else {
        why = "cannot " + f.step + " the workers: " + std::strerror(f.error);
    }
    return failure(1, why + "\nfinished units are kept in " + dir + "; run again to go on");
}

// After a sequential test has decided, removes the units played beyond its decision, so the
// directory holds exactly the games it counted.
static void dropUndecided(const std::string& dir, const LeaguePlan& plan,
                          std::vector<UnitResult>& results) {
    if (plan.choice != StateChoice::Sprt) return;
    SprtProgress p = sprtProgress(plan, resultsByUnit(plan, results));
    if (!p.decided) return;
    std::vector<UnitResult> kept;
    for (const UnitResult& r : results) {
        if (r.unit < p.units)
            kept.push_back(r);
        else
            removeUnit(dir, r.unit);
    }
    results.swap(kept);
}

// The work left in the directory, for the workers: the units still to play and the games
// already done.
static Status planRun(const CommandLine& c, const std::string& dir, const LeaguePlan& plan,
                      RunRequest& request, std::vector<UnitResult>& results) {
    Finished finished;
    int error = readFinished(dir, plan, finished);
    if (error != 0) return failure(1, "cannot read " + dir + ": " + std::strerror(error));
    Status status = takeUpTroubles(dir, finished, true);
    if (!status.ok()) return status;
    tidyDirectory(dir);
    results = finished.results;
    request.plan = &plan;
    request.dir = dir;
    request.todo = unitsToPlay(plan, finished);
    request.jobs = c.jobs > 0 ? c.jobs : processorCount();
    request.logs = c.logs;
    request.progress = isatty(2) != 0;
    request.progressEvery = c.progressEvery;
    UnitRange range = shardUnits(plan);
    if (plan.choice != StateChoice::Sprt)
        request.totalGames = gamesOf(plan, range.begin, range.end);
    for (const UnitResult& r : results) request.doneGames += 2 * r.states;
    return done();
}

// How a run that did not finish ended.
static Status runStopped(const std::string& dir, RunEnd end, const RunFailure& failure) {
    tidyDirectory(dir);
    if (end == RunEnd::Failed) return runFailed(dir, failure);
    Status s;
    s.exit = 130;
    s.message = "interrupted; finished units are kept: the same command or tarnleague --resume " +
                shellWord(dir) + " goes on";
    return s;
}

// ---------------------------------------------------------------- game records

// A finished unit and the directory it is in.
struct PlacedUnit {
    const UnitResult* result;
    std::string dir;
};

// Reads a unit's log whole, uncompressed; 0 or an errno value (EINVAL: not whole gzip).
static int readUnitLog(const std::string& path, std::string& text) {
    std::string bytes;
    int error = readWholeFile(path, bytes);
    if (error != 0 || !looksGzipped(bytes)) {
        text.swap(bytes);
        return error;
    }
    return gunzipText(bytes, text);
}

// Writes the record of every game of the units, in unit order, to the PGN file; a unit that
// kept no log is said to be left out.
static Status writePgn(const std::string& path, const LeaguePlan& plan,
                       std::vector<PlacedUnit> units) {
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

// The report of the units, and their game records when --pgn asks for them.
static Status finishReport(const CommandLine& c, const LeaguePlan& plan,
                           const std::vector<UnitResult>& results,
                           const std::vector<PlacedUnit>& placed) {
    Coverage coverage{(long long)results.size(), unitCount(plan)};
    Status status = printReport(plan, results, c, coverage);
    if (status.ok() && !c.pgn.empty()) status = writePgn(c.pgn, plan, placed);
    return status;
}

// ---------------------------------------------------------------- playing

// Plays what is left of the league in its directory and prints the report.
static Status playLeague(const CommandLine& c, const std::string& dir, LeaguePlan& plan,
                         std::vector<Strategy*>& players, bool seedGiven) {
    bool resumed = false;
    Status status = openLeague(dir, plan, seedGiven, resumed);
    if (!status.ok()) return status;
    if (!resumed && !seedGiven && plan.choice != StateChoice::All)
        std::fprintf(stderr, "tarnleague: seed %llu (--seed %llu plays this league again)\n",
                     (unsigned long long)plan.seed, (unsigned long long)plan.seed);
    RunRequest request;
    std::vector<UnitResult> results;
    status = planRun(c, dir, plan, request, results);
    if (!status.ok()) return status;
    std::vector<std::uint32_t> states = startStates(plan);
    request.states = &states;
    request.players = players;
    UnitRange range = shardUnits(plan);
    if (resumed)
        std::fprintf(stderr, "tarnleague: resuming %s: %lld of %lld units finished\n", dir.c_str(),
                     (long long)results.size(), range.end - range.begin);
    RunFailure failure;
    RunEnd end = runUnits(request, results, failure);
    if (end != RunEnd::Finished) return runStopped(dir, end, failure);
    dropUndecided(dir, plan, results);
    std::vector<PlacedUnit> placed;
    for (const UnitResult& r : results) placed.push_back({&r, dir});
    return finishReport(c, plan, results, placed);
}

// ---------------------------------------------------------------- --report and --resume

// Reads a directory's plan.
static Status readPlanOf(const std::string& dir, LeaguePlan& plan) {
    int error = 0;
    PlanRead read = readPlanFile(dir, plan, error);
    if (read == PlanRead::Ok) return done();
    if (read == PlanRead::Missing) return failure(1, dir + ": no league here (no league.plan)");
    if (read == PlanRead::Damaged)
        return failure(1, dir + ": league.plan is not a plan of tarnleague");
    return systemFailure(dir, error);
}

// Adds a directory's finished units to the results; refused when it is another league, holds
// a unit of another league, or a unit already taken from another directory.
static Status gatherDirectory(const std::string& dir, const std::string& firstDir,
                              const LeaguePlan& first, LeaguePlan& plan,
                              std::map<long long, std::string>& taken,
                              std::vector<UnitResult>& results) {
    Finished finished;
    int error = readFinished(dir, plan, finished);
    if (error != 0) return failure(1, "cannot read " + dir + ": " + std::strerror(error));
    if (!sameLeague(first, plan)) return failure(1, dir + " holds another league than " + firstDir);
    Status status = takeUpTroubles(dir, finished, false);
    if (!status.ok()) return status;
    for (const UnitResult& r : finished.results) {
        auto [at, fresh] = taken.emplace(r.unit, dir);
        if (!fresh)
            return failure(1, format("unit %lld is in both ", r.unit) + at->second + " and " + dir);
        results.push_back(r);
    }
    return done();
}

// The report over one or several directories (shards of one league).
static Status reportDirectories(const CommandLine& c) {
    LeaguePlan first;
    std::map<long long, std::string> taken;
    std::vector<UnitResult> results;
    for (size_t i = 0; i < c.dirs.size(); i++) {
        LeaguePlan plan;
        Status status = readPlanOf(c.dirs[i], plan);
        if (i == 0) first = plan;
        if (status.ok())
            status = gatherDirectory(c.dirs[i], c.dirs[0], first, plan, taken, results);
        if (!status.ok()) return status;
    }
    long long units = unitCount(first);
    if (first.choice != StateChoice::Sprt && (long long)results.size() < units)
        std::fprintf(stderr,
                     "tarnleague: %lld of the league's %lld units are finished here; the "
                     "report covers those\n",
                     (long long)results.size(), units);
    std::vector<PlacedUnit> placed;
    for (const UnitResult& r : results) placed.push_back({&r, taken[r.unit]});
    return finishReport(c, first, results, placed);
}

// Plays on in a league's directory, the players and plan taken from its plan file.
static Status resumeDirectory(const CommandLine& c) {
    const std::string& dir = c.dirs[0];
    LeaguePlan plan;
    Status status = readPlanOf(dir, plan);
    if (!status.ok()) return status;
    int anchor = -1;
    status = findAnchor(plan, c.anchor, anchor);
    if (!status.ok()) return status;
    std::vector<Strategy*> players;
    status = resolvePlayers(plan, players);
    if (status.ok()) status = playLeague(c, dir, plan, players, true);
    deletePlayers(players);
    return status;
}

// ---------------------------------------------------------------- --check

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
    std::vector<Strategy*> players;
    LeaguePlan resolved = plan;
    Status status = resolvePlayers(resolved, players);
    std::string scratch = status.ok() ? scratchDirectory() : std::string();
    if (status.ok() && scratch.empty()) status = failure(1, "cannot make a scratch directory");
    RunRequest request;
    std::vector<std::uint32_t> states = startStates(plan);
    request.plan = &plan;
    request.states = &states;
    request.players = players;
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
    if (!scratch.empty()) {
        tidyDirectory(scratch);
        rmdir(scratch.c_str());
    }
    deletePlayers(players);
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
        std::string bytes, text, path = dir + "/" + r.log.name;
        LogCheck check = readWholeFile(path, bytes) == 0 ? checkStoredLog(bytes, plan, r, text)
                                                         : LogCheck::OtherLength;
        if (check == LogCheck::Agrees) {
            replay.push_back(&r);
            continue;
        }
        std::fprintf(stderr, "tarnleague: %s: %s\n", path.c_str(), logCheckText(check));
        count.disagree++;
    }
    return replayUnits(c, dir, plan, replay, count);
}

// --check: every directory's units checked and played again; status 1 when one disagrees.
static Status checkDirectories(const CommandLine& c) {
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

// A new league: its plan from the command line, played in --out (or its shard commands).
static Status runLeague(CommandLine& c) {
    LeaguePlan& plan = c.plan;
    if (!c.seedGiven && plan.choice != StateChoice::All)
        plan.seed = (std::uint64_t)std::time(nullptr);
    if (plan.choice == StateChoice::All) plan.seed = 0;
    if (plan.shards > unitCount(plan)) return tooManyShards(plan);
    std::vector<Strategy*> players;
    Status status = resolvePlayers(plan, players);
    int anchor = -1;
    if (status.ok()) status = findAnchor(plan, c.anchor, anchor);
    if (status.ok())
        status = c.action == Action::Plan ? printPlan(c, plan)
                                          : playLeague(c, c.out, plan, players, c.seedGiven);
    deletePlayers(players);
    return status;
}

// What the command line asks for.
static Status control(int argc, char** argv) {
    CommandLine c;
    std::string message = readCommandLine(argc, argv, processorCount(), c);
    if (!message.empty()) return usageError(message);
    if (c.logs == LogForm::Gzip && !gzipAvailable())
        return failure(UsageStatus, "--logs gzip: this build of tarnleague has no zlib");
    switch (c.action) {
        case Action::Help:
            std::fputs(helpText().c_str(), stdout);
            return done();
        case Action::Version:
            std::printf("tarnleague (%s)\n", versionBanner());
            return done();
        case Action::Report:
            return reportDirectories(c);
        case Action::Resume:
            return resumeDirectory(c);
        case Action::Check:
            return checkDirectories(c);
        default:
            return runLeague(c);
    }
}

int tarnleagueMain(int argc, char** argv) {
    // With TZ unset, the C library looks at the default zone file again at every local time
    // it makes, two per game here; naming that same file keeps the zone and saves the calls.
    if (std::getenv("TZ") == nullptr) setenv("TZ", ":/etc/localtime", 0);
    return finish(control(argc, argv));
}

}  // namespace tarn
