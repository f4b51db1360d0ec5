/*
 * Runs programs as child processes and trims their output into text that can be compared between
 * runs. runProgram feeds and drains a child until it closes its output, LiveRun keeps one open for
 * a dialogue, and TerminalSession drives one through tmux commands. The first two go through
 * execChild, which sets directory, time zone and limits between fork and exec. The waits for a
 * file, a live run or a screen give up after the shared patience limit. The text functions cut out
 * times, costs and sums, which differ from run to run.
 */
#include "support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

namespace tarn {

// mkdtemp writes the final name over the X's, so it gets a writable, NUL-terminated buffer instead
// of the string. An empty TMPDIR counts as an unset one.
TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarn-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) std::abort();
    dir = buffer.data();
}

TempDir::~TempDir() {
    // The chmod comes first because rm cannot empty a directory that a test left without write
    // permission. A failed removal is ignored.
    std::string command = "chmod -R u+rwx '" + dir + "' 2>/dev/null; rm -rf '" + dir + "'";
    if (std::system(command.c_str()) != 0) {
    }
}

// A file that cannot be opened reads as "", like an empty one, which lets waitForText poll for a
// file that does not exist yet.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// The condition is tested before the clock, so it gets at least one try and a condition that
// already holds returns without sleeping.
bool waitUntil(const std::function<bool()>& holds) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool waitForText(const std::string& path, const std::string& text) {
    return waitUntil([&] { return readFile(path).find(text) != std::string::npos; });
}

namespace {

const unsigned unprivilegedId = 65534;  // the user and group an unprivileged run takes

// A copy of a program, mode 0755, in a fresh directory of mode 0755 under /tmp that any
// user can reach; removed with its directory. path() is "" where it could not be made,
// and why() then says what failed.
class ProgramCopy {
  public:
    explicit ProgramCopy(const std::string& program);
    // The file goes first, since rmdir removes only an empty directory.
    ~ProgramCopy() {
        if (!target.empty()) unlink(target.c_str());
        if (!dir.empty()) rmdir(dir.c_str());
    }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;
    const std::string& path() const { return copy; }
    const std::string& why() const { return reason; }

  private:
    std::string dir, target, copy, reason;
};

// dir and target are set as soon as they may exist on disk, so the destructor also clears up after
// a half-made copy; copy is set last, once every step has succeeded.
ProgramCopy::ProgramCopy(const std::string& program) {
    char pattern[] = "/tmp/tarn-run-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        reason = std::string("cannot make a directory under /tmp: ") + std::strerror(errno);
        return;
    }
    dir = pattern;
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole name is kept: "bin/tarn"
    // and "tarn" both give "tarn".
    target = dir + "/" + program.substr(program.rfind('/') + 1);
    std::string content = readFile(program);
    int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
    size_t written = 0;
    // write may take less than it was offered, so each round goes on from what is already written.
    while (fd >= 0 && written < content.size()) {
        ssize_t n = write(fd, content.data() + written, content.size() - written);
        if (n <= 0) break;
        written += (size_t)n;
    }
    // The umask may have cut the mode given to open, so fchmod sets it again. Empty content counts
    // as a failure because readFile returns "" for a program it cannot read.
    bool ok = fd >= 0 && !content.empty() && written == content.size() && fchmod(fd, 0755) == 0;
    if (fd >= 0 && close(fd) != 0) ok = false;
    // mkdtemp makes the directory with mode 0700; other users can pass through it only after this
    // chmod, when the copy is complete.
    if (ok && chmod(dir.c_str(), 0755) == 0) {
        copy = target;
    } else {
        reason = "cannot copy " + program + " to " + dir + ": " + std::strerror(errno);
    }
}

// In the child: says on standard error what failed, with errno's text, and exits with code.
[[noreturn]] void childFails(const std::string& what, int code) {
    std::string message = "runProgram: " + what + ": " + std::strerror(errno) + "\n";
    if (write(2, message.data(), message.size()) < 0) {
    }
    // _exit skips the exit handlers and stdio buffers that fork copied from the parent; exit would
    // run and flush them a second time.
    _exit(code);
}

