/*
 * Settles how many processors to use and runs a pool of forked workers. The parent opens the pool
 * before starting workers, because a fork inherits the mapping; workers then draw task numbers
 * from a shared atomic counter. The lists of workers and reaped flags are ordinary memory, so the
 * parent's later changes to them don't reach workers already running.
 */
#include "base/processes.h"

#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "base/text.h"

namespace tarn {

// The most processors a count gives.
static const long ProcessorsMost = 4096;

// A count of CPUs that Slurm gives in a variable: a whole number from 1 up, or 0 when the
// variable is unset or holds something else.
static long slurmCount(const char* text) {
    unsigned long long n = 0;
    if (text == nullptr || !readWholeCount(text, 1ULL << 30, n)) return 0;
    return (long)n;
}

int processorsFrom(const ProcessorSources& sources) {
    long n = sources.affinity > 0 ? sources.affinity : sources.online;
    if (sources.slurmJob != nullptr) {
        long task = slurmCount(sources.cpusPerTask);
        if (task == 0) task = slurmCount(sources.cpusOnNode);
        // With no usable count, a mask of 64 among 64 online gives 1, while a mask of 8 among 64
        // leaves task at 0 and the 8 stand.
        if (task == 0 && (sources.affinity <= 0 || sources.affinity >= sources.online)) task = 1;
        if (task > 0 && (n <= 0 || task < n)) n = task;
    }
    return n < 1 ? 1 : n > ProcessorsMost ? (int)ProcessorsMost : (int)n;
}

int processorCount() {
    ProcessorSources sources;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) sources.affinity = CPU_COUNT(&set);
    sources.online = sysconf(_SC_NPROCESSORS_ONLN);
    sources.slurmJob = std::getenv("SLURM_JOB_ID");
    sources.cpusPerTask = std::getenv("SLURM_CPUS_PER_TASK");
    sources.cpusOnNode = std::getenv("SLURM_CPUS_ON_NODE");
    return processorsFrom(sources);
}

bool openPool(WorkerPool& pool, long long tasks) {
    void* memory = mmap(nullptr, sizeof(PoolShared), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
    pool.tasks = tasks;
    pool.shared = new (memory) PoolShared;
    pool.shared->next.store(0);
    pool.shared->count.store(0);
    pool.shared->stop.store(0);
    return true;
}

pid_t startWorker(WorkerPool& pool, const std::function<int()>& work) {
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    // _exit skips the exit handlers and static destructors inherited from the parent.
    if (pid == 0) _exit(work());
    if (pid < 0) return -1;
    pool.workers.push_back(pid);
    pool.ended.push_back(false);
    return pid;
}

long long takeTask(WorkerPool& pool) {
    // The atomic step gives each caller a different number, even across processes. The counter
    // keeps rising past tasks, and a number drawn after a stop is not handed out again.
    long long next = pool.shared->next.fetch_add(1);
    return next >= pool.tasks || pool.shared->stop.load() != 0 ? -1 : next;
}

void stopPool(WorkerPool& pool) {
    pool.shared->stop.store(1);
}

bool poolStopped(const WorkerPool& pool) {
    return pool.shared->stop.load() != 0;
}

bool reapWorker(WorkerPool& pool, size_t i, bool block, int& status) {
    if (pool.ended[i]) return false;
    pid_t got;
    do {
        got = waitpid(pool.workers[i], &status, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    // Without block, waitpid gives 0 for a worker still running, which never equals its id.
    if (got != pool.workers[i]) return false;
    pool.ended[i] = true;
    return true;
}

void killWorkers(WorkerPool& pool) {
    // A reaped id may already belong to another process, so it must not be signalled.
    for (size_t i = 0; i < pool.workers.size(); i++)
        if (!pool.ended[i]) kill(pool.workers[i], SIGKILL);
}

void closePool(WorkerPool& pool) {
    if (pool.shared != nullptr) munmap(pool.shared, sizeof(PoolShared));
    pool.shared = nullptr;
}

}  // namespace tarn
