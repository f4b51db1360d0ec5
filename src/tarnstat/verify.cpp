/*
 * Replays the runs of the logs in worker processes and gathers the results by log and run number.
 * startVerifying cuts the logs into tasks and starts workers that draw tasks from a shared pool,
 * each writing records to a temporary file of its own. finishVerifying waits for them and reads
 * those files into LogVerdicts, which findVerdict then answers from. With one job no process is
 * started, and finishVerifying does the replays itself. Both calls need the same VerifyWork, with
 * its players set before the first.
 */
#include "tarnstat/verify.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "logfile/logfile.h"
#include "outside/process.h"
#include "tarnstat/runs.h"

namespace tarn {

// Runs count from 1, so run 1 is entry 0. A run past the end and a run whose entry is 0 both have
// no verdict, and result is then left untouched.
bool findVerdict(const LogVerdicts& verdicts, int run, ReplayResult& result) {
    if (run < 1 || (size_t)run > verdicts.outcomes.size() || verdicts.outcomes[run - 1] == 0)
        return false;
    result.outcome = (ReplayOutcome)(verdicts.outcomes[run - 1] - 1);
    auto text = verdicts.texts.find(run);
    // No stored text stands for the usual one, which is what keepVerdict leaves out.
    result.text = text != verdicts.texts.end() ? text->second : "replays exactly";
    return true;
}

static void keepVerdict(LogVerdicts& verdicts, int run, const ReplayResult& result) {
    // Shares of a log arrive worker by worker, so run 7 may come before run 2; the gap is filled
    // with 0, meaning no verdict yet.
    if ((size_t)run > verdicts.outcomes.size()) verdicts.outcomes.resize((size_t)run, 0);
    verdicts.outcomes[run - 1] = (unsigned char)((int)result.outcome + 1);
    // The text compared here must be the one findVerdict fills in, or a run would be reported with
    // the wrong words.
    if (result.outcome != ReplayOutcome::Exact || result.text != "replays exactly")
        verdicts.texts[run] = result.text;
}

using Task = VerifyWork::Task;

// Replays a task's runs, handing each outcome to keep(run, result).
template <typename Keep>
static void replayTask(const std::string& name, const Task& task, PlayedPairs& played, Keep keep) {
    std::string why;
    std::FILE* file = openLogForReading(name, why);
    // The reason is dropped because the reading process opens the same log and prints it.
    if (file == nullptr) return;
    std::unique_ptr<LogScanner> s(new LogScanner());
    startScanning(*s, file, 0, 1, -1);
    for (;;) {
        ScanEvent e = nextScanEvent(*s);
        // After a read error, the runs already handed to keep retain their verdicts.
        if (e == ScanEvent::End || e == ScanEvent::ReadError) break;
        // Each task scans the whole log but replays only its share: with 3 parts, part 0 takes
        // runs 1, 4 and 7, and part 1 takes runs 2, 5 and 8.
        if (e != ScanEvent::RunEnd || (s->run.number - 1) % task.parts != task.part) continue;
        keep(s->run.number, replayRun(file, s->log.reader.filePosition, s->run, played));
    }
    std::fclose(file);
}

// The tasks: a log each when there are at least as many logs as workers, else each log cut
// into as many shares of its runs as it takes to give every worker one.
static std::vector<Task> tasksOf(size_t logs, int jobs) {
    // Rounds up: 8 jobs on 3 logs give 10 / 3 = 3 parts, hence 9 tasks. There must be at least one
    // log, since the count is a divisor.
    int parts = logs >= (size_t)jobs ? 1 : (int)((jobs + logs - 1) / logs);
    std::vector<Task> tasks;
    for (size_t log = 0; log < logs; log++)
        for (int part = 0; part < parts; part++) tasks.push_back({(int)log, part, parts});
    return tasks;
}

// A worker (number worker, from 1): takes the next task from the pool until none is left,
// writing "task run outcome length text" records to out (length 0 for "replays exactly").
// Returns its exit status.
static int run(const std::vector<std::string>& names, const std::vector<Task>& tasks,
               WorkerPool& pool, std::FILE* out, RosterStrategies* players, int worker) {
    // Kept across all the tasks this worker takes, not made anew for each.
    PlayedPairs played;
    played.players = players;
    if (players != nullptr) players->useWorkerFiles(worker);
    // The workers have the same parent, so adding worker - 1 gives them consecutive numbers: under
    // parent 5000 the first three pass 5000, 5001 and 5002.
    if (players != nullptr) pinToProcessor((int)getppid() + worker - 1);  // its players' too
    for (long t; (t = (long)takeTask(pool)) >= 0;) {
        replayTask(names[(size_t)tasks[(size_t)t].log], tasks[(size_t)t], played,
                   [&](int run, const ReplayResult& result) {
                       // The usual text is left out: an empty one stands for it.
                       bool usual = result.text == "replays exactly";
                       // The length lets the reader take the text by count, so blanks or line ends
                       // inside it do no harm.
                       size_t length = usual ? 0 : result.text.size();
                       std::fprintf(out, "%ld %d %d %zu ", t, run, (int)result.outcome, length);
                       std::fwrite(result.text.data(), 1, length, out);
                       std::fputc('\n', out);
                   });
    }
    // A record that could not be written makes the exit status 1, and finishVerifying then ignores
    // this worker's file.
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
}

// Reads a worker's records into the verdicts; false when they are damaged.
static bool readRecords(std::FILE* in, const std::vector<Task>& tasks,
                        std::vector<LogVerdicts>& verdicts) {
    // The worker shares this file's position with its parent, so after its writes the position is
    // at the end.
    std::rewind(in);
    long t;
    int run, outcome;
    size_t length;
    while (std::fscanf(in, "%ld %d %d %zu", &t, &run, &outcome, &length) == 4) {
        // The numbers are checked before they serve as an index or an outcome. The fgetc takes the
        // one blank between the length and the text, which %zu leaves unread.
        if (t < 0 || t >= (long)tasks.size() || run < 1 || outcome < 0 || outcome > 3 ||
            std::fgetc(in) != ' ')
            return false;
        std::string text(length, '\0');
        if (length > 0 && std::fread(&text[0], 1, length, in) != length) return false;
        if (length == 0) text = "replays exactly";
        if (std::fgetc(in) != '\n') return false;
        keepVerdict(verdicts[(size_t)tasks[(size_t)t].log], run, {(ReplayOutcome)outcome, text});
    }
    // Reaching the end of the file is the normal finish; a field that is not a number stops the
    // loop before it and counts as damage. A file without records passes, as a worker may find no
    // task left.
    return std::feof(in) != 0;
}

bool startVerifying(const std::vector<std::string>& names, int jobs, VerifyWork& work) {
    work.names = names;
    work.jobs = std::max(jobs, 1);
    work.tasks = tasksOf(names.size(), work.jobs);
    work.ok = true;
    // One job needs no pool; finishVerifying sees the same value and replays in this process.
    if (work.jobs == 1) return true;
    if (!openPool(work.pool, (long long)work.tasks.size())) {
        std::fprintf(stderr, "tarnstat: cannot share work between processes: %s\n",
                     std::strerror(errno));
        // Remembered in work.ok so that finishVerifying also returns false, without a second
        // message.
        return work.ok = false;
    }
    int workers = (int)std::min((size_t)work.jobs, work.tasks.size());
    for (int w = 0; w < workers; w++) {
        // Opened before the worker starts, so that both processes hold the same file.
        std::FILE* out = std::tmpfile();
        pid_t pid = out != nullptr ? startWorker(work.pool,
                                                 [&, w] {
                                                     return run(work.names, work.tasks, work.pool,
                                                                out, work.players, w + 1);
                                                 })
                                   : -1;
        // Covers a missing temporary file as well as a worker that did not start.
        if (pid < 0) {
            std::fprintf(stderr, "tarnstat: cannot start a worker: %s\n", std::strerror(errno));
            if (out != nullptr) std::fclose(out);
            stopPool(work.pool);  // the workers started finish what they have
            return work.ok = false;
        }
        // Kept in step with the pool's workers: finishVerifying pairs the two by index.
        work.results.push_back(out);
    }
    return true;
}

bool finishVerifying(VerifyWork& work, std::vector<LogVerdicts>& verdicts) {
    // Every log gets an entry, even if nothing is replayed, so the caller can index by log.
    verdicts.assign(work.names.size(), LogVerdicts());
    if (work.jobs == 1) {
        PlayedPairs played;
        played.players = work.players;
        for (const Task& task : work.tasks)
            replayTask(work.names[(size_t)task.log], task, played,
                       [&](int run, const ReplayResult& result) {
                           keepVerdict(verdicts[(size_t)task.log], run, result);
                       });
        return true;
    }
    // When starting failed its message is already out, so none is added below.
    bool failed = !work.ok;
    for (size_t w = 0; w < work.pool.workers.size(); w++) {
        int status = 0;
        // Waits for the worker to end, because its records are complete only then.
        reapWorker(work.pool, w, true, status);
        bool done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // The file of a worker that ended badly is not read at all, so its runs stay without
        // verdicts.
        if (!done || !readRecords(work.results[w], work.tasks, verdicts)) {
            if (!failed) std::fputs("tarnstat: a verification worker failed\n", stderr);
            failed = true;
        }
        std::fclose(work.results[w]);
    }
    work.results.clear();
    closePool(work.pool);
    work.pool = WorkerPool();
    return !failed;
}

}  // namespace tarn
