// The program under damaged logs, failing writes, concurrent runs, hostile input, logs that
// are no files, closed standard streams, signals and full disks, end to end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/text.h"
#include "game/engine.h"
#include "game/random.h"
#include "game/strategy.h"
#include "players/matchplayer.h"
#include "support.h"

namespace tarn {

TEST(LogFaults, RefusesALogItCannotOpenAndLeavesItAsItWas) {
    if (std::string why = unprivilegedRunProblem(TARN_BINARY); !why.empty()) GTEST_SKIP() << why;
    TempDir dir;
    chmod(dir.path().c_str(), 0777);  // the unprivileged child may create files here
    mkdir(dir.file("adir").c_str(), 0755);
    writeFile(dir.file("readonly.log"), "SEED 1\n");
    chmod(dir.file("readonly.log").c_str(), 0444);
    writeFile(dir.file("unreadable.log"), "SEED 2\n");
    chmod(dir.file("unreadable.log").c_str(), 0222);
    for (const char* name : {"adir", "missing/tarn.log", "readonly.log", "unreadable.log"}) {
        RunLimits limits;
        limits.unprivileged = true;
        RunResult r =
            runTarn({"random", "random", std::string("-l") + name}, "", dir.path(), limits);
        EXPECT_EQ(r.err, bannerLine + "Couldn't open or create log file " + name + "\n");
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.out, "");
    }
    chmod(dir.file("unreadable.log").c_str(), 0644);
    EXPECT_EQ(readFile(dir.file("readonly.log")), "SEED 1\n");
    EXPECT_EQ(readFile(dir.file("unreadable.log")), "SEED 2\n");
}

TEST(LogFaults, CreatesANewLogWithMode0644) {
    TempDir dir;
    RunResult r = runTarn({"random", "random", "-c2"}, "", dir.path());
    EXPECT_EQ(r.status, 0);
    struct stat info;
    ASSERT_EQ(stat(dir.file("tarn.log").c_str(), &info), 0);
    EXPECT_EQ(
        info.st_mode & 0777, 0644u & ~[] {
            mode_t m = umask(0);
            umask(m);
            return m;
        }());
}

// The second game's write fails part-way: its bytes are taken back, and the end lines, which
// still fit, carry the seed reached after that game's draws (39 a game).
TEST(LogFaults, ReportsWritesThatFailPartWayAndEndsTheLogOnAWholeLine) {
    TempDir dir;
    std::string before = "SEED 12345\n" + std::string(1000, '#') + "\n";
    writeFile(dir.file("tarn.log"), before);
    RunLimits limits;
    limits.fileSizeLimit = (long)before.size() + 400;  // room for about two games
    RunResult r = runTarn({"random", "random", "-n20"}, "", dir.path(), limits);
    EXPECT_EQ(r.err, bannerLine + "Log file is tarn.log\nError writing log file tarn.log\n");
    EXPECT_EQ(r.status, 1);
    std::string after = readFile(dir.file("tarn.log"));
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_LE(after.size(), before.size() + 400);
    EXPECT_EQ(after.back(), '\n');
    EXPECT_EQ(logValues(after, "FINAL_SCORE").size(), 1u);
    std::uint32_t reached = 12345;
    for (int draw = 0; draw < 78; draw++) reached = nextState(reached);
    EXPECT_EQ(after.substr(after.rfind('\n', after.size() - 2) + 1),
              "SEED " + std::to_string(reached) + "\n");
}

TEST(LogFaults, FindsTheLastSeedOfAHugeLogAndAppendsAfterIt) {
    TempDir dir;
    std::string block =
        "START_TIME Tue Dec  5 14:03:12 1995\nSTART_CLOCK 3      0.030\nSTRATA random\n"
        "STRATB random\nMOVES  2  2\nMOVES  3  1\nMOVES  1  3\nFINAL_SCORE   4   2\n"
        "END_TIME Tue Dec  5 14:03:12 1995\nEND_CLOCK 41      0.410\nSEED 80431\n";
    std::string huge;
    huge.reserve(100u << 20);
    while (huge.size() < (100u << 20)) huge += block;
    huge += "SEED 999\n";
    writeFile(dir.file("tarn.log"), huge);
    RunResult r = runTarn({"random", "random", "-c1"}, "", dir.path());
    EXPECT_EQ(r.status, 0);
    std::string after = readFile(dir.file("tarn.log"));
    ASSERT_GT(after.size(), huge.size());
    EXPECT_EQ(after.compare(0, huge.size(), huge), 0);
    // One shuffle draw and one draw for each random player, from seed 999.
    setRandomSeed(999);
    for (int i = 0; i < 3; i++) uniformRandom();
    EXPECT_EQ(logValues(after.substr(huge.size()), "SEED"),
              std::vector<std::string>{std::to_string(getRandomSeed())});
}

namespace {
// The key of a log line: its text up to the first blank.
std::string keyOf(const std::string& line) {
    return line.substr(0, line.find(' '));
}

// True when lines[at ..] begin with lines of these keys, in this order.
bool keysAt(const std::vector<std::string>& lines, size_t at,
            const std::vector<std::string>& keys) {
    for (size_t k = 0; k < keys.size(); k++)
        if (at + k >= lines.size() || keyOf(lines[at + k]) != keys[k]) return false;
    return true;
}

// The length of the game at lines[at ..]: 13 MOVES lines in which each side plays each card
// of 1..13 once, then FINAL_SCORE; 0 when no whole game stands there.
size_t gameAt(const std::vector<std::string>& lines, size_t at) {
    std::set<int> a, b;
    size_t k = at;
    for (; k < lines.size() && keyOf(lines[k]) == "MOVES"; k++) {
        int x = 0, y = 0;
        std::istringstream(lines[k].substr(6)) >> x >> y;
        a.insert(x), b.insert(y);
    }
    bool whole = k - at == 13 && k < lines.size() && keyOf(lines[k]) == "FINAL_SCORE" &&
                 a.size() == 13 && *a.begin() == 1 && *a.rbegin() == 13 && b.size() == 13 &&
                 *b.begin() == 1 && *b.rbegin() == 13;
    return whole ? k - at + 1 : 0;
}
}  // namespace

