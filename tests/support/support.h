// Helpers for the tests: a temporary directory, file access, and running the built program.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace tarn {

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

// How long a test waits for a state it expects (a line written, a screen drawn, a process
// ended) before it gives up: long, since a loaded machine may be slow for a while, and spent
// only by a test that fails anyway. No test waits a fixed time instead of for a state.
constexpr std::chrono::seconds patience{120};

// Polls the condition every few milliseconds until it holds (true) or patience runs out.
bool waitUntil(const std::function<bool()>& holds);

// Waits until the file holds the text somewhere (true), or patience runs out.
bool waitForText(const std::string& path, const std::string& text);

struct RunResult {
    std::string out;  // standard output
    std::string err;  // standard error
    int status;       // exit status, or 128 + signal number
    long peakKb = 0;  // the most memory the program held at once (its peak resident set)
};

// Limits for the child: run as an unprivileged user when started as root (so file
// permissions apply), a file-size limit in bytes (0: none) with SIGXFSZ ignored unless
// asked otherwise, and an alarm that ends a run that waits too long (status 142).
// The unprivileged child runs a copy of the program made under /tmp for the run, so that
// a build tree the other user cannot reach (a home of mode 0700) does not matter.
struct RunLimits {
    bool unprivileged = false;
    long fileSizeLimit = 0;
    bool fileSizeSignalIgnored = true;
    unsigned alarmSeconds = 0;
    std::string zone = "UTC";  // the child's TZ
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

// The built program with standard input and output on pipes that stay open (standard error
// goes to /dev/null), so that a test sees only what the program has flushed while it waits
// for input. The destructor closes both pipes and waits for the program.
class LiveRun {
  public:
    LiveRun(const std::vector<std::string>& args, const std::string& dir);
    ~LiveRun();
    LiveRun(const LiveRun&) = delete;
    LiveRun& operator=(const LiveRun&) = delete;

    // Writes text to the program's standard input; false when it cannot all be written.
    bool type(const std::string& text);

    // Standard output so far, once it is as long as expected or patience runs out.
    std::string outputWhenAsLongAs(const std::string& expected);

  private:
    int pid, input, output;
    std::string seen;
};

// A table as the reports lay it out, worked out independently of the program: every cell
// padded to the widest of its column, the columns marked left at the left, the others at the
// right, two blanks between, no trailing blanks.
std::string table(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& left);

// The lines of a text, without their newlines; the words of a line, split at blanks.
std::vector<std::string> linesOf(const std::string& text);
std::vector<std::string> wordsOf(const std::string& line);

// The log's lines with the given key, values only, in file order.
std::vector<std::string> logValues(const std::string& log, const std::string& key);

// The log with the values of its START/END time and clock lines blanked out.
std::string withoutTimes(const std::string& log);

// The START_TIME text of a calendar second read at offset seconds east of UTC, as ctime lays
// it out ("Fri Jan  1 00:30:55 2027"), worked out with the C library's UTC calendar.
std::string startTimeText(long long second, int offset);

// A log as tarn leaves it on a new log: its leading SEED line gone, and its first run's
// START_TIME the given text.
std::string asNewLog(const std::string& log, const std::string& startTime);

// A league unit's result without its log's length and checksum, which follow the log's time
// values.
std::string withoutLogSum(const std::string& result);

// A league's report without its time values: the text form without the table of what each
// player's moves took, CSV and JSON without the time columns (moves_timed, cpu_us_per_move,
// wall_us_per_move).
std::string withoutCosts(const std::string& report);

// A unit's cost file with its moves and without its times.
std::string withoutCostTimes(const std::string& cost);

// An ascending hand of size distinct cards drawn from 1..13, as the engine deals them.
std::vector<int> dealtHand(std::mt19937& g, int size);

// The random source's next state, worked out independently of the program.
std::uint32_t nextState(std::uint32_t s);

// A matrix game given row by row, and what a solver makes of it (see solversupport.h).
using Rows = std::vector<std::vector<double>>;
struct Solution {
    std::vector<double> row, col;
    double value;
};

// The report of a failed internal check, as the program writes it.
std::string checkReport(const char* text, const char* unit, int line);

// The program's texts that several tests expect: the banner line that starts standard
// error, the listing that follows "Strategy NAME is unknown.", and within it the payoff-matrix
// players' three help lines.
// (Inline, so that a test's own constants built from them are initialised after them.)
inline const std::string bannerLine = "TARN 0.7 95/12/05\n";
inline const std::string thinkHelp =
    "t<0-2><0-1><0-1>: Think: play using approximate payoff matrix\n"
    "  Not all combinations are valid; currently supporting\n"
    "  t000, t001, t010, t100, t101, t200\n";
inline const std::string helpListing =
    "\n Valid strategies listed below:\n"
    "random: play randomly\n"
    "human: Play interactively\n"
    "match: Match the stake as closely as possible\n"
    "matchpN: Match the stake + N\n"
    "matchmN: Match the stake - N\n" +
    thinkHelp;
// The companions' listing: tarn's players, then the two only they offer.
inline const std::string leagueHelpListing =
    helpListing +
    "exact: play the exact equilibrium of the dealt game\n"
    "exactwin: play the exact equilibrium to win the dealt game\n";

// A program running in a detached 80 x 24 tmux session on a private server whose socket
// lies in dir; the server is killed with the session when this goes.
class TerminalSession {
  public:
    TerminalSession(const std::string& dir, const std::string& command);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;
    bool isStarted() const { return started; }

    // Types the text and Return.
    void type(const std::string& text);
    // Presses one key, named as tmux names keys ("C-c").
    void press(const std::string& key);

    // Waits, at most for patience, until every row given (counted from 1) reads as given, trailing
    // blanks aside. Returns an empty text, or the rows that differ on the last screen seen.
    std::string waitFor(const std::map<int, std::string>& rows);
    // Waits, at most for patience, until the row matches the regular expression (ECMAScript),
    // trailing blanks aside; returns what the row read last.
    std::string waitForMatch(int row, const std::string& pattern);

    // The screen's rows with the escape sequences of their attributes, and the cursor's row
    // and column (from 1).
    std::vector<std::string> rowsWithAttributes();
    std::pair<int, int> cursor();

  private:
    int tmux(const std::string& args);
    std::string output(const std::string& args);
    std::vector<std::string> capture(const char* options);

    std::string server;  // the command that reaches the private server
    bool started = false;
};

// True when tmux can be run (a test then drives a real terminal).
bool haveTmux();

}  // namespace tarn