// In the child, its standard streams already in place: applies the limits and runs program.
[[noreturn]] void execChild(const std::string& program, const std::vector<std::string>& args,
                            const std::string& dir, const RunLimits& limits) {
    // From here on a relative program path is looked up from dir. The directory is entered before
    // any switch of user, so with the caller's permissions.
    if (chdir(dir.c_str()) != 0) childFails("cannot enter " + dir, 126);
    setenv("TZ", limits.zone.c_str(), 1);
    if (limits.alarmSeconds > 0) alarm(limits.alarmSeconds);  // kept across exec
    if (limits.fileSizeLimit > 0) {
        // An ignored signal stays ignored across exec: a write beyond the limit then fails with
        // EFBIG, while the default action kills the program.
        signal(SIGXFSZ, limits.fileSizeSignalIgnored ? SIG_IGN : SIG_DFL);
        rlimit limit{(rlim_t)limits.fileSizeLimit, (rlim_t)limits.fileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) childFails("cannot limit the file size", 125);
    }
    if (limits.unprivileged && geteuid() == 0) {
        // The group has to change first, because after setuid the process no longer has the right
        // to change it.
        if (setgid(unprivilegedId) != 0 || setuid(unprivilegedId) != 0)
            childFails("cannot switch to uid " + std::to_string(unprivilegedId), 125);
    }
    // The pointers borrow the strings of program and args, which live until execv replaces the
    // process; the closing null ends the list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails, as a successful one does not return. The codes 125 to 127
    // tell the failures before the program's start apart.
    childFails("cannot run " + program + " as uid " + std::to_string(geteuid()), 127);
}

}  // namespace

// Returns "" when an unprivileged run can work, else the reason it cannot. It tries this out in a
// child, since the switch of user could not be undone in the calling process.
std::string unprivilegedRunProblem(const std::string& program) {
    if (geteuid() != 0) return "";  // the child runs as this user, to whom permissions apply
    ProgramCopy copy(program);
    if (copy.path().empty()) return copy.why();
    pid_t pid = fork();
    if (pid == 0) {
        if (setgid(unprivilegedId) != 0 || setuid(unprivilegedId) != 0) _exit(1);
        // access judges by the real user id, which setuid called by root changes too, so the
        // answer is for the new user. The exit code carries it back: 0 runs, 1 no switch, 2 not
        // executable.
        _exit(access(copy.path().c_str(), X_OK) == 0 ? 0 : 2);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return "cannot start a child process";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    std::string user = "uid " + std::to_string(unprivilegedId);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1) return "cannot switch to " + user;
    return user + " cannot run " + copy.path() + " (is /tmp mounted noexec?)";
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& input, const std::string& dir, const RunLimits& limits) {
    // Declared outside the if so that the copy lasts until the function returns, after the child
    // has been waited for.
    std::optional<ProgramCopy> copy;
    if (limits.unprivileged && geteuid() == 0) {
        copy.emplace(program);
        if (copy->path().empty()) return {"", "runProgram: " + copy->why() + "\n", 125};
    }
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) std::abort();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The child must drop its own copy of in[1] too, or it would hold its input open and wait
        // for an end that cannot come.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        execChild(copy ? copy->path() : program, args, dir, limits);
    }
    // With the parent's write ends closed, the reads below see the end of output once the child's
    // side is closed.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // A child may exit without reading its input. With SIGPIPE ignored, the write then fails with
    // EPIPE and the loop goes on collecting output; otherwise the signal would end the test
    // process.
    signal(SIGPIPE, SIG_IGN);
    RunResult result{"", "", -1};
    size_t written = 0;
    // Closing at once shows the child an empty input; -1 marks the end as closed for the loop.
    if (input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    // A blocking write of a long input could stall here while the child stalls on a full output
    // pipe that nobody drains.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        // poll skips entries with a negative descriptor and leaves their revents 0, so closed
        // streams drop out of the wait. The wait has no timeout; limits.alarmSeconds is what can
        // bound a run.
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        if (!outOpen) fds[0].fd = -1;
        if (!errOpen) fds[1].fd = -1;
        poll(fds, 3, -1);
        char buffer[65536];
        // Any event counts, not just POLLIN: a closed pipe may report POLLHUP alone, and the read
        // then returns 0 and marks the stream as ended.
        if (fds[0].revents) {
            ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                outOpen = false;
            else
                result.out.append(buffer, (size_t)n);
        }
        if (fds[1].revents) {
            ssize_t n = read(err[0], buffer, sizeof buffer);
            if (n <= 0)
                errOpen = false;
            else
                result.err.append(buffer, (size_t)n);
        }
        if (in[1] >= 0 && fds[2].revents) {
            ssize_t n = write(in[1], input.data() + written, input.size() - written);
            if (n > 0) written += (size_t)n;
            // If 65536 of 100000 bytes were taken, the next round offers the other 34464. Closing
            // after the last byte gives the child its end of input; an error closes it as well.
            if (n < 0 || written == input.size()) {
                close(in[1]);
                in[1] = -1;
            }
        }
    }
    // Still open if the child closed both outputs before taking all its input.
    if (in[1] >= 0) close(in[1]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    struct rusage usage {};
    // wait4 reports the resource usage of this one child, where getrusage would mix in earlier
    // ones.
    wait4(pid, &status, 0, &usage);
    // A death by signal is reported as shells do: SIGKILL, number 9, gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.peakKb = usage.ru_maxrss;
    return result;
}

