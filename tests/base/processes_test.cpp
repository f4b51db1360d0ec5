// processes: the processor count under a CPU affinity, and the worker pool: every task handed
// out once, a stopped pool, a worker's exit status, a worker killed at a state it has
// reached, and buffered output written once however many workers are forked.
#include "base/processes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

#include "support.h"

namespace tarn {

namespace {

// Runs body in a child process and returns its exit status (-1 when it did not exit).
template <typename Body>
int inChild(Body body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Reads every int written to the pipe until all its writers have closed it.
std::multiset<int> readInts(int fd) {
    std::multiset<int> got;
    int value;
    while (read(fd, &value, sizeof value) == (ssize_t)sizeof value) got.insert(value);
    return got;
}

}  // namespace

// Outside Slurm the count is the affinity mask's; in a Slurm job the task's CPUs, as many as
// it asked for, at most what its mask holds, and never the whole node by default.
TEST(Processes, ASlurmTaskCountsItsOwnCpusNeverTheWholeNode) {
    struct Case {
        const char* what;
        long affinity, online;
        const char *job, *perTask, *onNode;
        int count;
    };
    const Case cases[] = {
        {"no Slurm: the mask", 4, 15, nullptr, nullptr, nullptr, 4},
        {"no Slurm, no mask: those online", 0, 15, nullptr, "3", "2", 15},
        {"no Slurm, nothing known", 0, -1, nullptr, nullptr, nullptr, 1},
        {"no Slurm, more than the most", 5000, 5000, nullptr, nullptr, nullptr, 4096},
        {"--cpus-per-task, bound", 3, 15, "7", "3", "3", 3},
        {"--cpus-per-task, unbound (task/none)", 15, 15, "7", "3", "3", 3},
        {"--cpus-per-task beyond the mask", 2, 15, "7", "3", "3", 2},
        {"no --cpus-per-task, unbound: the job's CPUs here", 15, 15, "7", nullptr, "2", 2},
        {"no --cpus-per-task, bound", 2, 15, "7", nullptr, "2", 2},
        {"no Slurm counts, bound", 2, 15, "7", nullptr, nullptr, 2},
        {"no Slurm counts, unbound: one", 15, 15, "7", nullptr, nullptr, 1},
        {"no Slurm counts, no mask: one", 0, 15, "7", nullptr, nullptr, 1},
        {"counts that are no numbers", 15, 15, "7", "two", "", 1},
        {"a count of 0 passes to the next", 15, 15, "7", "0", "4", 4},
        {"an exclusive node: all its CPUs", 15, 15, "7", nullptr, "15", 15},
    };
    for (const Case& c : cases) {
        ProcessorSources s;
        s.affinity = c.affinity;
        s.online = c.online;
        s.slurmJob = c.job;
        s.cpusPerTask = c.perTask;
        s.cpusOnNode = c.onNode;
        EXPECT_EQ(processorsFrom(s), c.count) << c.what;
    }
}

TEST(Processes, TheProcessorCountIsThatOfTheCpuAffinity) {
    int n = processorCount();
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 4096);
    // Bound to one processor of its set, a process counts one.
    EXPECT_EQ(inChild([] {
                  cpu_set_t set;
                  if (sched_getaffinity(0, sizeof set, &set) != 0) return 2;
                  int first = 0;
                  while (!CPU_ISSET(first, &set)) first++;
                  CPU_ZERO(&set);
                  CPU_SET(first, &set);
                  if (sched_setaffinity(0, sizeof set, &set) != 0) return 3;
                  return processorCount() == 1 ? 0 : 1;
              }),
              0);
}

TEST(Processes, EveryTaskIsHandedOutOnceAmongTheWorkers) {
    const long long tasks = 200;
    WorkerPool pool;
    ASSERT_TRUE(openPool(pool, tasks));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    for (int w = 0; w < 4; w++)
        ASSERT_GT(startWorker(pool,
                              [&] {
                                  close(fds[0]);
                                  for (long long t; (t = takeTask(pool)) >= 0;) {
                                      int value = (int)t;
                                      if (write(fds[1], &value, sizeof value) != sizeof value)
                                          return 1;
                                      pool.shared->count.fetch_add(1);
                                  }
                                  return 0;
                              }),
                  0);
    close(fds[1]);
    std::multiset<int> got = readInts(fds[0]);
    close(fds[0]);
    for (size_t i = 0; i < pool.workers.size(); i++) {
        int status = -1;
        EXPECT_TRUE(reapWorker(pool, i, true, status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_FALSE(reapWorker(pool, i, true, status));  // reaped once
    }
    EXPECT_EQ(got.size(), (size_t)tasks);
    for (int t = 0; t < tasks; t++) EXPECT_EQ(got.count(t), 1u) << t;
    EXPECT_EQ(pool.shared->count.load(), tasks);
    EXPECT_EQ(takeTask(pool), -1);
    closePool(pool);
}

TEST(Processes, AStoppedPoolHandsOutNothingAndAWorkerEndsWithItsStatus) {
    WorkerPool pool;
    ASSERT_TRUE(openPool(pool, 10));
    EXPECT_FALSE(poolStopped(pool));
    stopPool(pool);
    EXPECT_TRUE(poolStopped(pool));
    ASSERT_GT(startWorker(pool, [&] { return takeTask(pool) < 0 ? 7 : 1; }), 0);
    int status = -1;
    ASSERT_TRUE(reapWorker(pool, 0, true, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
    closePool(pool);
}

TEST(Processes, AWorkerStillRunningIsNotReapedAndKillingEndsIt) {
    WorkerPool pool;
    ASSERT_TRUE(openPool(pool, 1));
    int ready[2], never[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(never), 0);
    ASSERT_GT(startWorker(pool,
                          [&] {
                              close(never[1]);
                              char c = 'r';
                              if (write(ready[1], &c, 1) != 1) return 1;
                              return read(never[0], &c, 1) == 0 ? 0 : 2;  // waits for ever
                          }),
              0);
    close(ready[1]);
    close(never[0]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);  // the worker is at its read
    int status = -1;
    EXPECT_FALSE(reapWorker(pool, 0, false, status));
    killWorkers(pool);
    ASSERT_TRUE(reapWorker(pool, 0, true, status));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    close(ready[0]);
    close(never[1]);
    closePool(pool);
}

// Text the parent has buffered before the workers are forked is written once, by the parent,
// even by workers that write and flush standard output of their own.
TEST(Processes, BufferedOutputIsWrittenOnceWhateverTheWorkers) {
    TempDir dir;
    std::string path = dir.file("out");
    EXPECT_EQ(inChild([&] {
                  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                  if (fd < 0 || dup2(fd, 1) < 0) return 2;
                  std::printf("parent ");  // buffered: stdout is a file
                  WorkerPool pool;
                  if (!openPool(pool, 0)) return 3;
                  for (int w = 0; w < 3; w++)
                      if (startWorker(pool, [] { return std::fflush(stdout); }) < 0) return 4;
                  int status = 0;
                  for (size_t i = 0; i < pool.workers.size(); i++)
                      reapWorker(pool, i, true, status);
                  closePool(pool);
                  std::printf("done\n");
                  return std::fflush(stdout) == 0 ? 0 : 5;
              }),
              0);
    EXPECT_EQ(readFile(path), "parent done\n");
}

}  // namespace tarn
