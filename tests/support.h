// Helpers for the tests: a temporary directory, file access, and running the built program.
#pragma once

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

// Runs the built program with the arguments in directory dir, feeding input on standard
// input (closed after it). The environment gets TZ=UTC so log times are predictable.
RunResult runTarn(const std::vector<std::string>& args, const std::string& input,
                  const std::string& dir);

// Limits for the child: run as an unprivileged user when started as root (so file
// permissions apply), and a file-size limit in bytes (0: none) with SIGXFSZ ignored.
struct RunLimits {
    bool unprivileged = false;
    long fileSizeLimit = 0;
};

RunResult runTarnLimited(const std::vector<std::string>& args, const std::string& input,
                         const std::string& dir, const RunLimits& limits);

// Runs any program the same way.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& input, const std::string& dir,
                     const RunLimits& limits = RunLimits());

// The log's lines with the given key, values only, in file order.
std::vector<std::string> logValues(const std::string& log, const std::string& key);

// The log with the values of its START/END time and clock lines blanked out.
std::string withoutTimes(const std::string& log);