// Each run writes its start lines, each game and its end lines in one write each, so the
// two runs' blocks interleave only whole: no foreign line inside a game or a block.
TEST(LogFaults, KeepsEveryLineAndGameWholeWhenTwoRunsAppendAtOnce) {
    const int games = 2000;  // long enough for the runs to overlap
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 3\n");
    RunResult first, second;
    std::string count = "-n" + std::to_string(games);
    std::thread one([&] { first = runTarn({"random", "match", count}, "", dir.path()); });
    std::thread two([&] { second = runTarn({"match", "random", count}, "", dir.path()); });
    one.join();
    two.join();
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(second.status, 0);
    std::regex keyed(
        "START_TIME \\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}|"
        "(START|END)_CLOCK \\d+ +\\d+\\.\\d{3}|STRAT[AB] (random|match)|MOVES [ \\d]\\d [ \\d]\\d|"
        "FINAL_SCORE [ \\d]{2}\\d [ \\d]{2}\\d|END_TIME .{24}|SEED \\d+");
    std::istringstream text(readFile(dir.file("tarn.log")));
    std::vector<std::string> lines;
    int moves = 0;
    for (std::string line; std::getline(text, line);) {
        EXPECT_TRUE(std::regex_match(line, keyed)) << line;
        moves += line.compare(0, 6, "MOVES ") == 0;
        lines.push_back(line);
    }
    EXPECT_EQ(moves, 2 * games * 13);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "SEED 3");
    const std::vector<std::string> startKeys = {"START_TIME", "START_CLOCK", "STRATA", "STRATB"};
    const std::vector<std::string> endKeys = {"END_TIME", "END_CLOCK", "SEED"};
    int starts = 0, ends = 0, whole = 0;
    for (size_t at = 1; at < lines.size();) {
        size_t game = gameAt(lines, at);
        if (keysAt(lines, at, startKeys)) {
            starts++, at += startKeys.size();
        } else if (keysAt(lines, at, endKeys)) {
            ends++, at += endKeys.size();
        } else {
            ASSERT_NE(game, 0u) << "no whole game, start or end block at line " << at + 1 << ": "
                                << lines[at];
            whole++, at += game;
        }
    }
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(whole, 2 * games);
}

TEST(InputFaults, EndOfInputEndsTheRunPromptlyWithTheLogBlockComplete) {
    const std::string abandoned = "End of input: the game is abandoned.\n";
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string errTail;
    } cases[] = {
        {{"match", "human", "-c3"}, "", 1, abandoned},          // a card awaited
        {{"match", "human", "-c3"}, "2\n", 1, abandoned},       // mid-game
        {{"match", "human", "-c1"}, "", 0, "tarn.log\n"},       // last card, then the question
        {{"match", "human", "-c2"}, "1\n\n", 0, "tarn.log\n"},  // at the question
        {{"-cp2", "match", "match"}, "", 1, "First hand: " + abandoned},
        {{"-cp2", "match", "human"}, "1 2\n1 2\n", 1, "Deck:       " + abandoned},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir.file("tarn.log"), "SEED 8\n");
        RunResult r = runTarn(c.args, c.input, dir.path());
        EXPECT_EQ(r.status, c.status) << c.args[2];
        ASSERT_GE(r.err.size(), c.errTail.size());
        EXPECT_EQ(r.err.substr(r.err.size() - c.errTail.size()), c.errTail);
        std::string log = readFile(dir.file("tarn.log"));
        EXPECT_EQ(log.substr(0, 7), "SEED 8\n");
        EXPECT_EQ(logValues(log, "END_TIME").size(), 1u);
        EXPECT_EQ(logValues(log, "SEED").size(), 2u);
        EXPECT_EQ(log.substr(log.rfind('\n', log.size() - 2) + 1, 5), "SEED ");
    }
}

// ---------------------------------------------------------------- hostile commands

namespace {

// What a log held before a run; the second line is one of the log owner's own.
const std::string heldBefore = "SEED 12345\n# notes of the log's owner\n";

// The shape of one block of tarn's lines: its games, the MOVES lines after the last
// FINAL_SCORE (an unfinished game), its SEED value; whole is false, with the reason in
// fault, unless every line is whole and in its place.
struct Block {
    bool whole = false;
    std::string fault;
    int games = 0, unfinishedMoves = 0;
    std::vector<std::string> moves;
    std::string seed;
};

bool startsWith(const std::string& line, const char* key) {
    return line.compare(0, std::strlen(key), key) == 0;
}

// Takes one block apart: START_TIME, START_CLOCK, STRATA, STRATB, games of MOVES lines each
// closed by FINAL_SCORE (the last one maybe unfinished), END_TIME, END_CLOCK, SEED.
Block readBlock(const std::string& text) {
    Block b;
    if (text.empty() || text.back() != '\n') {
        b.fault = "the block does not end with a whole line";
        return b;
    }
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::regex time("(START|END)_TIME \\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}");
    const std::regex clock("(START|END)_CLOCK \\d+ +\\d+\\.\\d{3}");
    size_t n = lines.size();
    if (n < 7 || !std::regex_match(lines[0], time) || !std::regex_match(lines[1], clock) ||
        !startsWith(lines[2], "STRATA ") || !startsWith(lines[3], "STRATB ") ||
        !std::regex_match(lines[n - 3], time) || !std::regex_match(lines[n - 2], clock) ||
        !std::regex_match(lines[n - 1], std::regex("SEED -?\\d+"))) {
        b.fault = "start or end lines out of place:\n" + text.substr(0, 400);
        return b;
    }
    for (size_t i = 4; i + 3 < n; i++) {
        int x, y, length = 0;
        const char* line = lines[i].c_str();
        bool moves = std::sscanf(line, "MOVES %d %d%n", &x, &y, &length) == 2;
        bool score = !moves && std::sscanf(line, "FINAL_SCORE %d %d%n", &x, &y, &length) == 2;
        if ((!moves && !score) || length != (int)lines[i].size()) {
            b.fault = "line " + std::to_string(i + 1) + " of the block: " + lines[i];
            return b;
        }
        if (moves) b.moves.push_back(lines[i].substr(6));
        b.unfinishedMoves = score ? 0 : b.unfinishedMoves + 1;
        b.games += score;
    }
    b.seed = lines[n - 1].substr(5);
    b.whole = true;
    return b;
}

// The log after a run that appended one block to what it held: the block, taken apart.
Block appendedBlock(const std::string& log, const std::string& held) {
    if (log.compare(0, held.size(), held) != 0) {
        Block b;
        b.fault = "the lines the log held were changed";
        return b;
    }
    return readBlock(log.substr(held.size()));
}

// The next run on the log in dir continues its random sequence: it plays what a run on a
// fresh log holding just "SEED <the last seed>" plays.
void expectNextRunContinues(const std::string& dir, const std::string& seed) {
    std::string held = readFile(dir + "/tarn.log");
    RunResult next = runTarn({"-c4", "-n3", "random", "random"}, "", dir);
    ASSERT_EQ(next.status, 0);
    Block continued = appendedBlock(readFile(dir + "/tarn.log"), held);
    ASSERT_TRUE(continued.whole) << continued.fault;
    TempDir fresh;
    writeFile(fresh.file("tarn.log"), "SEED " + seed + "\n");
    ASSERT_EQ(runTarn({"-c4", "-n3", "random", "random"}, "", fresh.path()).status, 0);
    Block expected = appendedBlock(readFile(fresh.file("tarn.log")), "SEED " + seed + "\n");
    EXPECT_EQ(continued.moves, expected.moves);
    EXPECT_EQ(continued.seed, expected.seed);
}

// Runs tarn in dir; with redirections (such as "2>&-") through the shell, which applies them
// to tarn alone.
RunResult runRedirected(const std::string& redirections, const std::vector<std::string>& args,
                        const std::string& input, const std::string& dir, const RunLimits& limits) {
    if (redirections.empty()) return runTarn(args, input, dir, limits);
    std::vector<std::string> words = {"-c", "exec \"$0\" \"$@\" " + redirections, TARN_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    return runProgram("/bin/sh", words, input, dir, limits);
}

// A socket file at path, left behind by a server that has gone.
bool makeSocketFile(const std::string& path) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    std::strcpy(address.sun_path, path.c_str());
    bool made = bind(fd, (const sockaddr*)&address, sizeof address) == 0;
    close(fd);
    return made;
}

const std::string logFileIs = "Log file is tarn.log\n";
const std::string abandoned = "End of input: the game is abandoned.\n";

}  // namespace