RunResult runTarn(const std::vector<std::string>& args, const std::string& input,
                  const std::string& dir, const RunLimits& limits) {
    return runProgram(TARN_BINARY, args, input, dir, limits);
}

// Standard error is discarded and the default limits apply; both pipes stay open in the parent for
// type and outputWhenAsLongAs.
LiveRun::LiveRun(const std::vector<std::string>& args, const std::string& dir) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) std::abort();
    signal(SIGPIPE, SIG_IGN);
    pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(open("/dev/null", O_WRONLY), 2);
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
        execChild(TARN_BINARY, args, dir, RunLimits());
    }
    close(in[0]);
    close(out[1]);
    input = in[1];
    output = out[0];
}

LiveRun::~LiveRun() {
    // Closing the input first lets a child that waits for more see the end and finish; waiting
    // before that could block for good.
    close(input);
    close(output);
    waitpid(pid, nullptr, 0);
}

// False also when the pipe took only part of the text.
bool LiveRun::type(const std::string& text) {
    return write(input, text.data(), text.size()) == (ssize_t)text.size();
}

// Only the length is awaited, so wrong text of the expected length returns at once for the caller
// to compare. seen gathers output across calls, so expected must hold everything since the start.
std::string LiveRun::outputWhenAsLongAs(const std::string& expected) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (seen.size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
        // Waits in slices of 100 ms, so that the deadline is checked again even when no output
        // comes.
        pollfd ready{output, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        char buffer[4096];
        ssize_t n = read(output, buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, (size_t)n);
    }
    return seen;
}

// left sets the number of columns as well as their alignment, so no row may have more cells than
// it has entries; shorter rows are fine.
std::string table(const std::vector<std::vector<std::string>>& rows,
                  const std::vector<bool>& left) {
    std::vector<size_t> widths(left.size(), 0);
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); c++) widths[c] = std::max(widths[c], row[c].size());
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (size_t c = 0; c < row.size(); c++) {
            // In a column of width 3, the cell "7" gets two blanks: after it when left-aligned,
            // before it otherwise.
            std::string pad(widths[c] - row[c].size(), ' ');
            line += (c > 0 ? "  " : "") + (left[c] ? row[c] + pad : pad + row[c]);
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
    }
    return text;
}

// The blank after the key is part of the match, so a longer key with the same beginning does not
// count, nor does a line holding the key alone. Repeated keys give their values in order.
std::vector<std::string> logValues(const std::string& log, const std::string& key) {
    std::vector<std::string> values;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, key.size() + 1, key + " ") == 0)
            values.push_back(line.substr(key.size() + 1));
    }
    return values;
}

