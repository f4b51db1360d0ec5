// The processes of a program: how many processors it may run on, and one pool of worker
// processes forked from it. The workers share with their parent one small block of memory,
// mapped into all of them: the number of the next task to hand out, a count the workers add
// to as they go, and a flag that stops them taking further tasks. What a worker reports
// beyond that travels as the caller chooses (a pipe, a file of its own).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

namespace tarn {

// What a processor count is made of: the CPUs of the process's affinity mask (0 when it
// cannot be read), the processors online, and the variables of a Slurm job (null when unset).
struct ProcessorSources {
    long affinity = 0, online = 0;
    const char* slurmJob = nullptr;     // SLURM_JOB_ID, set in every Slurm job
    const char* cpusPerTask = nullptr;  // SLURM_CPUS_PER_TASK, from --cpus-per-task
    const char* cpusOnNode = nullptr;   // SLURM_CPUS_ON_NODE, the job's CPUs on this node
};

// The processors to use, 1 to 4096: those of the affinity mask, else those online. In a
// Slurm job, those of its task: SLURM_CPUS_PER_TASK, else SLURM_CPUS_ON_NODE, no more than
// the mask holds; with neither, the mask unless it spans the whole node, and one (Slurm's
// own share for a task) when it does, since a node without CPU binding gives every task
// the mask of the whole node.
int processorsFrom(const ProcessorSources& sources);

// processorsFrom this process's CPU affinity, the processors online and its environment.
int processorCount();

// The block the workers share with their parent.
struct PoolShared {
    std::atomic<long long> next;   // the next task to hand out
    std::atomic<long long> count;  // what the workers have done so far, in the caller's unit
    std::atomic<int> stop;         // nonzero: no worker takes a further task
};

// A pool of worker processes for tasks 0 .. tasks-1, each handed out once.
struct WorkerPool {
    long long tasks = 0;
    PoolShared* shared = nullptr;
    std::vector<pid_t> workers;  // in the order they were started
    std::vector<bool> ended;     // reaped, by worker
};

// Maps the shared block for the tasks; false, with errno set, when it cannot be had.
bool openPool(WorkerPool& pool, long long tasks);

// Forks a worker that runs work and ends with the status work returns, without returning
// into the caller's code and without flushing its streams (standard output and error are
// flushed before the fork, so that no buffered text is written twice). Returns its process
// id, or -1 with errno set when it could not be forked.
pid_t startWorker(WorkerPool& pool, const std::function<int()>& work);

// For a worker: the number of the next task to take, or -1 once every task is handed out or
// the pool is stopped.
long long takeTask(WorkerPool& pool);

// From now on no worker takes a further task; each finishes the one it has (or gives it up,
// if it looks at stopped).
void stopPool(WorkerPool& pool);
bool poolStopped(const WorkerPool& pool);

// Waits for worker i to end (without block, only looks whether it has). True when it ended
// now, with its wait status; false for one still running or already reaped.
bool reapWorker(WorkerPool& pool, size_t i, bool block, int& status);

// Kills every worker not yet reaped outright (SIGKILL); they are still to be reaped.
void killWorkers(WorkerPool& pool);

// Unmaps the shared block; the workers are to have been reaped.
void closePool(WorkerPool& pool);

}  // namespace tarn