// Every command ends at once with its status and message, and leaves the log either as it
// was or with one whole block after the lines it held, which the next run continues.
TEST(HostileInput, EndsEveryRunPromptlyWithItsMessageStatusAndLog) {
    const std::string d7 =
        "4 0 -1000000 1 0 1 4\n0 0 2 -1 2 2 -1000000000\n2147483647 1 1 -2147483647 5 0 1\n";
    enum Log { Untouched, OneBlock };
    struct Case {
        const char* what;
        std::string redirections;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string err;  // after the banner; "-" when standard error is closed
        Log log;
        bool outEmpty;
    } cases[] = {
        // clang-format off
        {"an item above the bound", "", {"-cp3", "match", "match"},
         "1 2 10001\n1 2 3\n1 2 3\n3 2 1\n", 0,
         logFileIs + "First hand: Failed to read item 3. Try again.\n"
                     "First hand: Other hand: Deck:       ", OneBlock, true},
        {"an item below the bound", "", {"-cp3", "t000", "t010", "-n2"},
         "1 2 3\n-10001 2 3\n1 2 3\n3 2 1\n", 0,
         logFileIs + "First hand: Other hand: Failed to read item 1. Try again.\n"
                     "Other hand: Deck:       ", OneBlock, true},
        {"items at the bound", "", {"-cp3", "t010", "t000", "-n2"},
         "10000 -10000 3\n-10000 10000 2\n10000 -10000 1\n", 0,
         logFileIs + "First hand: Other hand: Deck:       ", OneBlock, true},
        {"items at the bound, for the board", "", {"-cp3", "t101", "human"},
         "10000 -10000 3\n3 1 2\n10000 -10000 1\n1\n2\n\nn\n", 0,
         logFileIs + "First hand: Other hand: Deck:       ", OneBlock, false},
        {"stakes near the int limits", "", {"-cp7", "-n2", "t010", "t000"}, d7, 1,
         logFileIs + "First hand: Failed to read item 3. Try again.\n"
                     "First hand: Failed to read item 7. Try again.\n"
                     "First hand: Failed to read item 1. Try again.\nFirst hand: " + abandoned,
         OneBlock, true},
        {"stakes well beyond the bound", "", {"-cp3", "t010", "t000"},
         "1 2 3\n3 2 1\n1000000 -1000000 3\n1 2 3\n", 0,
         logFileIs + "First hand: Other hand: Deck:       Failed to read item 1. Try again.\n"
                     "Deck:       ", OneBlock, true},
        {"the least int as a stake", "", {"-cp3", "t000", "t000"},
         "1 2 3\n1 2 3\n1 2 -2147483648\n", 1,
         logFileIs + "First hand: Other hand: Deck:       Failed to read item 3. Try again.\n"
                     "Deck:       " + abandoned, OneBlock, true},
        {"the largest int as a stake", "", {"-cp3", "matchp9", "random"},
         "1 2 3\n1 2 3\n1 2 2147483647\n", 1,
         logFileIs + "First hand: Other hand: Deck:       Failed to read item 3. Try again.\n"
                     "Deck:       " + abandoned, OneBlock, true},
        {"a FIFO", "", {"-lfifo", "-c3", "random", "random"}, "", 1,
         "Couldn't open or create log file fifo\n", Untouched, true},
        {"a socket", "", {"-lsocket", "-c3", "random", "random"}, "", 1,
         "Couldn't open or create log file socket\n", Untouched, true},
        {"a directory", "", {"-ladir", "-c3", "random", "random"}, "", 1,
         "Couldn't open or create log file adir\n", Untouched, true},
        {"/dev/null", "", {"-l/dev/null", "-c3", "random", "random"}, "", 0,
         "Log file is /dev/null\n", Untouched, true},
        {"/dev/zero", "", {"-l/dev/zero", "-c3", "random", "random"}, "", 0,
         "Log file is /dev/zero\n", Untouched, true},
        {"/dev/full", "", {"-l/dev/full", "-v", "-c3", "t000", "random"}, "", 1,
         "Log file is /dev/full\nError writing log file /dev/full\n", Untouched, true},
        {"standard error closed", "2>&-", {"-cp3", "match", "match"}, "1 2 3\n1 2 3\n3 1 2\n",
         0, "-", OneBlock, true},
        {"standard output closed", ">&-", {"-v", "-c5", "t000", "human"}, "1\n2\n3\n4\n\n\n",
         0, logFileIs, OneBlock, true},
        {"standard input closed", "<&-", {"-c3", "match", "human"}, "", 1,
         logFileIs + abandoned, OneBlock, false},
        {"all three closed", "<&- >&- 2>&-", {"-cp3", "-v", "t000", "human"}, "", 1, "-",
         OneBlock, true},
        {"-vvx, taken as -vv", "", {"-vvx", "-c3", "t000", "random"}, "", 0, logFileIs,
         OneBlock, false},
        {"-vx", "", {"-vx", "-c3", "t000", "random"}, "", 1,
         "Unknown verbosity level -vx\n", Untouched, true},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir.file("tarn.log"), heldBefore);
        ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
        ASSERT_TRUE(makeSocketFile(dir.file("socket")));
        ASSERT_EQ(mkdir(dir.file("adir").c_str(), 0755), 0);
        RunLimits limits;
        limits.alarmSeconds = (unsigned)patience.count();  // a run that waits: status 142
        RunResult r = runRedirected(c.redirections, c.args, c.input, dir.path(), limits);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err == "-" ? "" : bannerLine + c.err);
        EXPECT_EQ(r.out.empty(), c.outEmpty);
        std::string log = readFile(dir.file("tarn.log"));
        if (c.log == Untouched) {
            EXPECT_EQ(log, heldBefore);
            continue;
        }
        Block block = appendedBlock(log, heldBefore);
        ASSERT_TRUE(block.whole) << block.fault;
        expectNextRunContinues(dir.path(), block.seed);
    }
}