std::string withoutTimes(const std::string& log) {
    std::istringstream lines(log);
    std::string line, result;
    while (std::getline(lines, line)) {
        for (const char* key : {"START_TIME ", "START_CLOCK ", "END_TIME ", "END_CLOCK "}) {
            // Keeps the key without its blank: "END_TIME 5" becomes "END_TIME", so a missing line
            // still shows in a comparison.
            if (line.compare(0, std::strlen(key), key) == 0) line.assign(key, std::strlen(key) - 1);
        }
        result += line + "\n";
    }
    return result;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Shifts the time by the offset and formats it as UTC, independent of the test's own zone: second
// 0 with offset 3600 gives "Thu Jan  1 01:00:00 1970".
std::string startTimeText(long long second, int offset) {
    std::time_t shown = (std::time_t)(second + offset);
    std::tm t;
    char text[64];
    if (gmtime_r(&shown, &t) == nullptr ||
        std::strftime(text, sizeof text, "%a %b %e %T %Y", &t) == 0)
        return "?";
    return text;
}

std::string asNewLog(const std::string& log, const std::string& startTime) {
    std::string result = log.rfind("SEED ", 0) == 0 ? log.substr(log.find('\n') + 1) : log;
    // 11 is the length of "START_TIME ", so at is where the value starts. The log must contain
    // that line.
    size_t at = result.find("START_TIME ") + 11;
    return result.replace(at, result.find('\n', at) - at, startTime);
}

std::string withoutLogSum(const std::string& result) {
    size_t at = result.find("\nlog ");
    if (at == std::string::npos) return result;
    // at + 5 skips the newline and "log ", so this finds the blank after the name: "\nlog a.txt
    // 99" is cut to "\nlog a.txt". What follows that blank is dropped.
    size_t name = result.find(' ', at + 5);
    return result.substr(0, name == std::string::npos ? result.size() : name) + "\n";
}

// Tells three forms of report apart: JSON by its opening brace, CSV by the cost columns ending its
// header, and otherwise plain text with a cost table.
std::string withoutCosts(const std::string& report) {
    const std::string csvTail = ",moves_timed,cpu_us_per_move,wall_us_per_move";
    std::istringstream in(report);
    std::string kept, line;
    bool csv = report.find(csvTail + "\n") != std::string::npos, inTable = false;
    while (std::getline(in, line)) {
        if (report[0] == '{') {
            size_t at = line.find(", \"moves_timed\": ");
            // Erases up to the last brace but keeps it: {"a": 1, "moves_timed": 5} becomes {"a":
            // 1}.
            if (at != std::string::npos) line.erase(at, line.rfind('}') - at);
        } else if (csv && !line.empty() && line[0] != '#') {
            // The costs are the last three columns, so three cuts at the last comma remove them,
            // from the header too: "a,1,2,3" becomes "a".
            for (int k = 0; k < 3; k++) line.erase(line.rfind(','));
        } else if (line.rfind("What each player's moves took", 0) == 0) {
            inTable = true;
            if (!kept.empty() && kept.back() == '\n') kept.pop_back();  // its blank line before
            continue;
        }
        // The blank line that ends the table is itself kept, in place of the one removed before
        // the table.
        if (inTable && line.empty()) inTable = false;
        if (inTable) continue;
        kept += line + "\n";
    }
    // The loop ends each line with a newline, so one is taken back if the report had none at its
    // end.
    if (!kept.empty() && report.back() != '\n') kept.pop_back();
    return kept;
}

std::string withoutCostTimes(const std::string& cost) {
    std::istringstream in(cost);
    std::string kept, line;
    while (std::getline(in, line)) {
        // Cuts at the second blank, keeping two words: "first 12 3.5" becomes "first 12".
        if (line.rfind("first ", 0) == 0 || line.rfind("second ", 0) == 0)
            line = line.substr(0, line.find(' ', line.find(' ') + 1));
        kept += line + "\n";
    }
    return kept;
}

// Taking the front of a shuffled deck of 1 to 13 gives distinct cards, so size must be from 0 to
// 13. The hand is sorted, and g moves on for the next deal.
std::vector<int> dealtHand(std::mt19937& g, int size) {
    std::vector<int> all;
    for (int c = 1; c <= 13; c++) all.push_back(c);
    std::shuffle(all.begin(), all.end(), g);
    std::vector<int> hand(all.begin(), all.begin() + size);
    std::sort(hand.begin(), hand.end());
    return hand;
}

// For s below 134456 the product and sum stay under 2^32, so nothing wraps before the remainder: 0
// gives 28411, which gives 27646.
std::uint32_t nextState(std::uint32_t s) {
    return (s * 8121u + 28411u) % 134456u;
}

std::string checkReport(const char* text, const char* unit, int line) {
    return std::string("Assertion failed: ") + text + ", file " + unit + ", line " +
           std::to_string(line) + "\n";
}

// A socket directory and server name of its own keep the session apart from the user's tmux, and
// -f /dev/null ignores their settings. The fixed 80 by 24 screen keeps row numbers stable.
TerminalSession::TerminalSession(const std::string& dir, const std::string& command)
    : server("TMUX_TMPDIR='" + dir + "' tmux -L tarn-test") {
    started = tmux("-f /dev/null new-session -d -x 80 -y 24 -s play -c '" + dir + "' '" + command +
                   "'") == 0;
}

TerminalSession::~TerminalSession() {
    tmux("kill-server");
}

void TerminalSession::type(const std::string& text) {
    // -l sends the text literally, so the word "Enter" is typed out here, while press sends it as
    // the key.
    if (!text.empty()) tmux("send-keys -t play -l '" + text + "'");
    tmux("send-keys -t play Enter");
}

void TerminalSession::press(const std::string& key) {
    tmux("send-keys -t play " + key);
}

// Returns "" once all the given rows match, else the differences found in the last capture before
// time ran out. Rows count from 1.
std::string TerminalSession::waitFor(const std::map<int, std::string>& rows) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        std::vector<std::string> screen = capture("");
        std::string differences;
        for (const auto& row : rows) {
            std::string shown = row.first <= (int)screen.size() ? screen[row.first - 1] : "";
            // For a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole row is
            // erased.
            shown.erase(shown.find_last_not_of(' ') + 1);
            if (shown != row.second)
                differences += "row " + std::to_string(row.first) + " reads \"" + shown +
                               "\", expected \"" + row.second + "\"\n";
        }
        if (differences.empty() || std::chrono::steady_clock::now() > deadline) return differences;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The pattern must match the whole row. After a timeout the row comes back as it stands, so the
// caller still has to check it.
std::string TerminalSession::waitForMatch(int row, const std::string& pattern) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    const std::regex wanted(pattern);
    for (;;) {
        std::vector<std::string> screen = capture("");
        std::string shown = row <= (int)screen.size() ? screen[(size_t)row - 1] : "";
        shown.erase(shown.find_last_not_of(' ') + 1);
        if (std::regex_match(shown, wanted) || std::chrono::steady_clock::now() > deadline)
            return shown;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<std::string> TerminalSession::rowsWithAttributes() {
    return capture("-e");
}

std::pair<int, int> TerminalSession::cursor() {
    std::istringstream text(output("display-message -p -t play '#{cursor_y} #{cursor_x}'"));
    int row = -1, column = -1;
    text >> row >> column;
    // tmux counts from 0, the tests from 1. If tmux gives no answer, the -1 values remain and the
    // result is {0, 0}, which is no real position.
    return {row + 1, column + 1};
}

int TerminalSession::tmux(const std::string& args) {
    return std::system((server + " " + args + " >/dev/null 2>&1").c_str());
}

std::string TerminalSession::output(const std::string& args) {
    std::string text;
    FILE* pipe = popen((server + " " + args + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
    return text;
}

// With -e the rows keep their escape sequences for colours and attributes. A failed tmux command
// gives no rows, which waitFor treats as blank ones.
std::vector<std::string> TerminalSession::capture(const char* options) {
    std::vector<std::string> screen;
    std::istringstream lines(output(std::string("capture-pane -p ") + options + " -t play"));
    for (std::string line; std::getline(lines, line);) screen.push_back(line);
    return screen;
}

bool haveTmux() {
    return std::system("tmux -V >/dev/null 2>&1") == 0;
}

}  // namespace tarn
