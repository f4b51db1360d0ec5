#include "outside/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/clock.h"
#include "base/signals.h"

namespace tarn {

// The lowest descriptor the child parks its three streams on before putting them in place.
constexpr int ParkedDescriptors = 10;

// This process's id, read once and again after a fork (getpid is a system call, and the
// players' every command asks it).
static pid_t cachedPid = 0;
static void forgetPid() {
    cachedPid = 0;
}
static pid_t ownPid() {
    static const bool watched = pthread_atfork(nullptr, nullptr, forgetPid) == 0;
    if (cachedPid == 0 || !watched) cachedPid = getpid();
    return cachedPid;
}

// Writes the errno value to the report pipe and ends the child.
[[noreturn]] static void childFailed(int report, int error) {
    ssize_t written = write(report, &error, sizeof error);
    (void)written;
    _exit(127);
}

// Marks every descriptor from 3 up close-on-exec, so that the exec closes them all.
static void closeOthersOnExec() {
    if (close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
    rlimit limit;
    int most = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536 ? (int)limit.rlim_cur
                                                                               : 65536;
    for (int fd = 3; fd < most; fd++) {
        int flags = fcntl(fd, F_GETFD);
        if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

// The child after the fork: its own process group, killed with its parent, the three streams
// in place, the signals as a new program expects them, the working directory, the exec.
[[noreturn]] static void runChild(char* const* argv, const char* dir, const int* streams,
                                  int report, pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    setpgid(0, 0);
    int parked[3];
    for (int i = 0; i < 3; i++) {
        parked[i] = fcntl(streams[i], F_DUPFD_CLOEXEC, ParkedDescriptors);
        if (parked[i] < 0) childFailed(report, errno);
    }
    for (int i = 0; i < 3; i++)
        if (dup2(parked[i], i) < 0) childFailed(report, errno);
    for (int s = 1; s < NSIG; s++)
        if (s != SIGKILL && s != SIGSTOP) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    closeOthersOnExec();
    if (dir[0] != '\0' && chdir(dir) != 0) childFailed(report, errno);
    execvp(argv[0], argv);
    childFailed(report, errno);
}

// Closes a descriptor that is open and marks it closed.
static void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

static bool setNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The descriptors of a start: the child's ends, this side's ends, the report pipe.
struct StartFds {
    int input[2] = {-1, -1};  // socket pair: [0] here, [1] the child's
    int output[2] = {-1, -1}, errors[2] = {-1, -1}, report[2] = {-1, -1};
    void closeAll() {
        for (int* pair : {input, output, errors, report}) closeFd(pair[0]), closeFd(pair[1]);
    }
};

// Opens the error file as asked; -1 when there is none or it cannot be opened (its output
// is then dropped).
static int openErrorFile(const ErrorFile& file, long long& kept) {
    kept = 0;
    if (file.path.empty()) return -1;
    int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (file.empty ? O_TRUNC : 0);
    int fd = open(file.path.c_str(), flags, 0644);
    struct stat status;
    if (fd >= 0 && fstat(fd, &status) == 0) kept = (long long)status.st_size;
    return fd;
}

// The pipes and the socket pair of a start, this side's ends non-blocking; 0 or an errno
// value (none left open).
static int openStartFds(StartFds& fds) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds.input) == 0 &&
        pipe2(fds.output, O_CLOEXEC) == 0 && pipe2(fds.errors, O_CLOEXEC) == 0 &&
        pipe2(fds.report, O_CLOEXEC) == 0 && setNonBlocking(fds.input[0]) &&
        setNonBlocking(fds.output[0]) && setNonBlocking(fds.errors[0]))
        return 0;
    int error = errno;
    fds.closeAll();
    return error;
}

// What the child reported before its exec (its errno value), or 0 when the exec closed the
// report pipe; a child that failed is waited for.
static int childReport(pid_t pid, int report) {
    int childError = 0;
    ssize_t n;
    do {
        n = read(report, &childError, sizeof childError);
    } while (n < 0 && errno == EINTR);
    if (n != (ssize_t)sizeof childError) return 0;
    waitpid(pid, nullptr, 0);
    return childError != 0 ? childError : EIO;
}

int startProcess(const EngineDefinition& definition, const ErrorFile& errorFile,
                 PlayerProcess& process) {
    process = PlayerProcess();
    StartFds fds;
    int error = openStartFds(fds);
    if (error != 0) return error;
    std::vector<std::string> words;
    words.push_back(definition.program);
    for (const std::string& arg : definition.args) words.push_back(arg);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    int streams[3] = {fds.input[1], fds.output[1], fds.errors[1]};
    pid_t parent = ownPid();
    pid_t pid = fork();
    if (pid == 0) runChild(argv.data(), definition.dir.c_str(), streams, fds.report[1], parent);
    error = pid < 0 ? errno : 0;
    for (int* end : {&fds.input[1], &fds.output[1], &fds.errors[1], &fds.report[1]}) closeFd(*end);
    if (pid > 0) {
        setpgid(pid, pid);  // as the child does, so that a kill right away finds the group
        error = childReport(pid, fds.report[0]);
    }
    if (error != 0) {
        fds.closeAll();
        return error;
    }
    closeFd(fds.report[0]);
    process.pid = pid;
    process.owner = parent;
    process.input = fds.input[0];
    process.output = fds.output[0];
    process.errors = fds.errors[0];
    process.errorFile = openErrorFile(errorFile, process.errorKept);
    process.exit = (int)syscall(SYS_pidfd_open, pid, 0);  // -1 on kernels without it
    return 0;
}

bool ownsProcess(const PlayerProcess& process) {
    return process.pid > 0 && process.owner == ownPid();
}

// Milliseconds from now to the deadline, rounded up, at least 0.
static timespec timeLeft(double deadline) {
    double left = deadline - monotonicSeconds();
    if (left < 0) left = 0;
    timespec t;
    t.tv_sec = (time_t)left;
    t.tv_nsec = (long)((left - (double)t.tv_sec) * 1e9);
    if (t.tv_nsec > 999999999) t.tv_nsec = 999999999;
    return t;
}

int sendToProcess(PlayerProcess& process, const char* data, size_t size, double deadline) {
    if (process.input < 0) return EPIPE;
    while (size > 0) {
        ssize_t n = send(process.input, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= (size_t)n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return errno;
        if (n < 0 && errno == EINTR && stopSignal() != 0) return EINTR;
        pollfd wait = {process.input, POLLOUT, 0};
        timespec left = timeLeft(deadline);
        int ready = ppoll(&wait, 1, &left, nullptr);
        if (ready < 0 && errno == EINTR && stopSignal() != 0) return EINTR;
        if (ready == 0) return ETIMEDOUT;
    }
    return 0;
}

// Moves what the player wrote on its standard error into its file, as far as the file keeps
// it; closes the pipe once it has ended.
static void drainErrors(PlayerProcess& process) {
    char buffer[1 << 14];
    for (int reads = 0; reads < 4 && process.errors >= 0; reads++) {
        ssize_t n = read(process.errors, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;
        if (n == 0) {
            closeFd(process.errors);
            return;
        }
        long long room = MaxErrorBytes - process.errorKept;
        size_t keep = room <= 0 ? 0 : (size_t)std::min<long long>(room, n);
        if (keep > 0 && process.errorFile >= 0 &&
            write(process.errorFile, buffer, keep) == (ssize_t)keep)
            process.errorKept += (long long)keep;
    }
}

int receiveFromProcess(PlayerProcess& process, std::string& into, double deadline) {
    if (process.output < 0) {
        process.ended = true;
        return 0;
    }
    for (;;) {
        pollfd wait[2] = {{process.output, POLLIN, 0}, {process.errors, POLLIN, 0}};
        timespec left = timeLeft(deadline);
        int ready = ppoll(wait, process.errors >= 0 ? 2 : 1, &left, nullptr);
        if (ready < 0) {
            if (errno != EINTR) return errno;
            if (stopSignal() != 0) return EINTR;
            continue;
        }
        if (ready == 0) return ETIMEDOUT;
        if (process.errors >= 0 && wait[1].revents != 0) drainErrors(process);
        if (wait[0].revents == 0) continue;
        char buffer[1 << 12];
        ssize_t n = read(process.output, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, (size_t)n);
            return 0;
        }
        if (n == 0) {
            process.ended = true;
            return 0;
        }
        if (errno != EAGAIN && errno != EINTR) return errno;
    }
}

// Reads and drops the player's output until the player has ended (or, where its end cannot
// be watched, its output has), or the deadline passes.
static void awaitEnd(PlayerProcess& process, double deadline) {
    char dropped[1 << 12];
    for (;;) {
        pollfd wait[2] = {{process.exit, POLLIN, 0}, {process.output, POLLIN, 0}};
        timespec left = timeLeft(deadline);
        int ready = ppoll(wait, 2, &left, nullptr);
        if (ready < 0 && errno == EINTR && stopSignal() == 0) continue;
        if (ready <= 0 || wait[0].revents != 0) return;
        ssize_t n = read(process.output, dropped, sizeof dropped);
        if (n == 0 && process.exit < 0) return;
        if (n == 0) closeFd(process.output);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    }
}

double stopProcess(PlayerProcess& process, bool polite) {
    double cpu = 0;
    if (ownsProcess(process)) {
        if (polite && process.input >= 0) {
            double deadline = monotonicSeconds() + QuitGrace;
            sendToProcess(process, "quit\n", 5, deadline);
            closeFd(process.input);
            awaitEnd(process, deadline);
        }
        closeFd(process.input);
        kill(-process.pid, SIGKILL);
        drainErrors(process);
        int status = 0;
        rusage usage;
        std::memset(&usage, 0, sizeof usage);
        while (wait4(process.pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        cpu = (double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec * 1e-6 +
              (double)usage.ru_stime.tv_sec + (double)usage.ru_stime.tv_usec * 1e-6;
    }
    closeFd(process.input);
    closeFd(process.output);
    closeFd(process.errors);
    closeFd(process.errorFile);
    closeFd(process.exit);
    process.pid = -1;
    return cpu;
}

double processCpuSeconds(const PlayerProcess& process) {
    if (!ownsProcess(process)) return 0;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", (int)process.pid);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[1024];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return 0;
    text[n] = '\0';
    // The fields after the program's name (which may hold blanks and parentheses) in
    // brackets: state, then ten more, then utime, stime, cutime and cstime.
    const char* p = std::strrchr(text, ')');
    if (p == nullptr) return 0;
    unsigned long long ticks[4] = {};
    if (std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %llu %llu",
                    &ticks[0], &ticks[1], &ticks[2], &ticks[3]) != 4)
        return 0;
    long perSecond = sysconf(_SC_CLK_TCK);
    if (perSecond <= 0) return 0;
    return (double)(ticks[0] + ticks[1] + ticks[2] + ticks[3]) / (double)perSecond;
}

bool pinToProcessor(int index) {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    int count = CPU_COUNT(&allowed);
    if (count <= 0) return false;
    int wanted = index % count, seen = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++) {
        if (!CPU_ISSET(cpu, &allowed) || seen++ != wanted) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        return sched_setaffinity(0, sizeof one, &one) == 0;
    }
    return false;
}

}  // namespace tarn