// -vvx is -vv: the same matrices and strategies are printed.
TEST(HostileInput, TakesVeryVerboseWithAnythingAfterItAsVeryVerbose) {
    TempDir one, two;
    writeFile(one.file("tarn.log"), "SEED 7\n");
    writeFile(two.file("tarn.log"), "SEED 7\n");
    RunResult vvx = runTarn({"-vvx", "-c4", "t100", "random"}, "", one.path());
    RunResult vv = runTarn({"-vv", "-c4", "t100", "random"}, "", two.path());
    EXPECT_EQ(vvx.status, 0);
    EXPECT_EQ(vvx.out, vv.out);
    EXPECT_NE(vvx.out.find("\n\n"), std::string::npos) << "matrices are printed";
}

// ---------------------------------------------------------------- signals, unattended

namespace {

// tarn started in dir in the background, standard input /dev/null, standard output and
// error into the files out and err of dir (or standard output into a pipe, whose reading
// end is kept in outPipe).
pid_t startTarn(const std::vector<std::string>& args, const std::string& dir,
                int* outPipe = nullptr) {
    int ends[2] = {-1, -1};
    if (outPipe != nullptr && pipe(ends) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        int in = open("/dev/null", O_RDONLY);
        int out = outPipe != nullptr ? ends[1] : open("out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open("err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (outPipe != nullptr) close(ends[0]);  // the reader's end is the test's alone
        setenv("TZ", "UTC", 1);
        signal(SIGPIPE, SIG_DFL);  // as a shell starts it, whatever this test process ignores
        std::vector<char*> argv{const_cast<char*>(TARN_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TARN_BINARY, argv.data());
        _exit(127);
    }
    if (outPipe != nullptr) {
        close(ends[1]);
        *outPipe = ends[0];
    }
    return pid;
}

// The status as the shell shows it (128 + the signal for a run ended by one); -1, the run
// being killed, when it has not ended within patience.
int waitForEnd(pid_t pid) {
    int status = 0;
    if (!waitUntil([&] { return waitpid(pid, &status, WNOHANG) != 0; })) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The random source's state after n draws from seed.
std::uint32_t stateAfter(std::uint32_t seed, long n) {
    for (long i = 0; i < n; i++) seed = nextState(seed);
    return seed;
}

}  // namespace

// A signal ends a long match of random against random: every line whole, the end lines and
// the seed of that moment written, the status 128 + the signal. Each game draws 13 for the
// shuffle and one per card for each player; an unfinished game has its shuffle and the
// turns logged, and maybe the draws of a turn that was cut short.
TEST(Signals, EndTheMatchAtASafePointWithTheBlockComplete) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir dir;
        writeFile(dir.file("tarn.log"), heldBefore);
        pid_t pid = startTarn({"-n100000000", "random", "random"}, dir.path());
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(waitForText(dir.file("tarn.log"), "FINAL_SCORE"));
        kill(pid, signal);
        ASSERT_EQ(waitForEnd(pid), 128 + signal);
        EXPECT_EQ(readFile(dir.file("err")), bannerLine + logFileIs);
        Block block = appendedBlock(readFile(dir.file("tarn.log")), heldBefore);
        ASSERT_TRUE(block.whole) << block.fault;
        long drawn = 39L * block.games;
        std::vector<long> possible = {drawn, drawn + 13, drawn + 14, drawn + 15};
        if (block.unfinishedMoves > 0) {
            drawn += 13 + 2L * block.unfinishedMoves;
            possible = {drawn, drawn + 1, drawn + 2};
        }
        bool found = false;
        for (long n : possible) found = found || std::to_string(stateAfter(12345, n)) == block.seed;
        EXPECT_TRUE(found) << "SEED " << block.seed << " after " << block.games << " games and "
                           << block.unfinishedMoves << " turns";
        expectNextRunContinues(dir.path(), block.seed);
    }
}

// A reader of standard output that goes away ends the match with status 141 (SIGPIPE), the
// log block complete.
TEST(Signals, EndTheMatchWhenStandardOutputsReaderGoes) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), heldBefore);
    int out = -1;
    pid_t pid = startTarn({"-v", "-n1000", "t000", "t000"}, dir.path(), &out);
    ASSERT_GT(pid, 0);
    char first;
    ASSERT_EQ(read(out, &first, 1), 1);
    close(out);
    ASSERT_EQ(waitForEnd(pid), 128 + SIGPIPE);
    EXPECT_EQ(readFile(dir.file("err")), bannerLine + logFileIs);
    Block block = appendedBlock(readFile(dir.file("tarn.log")), heldBefore);
    ASSERT_TRUE(block.whole) << block.fault;
    EXPECT_LT(block.games, 1000);
    expectNextRunContinues(dir.path(), block.seed);
}

// ---------------------------------------------------------------- signals at the board

