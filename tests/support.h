// Helpers for the tests: a temporary directory, file access, and running the built program.
#pragma once

#include <random>
#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }

private:
    std::string dir;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

struct RunResult {
    std::string out;  // standard output
    std::string err;  // standard error
    int status;       // exit status, or 128 + signal number
};

// Limits for the child: run as an unprivileged user when started as root (so file
// permissions apply), and a file-size limit in bytes (0: none) with SIGXFSZ ignored.
// The unprivileged child runs a copy of the program made under /tmp for the run, so that
// a build tree the other user cannot reach (a home of mode 0700) does not matter.
struct RunLimits {
    bool unprivileged = false;
    long fileSizeLimit = 0;
};

// Why an unprivileged run of program cannot work on this machine, "" when it can: the
// reason a test that needs one is skipped for.
std::string unprivilegedRunProblem(const std::string& program);

// Runs the built program with the arguments in directory dir, feeding input on standard
// input (closed after it). The environment gets TZ=UTC so log times are predictable.
RunResult runTarn(const std::vector<std::string>& args, const std::string& input,
                  const std::string& dir, const RunLimits& limits = RunLimits());

// Runs any program the same way.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& input, const std::string& dir,
                     const RunLimits& limits = RunLimits());

// The log's lines with the given key, values only, in file order.
std::vector<std::string> logValues(const std::string& log, const std::string& key);

// The log with the values of its START/END time and clock lines blanked out.
std::string withoutTimes(const std::string& log);

// An ascending hand of size distinct cards drawn from 1..13, as the engine deals them.
std::vector<int> dealtHand(std::mt19937& g, int size);

// The closed-form mixed solution of [[a, b], [c, d]] as the solver's rule states it:
// L = 1 / D, each numerator times L, the value the row strategy's payoff against column 0.
struct MixedSolution {
    std::vector<double> row, col;
    double value;
};
MixedSolution mixedTwoByTwo(double a, double b, double c, double d);