namespace {

// A player that plays the cards given and then gives up, as the board does when its input
// ends or a signal cuts its read short.
class CardsThenNothing : public Strategy {
  public:
    explicit CardsThenNothing(std::vector<int> cards) : Strategy("human"), cards(cards) {}
    int chooseCard(int, const int*, const int*, const int*) override {
        return next < cards.size() ? cards[next++] : AbandonCard;
    }

  private:
    std::vector<int> cards;
    size_t next = 0;
};

// The random state and the MOVES lines after match plays a game of size cards from seed
// 12345 against a person who plays the cards given and is then interrupted.
std::pair<std::string, std::vector<std::string>> interruptedGame(int size,
                                                                 const std::vector<int>& plays) {
    setRandomSeed(12345);
    MatchStrategy match("match", 0);
    CardsThenNothing person(plays);
    Game game;
    game.size = size;
    struct Moves : GameObserver {
        std::vector<std::string> lines;
        void moveMade(int a, int b) override { lines.push_back(format("%2d %2d", a, b)); }
    } moves;
    playGame(game, &match, &person, &moves);
    return {std::to_string(getRandomSeed()), moves.lines};
}

}  // namespace

// At a real terminal, a signal while the person is asked for a card or for another game ends
// the match: the board stays as it was, attributes are normal and the cursor is at the
// bottom row, where the shell goes on; the log block is complete, with the turns played.
TEST(Signals, LeaveTheTerminalUsableWithTheBoardAsItStood) {
    if (!haveTmux()) {
        if (std::getenv("CI") != nullptr) FAIL() << "tmux is missing";
        GTEST_SKIP() << "tmux is not installed";
    }
    struct Case {
        const char* what;
        int size;
        std::vector<std::string> typed;    // lines typed before the signal
        std::vector<int> plays;            // the cards among them
        int signal;                        // SIGINT is Ctrl-C at the keyboard
        std::map<int, std::string> shown;  // rows shown before and kept after
    } cases[] = {
        // clang-format off
        {"Ctrl-C while a card is awaited", 13, {"1"}, {1}, SIGINT,
         {{2, "You played 1"}, {5, "THE SCORE"}, {10, "THE STAKE"}, {14, "THE CARDS"}}},
        {"SIGTERM while a card is awaited", 13, {"1", "2"}, {1, 2}, SIGTERM,
         {{2, "You played 2"}, {5, "THE SCORE"}, {18, "What do you play?"}}},
        {"SIGHUP while a card is awaited", 5, {}, {}, SIGHUP,
         {{3, ""}, {6, "You: 0"}, {18, "What do you play?"}}},
        {"Ctrl-C at the question", 1, {""}, {1}, SIGINT,
         {{3, "Final score:"}, {4, "Tie game, 0 all."}}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir.file("tarn.log"), heldBefore);
        // The shell waits for tarn through a Ctrl-C (its trap catches it, tarn's own handling
        // stays) and then shows tarn's status where tarn left the cursor. Standard error goes
        // to a file, with the shell's own report of a signal.
        TerminalSession terminal(dir.path(),
                                 "exec 2>err; trap : INT; sh -c \"echo \\$\\$ >pid; exec " +
                                     std::string(TARN_BINARY) + " -c" + std::to_string(c.size) +
                                     " match human\"; printf \"status %s\" $?; "
                                     "exec sleep 600");
        ASSERT_TRUE(terminal.isStarted());
        const char* prompt = c.size > 1 ? "What do you play?" : "Hit Return to play your 1";
        ASSERT_EQ(terminal.waitFor({{18, prompt}}), "");
        for (const std::string& line : c.typed) terminal.type(line);
        ASSERT_EQ(terminal.waitFor(c.shown), "");
        if (c.signal == SIGINT) {
            terminal.press("C-c");
        } else {
            ASSERT_TRUE(waitForText(dir.file("pid"), "\n"));
            kill((pid_t)std::stol(readFile(dir.file("pid"))), c.signal);
        }
        std::string status = "status " + std::to_string(128 + c.signal);
        ASSERT_EQ(terminal.waitFor({{24, status}}), "");
        EXPECT_EQ(terminal.waitFor(c.shown), "") << "the board is kept";
        EXPECT_EQ(readFile(dir.file("err")).substr(0, bannerLine.size() + logFileIs.size()),
                  bannerLine + logFileIs);
        EXPECT_EQ(terminal.cursor(), std::make_pair(24, 1 + (int)status.size()));
        std::vector<std::string> rows = terminal.rowsWithAttributes();
        ASSERT_EQ(rows.size(), 24u);
        EXPECT_EQ(rows[23].find("\x1b[7m"), std::string::npos) << "no reverse video after";
        if (c.size > 1) {
            EXPECT_NE(rows[10].find("\x1b[7m"), std::string::npos) << "the up card";
        }

        Block block = appendedBlock(readFile(dir.file("tarn.log")), heldBefore);
        ASSERT_TRUE(block.whole) << block.fault;
        auto expected = interruptedGame(c.size, c.plays);
        EXPECT_EQ(block.moves, expected.second);
        EXPECT_EQ(block.games, c.size == 1 ? 1 : 0);
        EXPECT_EQ(block.seed, expected.first);
    }
}

// ---------------------------------------------------------------- full disks

// The first log write that fails ends the match at once: no further game is started, the
// failure is reported once, and the lines the log held stay as they were. The payoff-matrix
// player's -v prints show how many games were played: two lines for each turn but the last.
TEST(FullDisk, EndsTheMatchAtTheFirstFailedWrite) {
    const std::string question = "Do you want another game?";
    std::string yesAgain;
    for (int game = 0; game < 20; game++) yesAgain += "1\n\ny\n";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        long room;                   // bytes of the file-size limit after the log's lines
        bool fileSizeSignalIgnored;  // by the caller, before tarn starts
    } cases[] = {
        // clang-format off
        {"after some games", {"-v", "-n30", "t000", "random"}, "", 1000, true},
        {"after some games, the file-size signal not ignored", {"-v", "-n30", "t000", "random"},
         "", 1000, false},
        {"at the start lines", {"-v", "-n30", "t000", "random"}, "", 40, true},
        {"at the board", {"-c2", "match", "human"}, yesAgain, 100, true},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir.file("tarn.log"), heldBefore);
        RunLimits limits;
        limits.fileSizeLimit = (long)heldBefore.size() + c.room;
        limits.fileSizeSignalIgnored = c.fileSizeSignalIgnored;
        RunResult r = runTarn(c.args, c.input, dir.path(), limits);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, bannerLine + logFileIs + "Error writing log file tarn.log\n");
        std::string log = readFile(dir.file("tarn.log"));
        EXPECT_EQ(log.substr(0, heldBefore.size()), heldBefore);
        EXPECT_LE((long)log.size(), limits.fileSizeLimit);
        EXPECT_EQ(log.back(), '\n') << "the failed write taken back";
        std::string whole = log;
        long games = (long)logValues(whole, "FINAL_SCORE").size();
        if (c.input.empty()) {
            long lines = (long)std::count(r.out.begin(), r.out.end(), '\n');
            long started = log.find("STRATB") == std::string::npos ? 0 : games + 1;
            EXPECT_EQ(lines, 24 * started) << games << " games logged";
        } else {
            EXPECT_EQ(r.out.find(question), std::string::npos) << "no game after the failed one";
            EXPECT_NE(r.out.find("Hit Return to play your"), std::string::npos);
            const std::string leftUsable = "\x1b[0m\x1b[24;1H\x1b[K";  // the bottom row cleared
            ASSERT_GE(r.out.size(), leftUsable.size());
            EXPECT_EQ(r.out.substr(r.out.size() - leftUsable.size()), leftUsable);
        }
    }
}

// The same on a file system that fills up: a 64 KB tmpfs mounted in a mount namespace of its
// own (where the test may mount one), the log copied out before the namespace goes.
TEST(FullDisk, EndsTheMatchOnAFullFileSystem) {
    TempDir dir;
    writeFile(dir.file("held.log"), heldBefore);
    std::string script =
        "mkdir disk && mount -t tmpfs -o size=64k tarn-test disk && cd disk || exit 99; "
        "cp ../held.log tarn.log; \"$0\" -v -c3 -n300000 t000 random; status=$?; "
        "cp tarn.log ../after.log; exit $status";
    RunResult r =
        runProgram("/usr/bin/unshare", {"-m", "sh", "-c", script, TARN_BINARY}, "", dir.path());
    if (r.err.compare(0, bannerLine.size(), bannerLine) != 0)  // tarn did not run
        GTEST_SKIP() << "no tmpfs can be mounted here: " << r.err;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, bannerLine + logFileIs + "Error writing log file tarn.log\n");
    std::string log = readFile(dir.file("after.log"));
    EXPECT_EQ(log.substr(0, heldBefore.size()), heldBefore);
    EXPECT_GT(log.size(), 60000u);
    EXPECT_EQ(log.back(), '\n') << "the failed write taken back";
    std::string whole = log;
    size_t games = logValues(whole, "FINAL_SCORE").size();
    EXPECT_EQ((size_t)std::count(r.out.begin(), r.out.end(), '\n'), 4 * (games + 1))
        << "two lines for each of the first two turns, for the games logged and the one not";
}

// ---------------------------------------------------------------- every cut point

namespace {

// Under the sanitizers every process starts far more slowly: the loops of runs below take
// fewer steps there (every cut point is tried in the other builds).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool slowProcesses = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool slowProcesses = true;
#else
constexpr bool slowProcesses = false;
#endif
#else
constexpr bool slowProcesses = false;
#endif
const size_t cutStride = slowProcesses ? 13 : 1;

// The run that is cut short: one game of five cards, drawing 15 numbers, after SEED 12345.
const std::vector<std::string> cutRun = {"-n1", "-c5", "random", "random"};
const std::string heldSeed = "SEED 12345\n";

// The groups of lines a run appended to held: "S" the start lines, "G" a whole game, "E" the
// end lines, each group whole; "?" and the line when anything else stands there.
std::string groupsOf(const std::string& appended, std::string& seed) {
    const std::regex time("(START|END)_TIME \\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}");
    const std::regex clock("(START|END)_CLOCK \\d+ +\\d+\\.\\d{3}");
    const std::regex move("MOVES [ \\d]\\d [ \\d]\\d"),
        score("FINAL_SCORE [ \\d]{2}\\d [ \\d]{2}\\d");
    const std::regex strata("STRATA random"), stratb("STRATB random"), seedLine("SEED -?\\d+");
    std::vector<std::string> lines;
    std::istringstream in(appended);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string groups;
    for (size_t at = 0; at < lines.size();) {
        auto is = [&](size_t k, const std::regex& pattern) {
            return at + k < lines.size() && std::regex_match(lines[at + k], pattern);
        };
        if (groups.empty() && is(0, time) && is(1, clock) && is(2, strata) && is(3, stratb)) {
            groups += "S", at += 4;
        } else if (groups == "S" && is(0, move) && is(1, move) && is(2, move) && is(3, move) &&
                   is(4, move) && is(5, score)) {
            groups += "G", at += 6;
        } else if (!groups.empty() && groups.back() != 'E' && is(0, time) && is(1, clock) &&
                   is(2, seedLine)) {
            seed = lines[at + 2].substr(5);
            groups += "E", at += 3;
        } else {
            return "?" + lines[at];
        }
    }
    return groups;
}

// The last SEED as a plain reading of the log finds it: the value of the last line that is
// "SEED" and a number.
std::string lastWholeSeed(const std::string& log) {
    const std::regex seedLine("SEED -?\\d+");
    std::string seed;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, seedLine)) seed = line.substr(5);
    return seed;
}

// Checks the log in dir after a cut-short run of cutRun on held: the lines held are kept,
// then whole groups end on a whole line; status and message say whether all of them fitted;
// end lines carry the seed reached after the game; and the next run seeds from the last
// whole SEED line. Returns the groups.
std::string expectWholeEnding(const std::string& dir, const std::string& held, int status,
                              const std::string& err) {
    std::string log = readFile(dir + "/tarn.log");
    EXPECT_EQ(log.compare(0, held.size(), held), 0) << "the lines the log held are kept";
    EXPECT_EQ(log.back(), '\n');
    std::string seed;
    std::string groups = groupsOf(log.substr(std::min(held.size(), log.size())), seed);
    EXPECT_NE(groups[0], '?') << groups;
    bool complete = groups == "SGE";
    EXPECT_EQ(status, complete ? 0 : 1) << groups;
    EXPECT_EQ(err, bannerLine + logFileIs + (complete ? "" : "Error writing log file tarn.log\n"));
    if (groups.find('E') != std::string::npos) {
        EXPECT_EQ(seed, std::to_string(stateAfter(12345, 15))) << "the seed reached";
    }
    std::string plain = lastWholeSeed(log);
    RunResult next = runTarn({"-n1", "-c1", "random", "random"}, "", dir);
    EXPECT_EQ(next.status, 0) << next.err;
    Block block = appendedBlock(readFile(dir + "/tarn.log"), log);
    EXPECT_TRUE(block.whole) << block.fault;
    EXPECT_EQ(block.seed, std::to_string(stateAfter((std::uint32_t)std::stol(plain), 3)))
        << "the next run seeds from SEED " << plain;
    return groups;
}

// The length of the log held and the block of cutRun, with room for clock values of more
// digits than these runs had.
size_t fullLength(const std::string& held) {
    TempDir probe;
    writeFile(probe.file("tarn.log"), held);
    EXPECT_EQ(runTarn(cutRun, "", probe.path()).status, 0);
    return readFile(probe.file("tarn.log")).size() + 4;
}

const std::set<std::string> everyEnding = {"", "S", "SG", "SE", "SGE"};

}  // namespace

// A file-size limit at every byte of the block (as "prlimit --fsize" sets it), with its
// signal ignored and as a shell leaves it: a write that does not fit is taken back whole, the
// end lines are tried once, and the next run continues from the last whole SEED line. Every
// ending appears: nothing (the start lines did not fit), the start lines alone, with the game,
// with the end lines but without the game, and the whole block.
TEST(FullDisk, EndsTheLogOnAWholeLineAtEveryCutPoint) {
    size_t full = fullLength(heldSeed);
    for (bool ignored : {true, false}) {
        std::set<std::string> endings;
        for (size_t limit = heldSeed.size(); limit <= full; limit += cutStride) {
            SCOPED_TRACE("file-size limit " + std::to_string(limit) +
                         (ignored ? ", its signal ignored" : ""));
            TempDir dir;
            writeFile(dir.file("tarn.log"), heldSeed);
            RunLimits limits;
            limits.fileSizeLimit = (long)limit;
            limits.fileSizeSignalIgnored = ignored;
            RunResult r = runTarn(cutRun, "", dir.path(), limits);
            endings.insert(expectWholeEnding(dir.path(), heldSeed, r.status, r.err));
        }
        if (cutStride == 1) {
            EXPECT_EQ(endings, everyEnding);
        }
    }
}

namespace {

// Makes the file append-only (chattr +a) or lifts that; false where that cannot be done (not
// the superuser, or a file system without the attribute).
bool setAppendOnly(const std::string& path, bool on) {
    int fd = open(path.c_str(), O_RDONLY);
    int flags = 0;
    bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) close(fd);
    return done;
}

}  // namespace

// On an append-only log a write cut short cannot be taken back: wherever the cut falls, a log
// left ending in a partial line has that line named after the usual message, so that the user
// can mend it; a cut at a line's end adds nothing to the message.
TEST(FullDisk, NamesThePartialLineThatAnAppendOnlyLogKeeps) {
    {
        TempDir probe;
        writeFile(probe.file("tarn.log"), heldSeed);
        if (!setAppendOnly(probe.file("tarn.log"), true))
            GTEST_SKIP() << "no append-only file can be made here";
        setAppendOnly(probe.file("tarn.log"), false);
    }
    size_t full = fullLength(heldSeed);
    std::set<std::string> cutKeys;
    for (size_t limit = heldSeed.size(); limit <= full; limit += cutStride) {
        SCOPED_TRACE("file-size limit " + std::to_string(limit));
        TempDir dir;
        writeFile(dir.file("tarn.log"), heldSeed);
        ASSERT_TRUE(setAppendOnly(dir.file("tarn.log"), true));
        RunLimits limits;
        limits.fileSizeLimit = (long)limit;
        RunResult r = runTarn(cutRun, "", dir.path(), limits);
        std::string log = readFile(dir.file("tarn.log"));
        setAppendOnly(dir.file("tarn.log"), false);
        EXPECT_EQ(log.compare(0, heldSeed.size(), heldSeed), 0);
        std::string partial = log.back() == '\n' ? "" : log.substr(log.rfind('\n') + 1);
        std::string err = bannerLine + logFileIs;
        if (r.status != 0) err += "Error writing log file tarn.log\n";
        if (!partial.empty()) {
            err += "Log file tarn.log now ends in a partial line: " + partial + "\n";
            if (partial.find(' ') != std::string::npos)
                cutKeys.insert(partial.substr(0, partial.find(' ')));
        }
        // Whole when its last write, the end lines', went in whole.
        std::string last = log.substr(log.rfind('\n', log.size() - 2) + 1);
        bool whole = partial.empty() && log.find("\nEND_CLOCK ") != std::string::npos &&
                     last.compare(0, 5, "SEED ") == 0;
        EXPECT_EQ(r.status, whole ? 0 : 1) << r.err;
        EXPECT_EQ(r.err, err);
    }
    if (cutStride == 1) {  // cuts within the values of lines of every kind, the last SEED's too
        EXPECT_EQ(cutKeys,
                  (std::set<std::string>{"START_TIME", "START_CLOCK", "STRATA", "STRATB", "MOVES",
                                         "FINAL_SCORE", "END_TIME", "END_CLOCK", "SEED"}));
    }
}

// The same where the file system fills up: a tmpfs of one page (where the test may mount
// one), the log padded by a line of its owner so that the page ends at every byte of the
// block.
TEST(FullDisk, EndsTheLogOnAWholeLineWhereverTheFileSystemFillsUp) {
    const size_t page = 4096;
    size_t full = fullLength(heldSeed) - heldSeed.size();
    TempDir dir;
    auto held = [&](size_t room) {
        return heldSeed + "#" + std::string(page - room - heldSeed.size() - 2, ' ') + "\n";
    };
    for (size_t room = 0; room <= full; room += cutStride)
        writeFile(dir.file("held." + std::to_string(room)), held(room));
    std::string script =
        "mkdir disk && mount -t tmpfs -o size=4k tarn-test disk && cd disk || exit 99; "
        "for f in ../held.*; do room=${f##*.}; cp \"$f\" tarn.log; "
        "\"$0\" -n1 -c5 random random 2>../err.$room; echo $? >../status.$room; "
        "cp tarn.log ../after.$room; rm tarn.log; done";
    RunResult r =
        runProgram("/usr/bin/unshare", {"-m", "sh", "-c", script, TARN_BINARY}, "", dir.path());
    if (r.status != 0) GTEST_SKIP() << "no tmpfs can be mounted here: " << r.err;
    std::set<std::string> endings;
    for (size_t room = 0; room <= full; room += cutStride) {
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        std::string name = std::to_string(room);
        TempDir next;
        writeFile(next.file("tarn.log"), readFile(dir.file("after." + name)));
        endings.insert(expectWholeEnding(next.path(), held(room),
                                         std::stoi(readFile(dir.file("status." + name))),
                                         readFile(dir.file("err." + name))));
    }
    if (cutStride == 1) {
        EXPECT_EQ(endings, everyEnding);
    }
}

// ---------------------------------------------------------------- runs taking turns

namespace {

// True when the process is blocked on a file lock: the kernel's table of locks lists its
// request, marked "->", behind the lock that holds it up.
bool waitsForALock(pid_t pid) {
    std::istringstream table(readFile("/proc/locks"));
    for (std::string line; std::getline(table, line);) {
        std::istringstream words(line);
        std::string number, arrow, kind, mode, access;
        long holder = 0;
        words >> number >> arrow >> kind >> mode >> access >> holder;
        if (arrow == "->" && holder == (long)pid) return true;
    }
    return false;
}

}  // namespace

// A run that starts while another writes waits for the lock, and reads the seed once the
// other's line is whole: here the test holds the lock with half a SEED line written.
TEST(LogTurns, ReadTheSeedOnlyOnceTheWriteUnderWayIsWhole) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 1\nSEED 99");
    int fd = open(dir.file("tarn.log").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    pid_t pid = startTarn({"-n1", "-c1", "random", "random"}, dir.path());
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitUntil([pid] { return waitsForALock(pid); })) << "the run waits";
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the run waits";
    EXPECT_EQ(readFile(dir.file("tarn.log")), "SEED 1\nSEED 99");
    ASSERT_EQ(write(fd, "999\n", 4), 4);
    ASSERT_EQ(flock(fd, LOCK_UN), 0);
    close(fd);
    ASSERT_EQ(waitForEnd(pid), 0);
    Block block = appendedBlock(readFile(dir.file("tarn.log")), "SEED 1\nSEED 99999\n");
    ASSERT_TRUE(block.whole) << block.fault;
    EXPECT_EQ(block.seed, std::to_string(stateAfter(99999, 3)));
}

// A fast match keeps the lock from one game to the next only for a moment at a time: a run
// started beside it on the same log reads the seed, plays and ends while the match goes on.
TEST(LogTurns, AFastMatchLetsARunStartedBesideItHaveItsTurn) {
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 7\n");
    pid_t match = startTarn({"-n100000000", "random", "random"}, dir.path());
    ASSERT_GT(match, 0);
    ASSERT_TRUE(waitForText(dir.file("tarn.log"), "FINAL_SCORE")) << "its games under way";
    RunLimits limits;
    limits.alarmSeconds = (unsigned)patience.count();
    RunResult beside = runTarn({"-n1", "-c1", "random", "random"}, "", dir.path(), limits);
    int status = 0;
    EXPECT_EQ(waitpid(match, &status, WNOHANG), 0) << "the match still plays";
    kill(match, SIGTERM);
    waitForEnd(match);
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(logValues(readFile(dir.file("tarn.log")), "END_TIME").size(), 2u);
}

// Loops of runs on one log: every line whole and keyed (no empty line between blocks), the
// start lines, games and end lines of the runs each whole, and every run seeded from a whole
// SEED line of the log (one of -c1 between the random players draws 3 numbers).
TEST(LogTurns, KeepEveryRunSeededFromAWholeSeedLineWhenLoopsOfRunsShareALog) {
    const int loops = 4, runs = slowProcesses ? 15 : 50;
    TempDir dir;
    writeFile(dir.file("tarn.log"), "SEED 3\n");
    std::vector<std::thread> threads;
    std::vector<int> failures(loops, 0);
    for (int loop = 0; loop < loops; loop++)
        threads.emplace_back([&, loop] {
            for (int run = 0; run < runs; run++)
                failures[loop] +=
                    runTarn({"-n1", "-c1", "random", "random"}, "", dir.path()).status != 0;
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures, std::vector<int>(loops, 0));
    std::regex keyed(
        "START_TIME \\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}|"
        "(START|END)_CLOCK \\d+ +\\d+\\.\\d{3}|STRAT[AB] random|MOVES  1  1|"
        "FINAL_SCORE   [01]   [01]|END_TIME .{24}|SEED \\d+");
    std::istringstream text(readFile(dir.file("tarn.log")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        EXPECT_TRUE(std::regex_match(line, keyed)) << "line " << lines.size() + 1 << ": " << line;
        lines.push_back(line);
    }
    std::set<std::uint32_t> reachable;
    std::map<std::string, int> counts;
    std::vector<std::uint32_t> ends;
    for (const std::string& line : lines) {
        counts[keyOf(line)]++;
        if (keyOf(line) == "SEED") {
            std::uint32_t seed = (std::uint32_t)std::stoul(line.substr(5));
            reachable.insert(stateAfter(seed, 3));
            ends.push_back(seed);
        }
    }
    for (const char* key : {"START_TIME", "STRATB", "MOVES", "FINAL_SCORE", "END_CLOCK"})
        EXPECT_EQ(counts[key], loops * runs) << key;
    ASSERT_EQ(ends.size(), (size_t)(loops * runs + 1));
    for (size_t i = 1; i < ends.size(); i++)
        EXPECT_EQ(reachable.count(ends[i]), 1u) << "SEED " << ends[i] << " follows from none";
}

// tarnstat refuses a log that is no regular file at once, a FIFO without a writer included.
TEST(HostileInput, TarnstatRefusesAFifoOrADeviceAtOnce) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    for (const char* name : {"fifo", "/dev/zero", "/dev/null"}) {
        RunLimits limits;
        limits.alarmSeconds = (unsigned)patience.count();
        RunResult r = runProgram(TARNSTAT_BINARY, {name}, "", dir.path(), limits);
        EXPECT_EQ(r.status, 2) << name;
        EXPECT_EQ(r.err, std::string("tarnstat: cannot read ") + name + ": not a regular file\n");
    }
}

}  // namespace tarn
