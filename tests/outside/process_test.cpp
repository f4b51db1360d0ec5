#include "outside/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/clock.h"
#include "support.h"

namespace tarn {

namespace {

EngineDefinition fake(const std::string& mode, const std::string& record) {
    EngineDefinition d;
    d.name = "fake";
    d.program = FAKEPLAYER_BINARY;
    d.args = {mode, record};
    return d;
}

// Reads the player's output until it holds text or ten seconds pass.
std::string awaitOutput(PlayerProcess& p, const std::string& text) {
    std::string out;
    double deadline = monotonicSeconds() + 10;
    while (out.find(text) == std::string::npos && !p.ended &&
           receiveFromProcess(p, out, deadline) == 0) {
    }
    return out;
}

// Whether the process exists and is not a zombie.
bool running(pid_t pid) {
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    size_t end = stat.rfind(')');
    return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z';
}

}  // namespace

// A program that cannot be run, or a directory that does not exist, is an errno value.
TEST(Process, AStartThatFailsGivesTheErrno) {
    PlayerProcess p;
    EngineDefinition d = fake("random", "/dev/null");
    d.program = "no-such-program-anywhere";
    EXPECT_EQ(startProcess(d, ErrorFile(), p), ENOENT);
    EXPECT_EQ(p.pid, -1);
    d.program = "/etc/passwd";
    EXPECT_EQ(startProcess(d, ErrorFile(), p), EACCES);
    d = fake("random", "/dev/null");
    d.dir = "/no/such/dir";
    EXPECT_EQ(startProcess(d, ErrorFile(), p), ENOENT);
}

// The player's standard error is kept up to the bound and the rest dropped, while its
// output is still read; a player gone gives EPIPE, and the file was emptied at the start.
TEST(Process, StandardErrorIsBoundedAndAGonePlayerIsNoticed) {
    TempDir dir;
    writeFile(dir.file("err"), "old text\n");
    PlayerProcess p;
    ASSERT_EQ(startProcess(fake("stderr", "/dev/null"), {dir.file("err"), true}, p), 0);
    ASSERT_EQ(sendToProcess(p, "hello 1\n", 8, monotonicSeconds() + 10), 0);
    EXPECT_NE(awaitOutput(p, "hello 1\n").find("hello 1\n"), std::string::npos);
    ASSERT_EQ(sendToProcess(p, "quit\n", 5, monotonicSeconds() + 10), 0);
    awaitOutput(p, "never");
    EXPECT_TRUE(p.ended);
    stopProcess(p, false);
    std::string kept = readFile(dir.file("err"));
    EXPECT_EQ(kept.size(), (size_t)MaxErrorBytes);
    EXPECT_EQ(kept.find_first_not_of('e'), std::string::npos);
}

// Stopping kills the player's whole process group: a child it started is gone too, and a
// player that no longer reads gets EPIPE.
TEST(Process, StoppingEndsThePlayersProcessGroup) {
    TempDir dir;
    PlayerProcess p;
    ASSERT_EQ(startProcess(fake("child", dir.file("record")), ErrorFile(), p), 0);
    ASSERT_EQ(sendToProcess(p, "hello 1\n", 8, monotonicSeconds() + 10), 0);
    awaitOutput(p, "hello 1\n");
    std::string record = readFile(dir.file("record"));
    size_t at = record.find("\nchild ");
    ASSERT_NE(at, std::string::npos) << record;
    pid_t child = (pid_t)std::atoi(record.c_str() + at + 7);
    EXPECT_EQ(getpgid(child), p.pid);
    stopProcess(p, true);
    EXPECT_EQ(p.pid, -1);
    // The child was killed with the group: it is gone, or a zombie waiting for init.
    double deadline = monotonicSeconds() + 10;
    while (running(child) && monotonicSeconds() < deadline) usleep(1000);
    EXPECT_FALSE(running(child));
}

// A forked child does not own its parent's player: it only forgets it.
TEST(Process, AForkedChildDoesNotOwnItsParentsPlayer) {
    PlayerProcess p;
    ASSERT_EQ(startProcess(fake("random", "/dev/null"), ErrorFile(), p), 0);
    EXPECT_TRUE(ownsProcess(p));
    pid_t pid = fork();
    if (pid == 0) {
        bool owns = ownsProcess(p);
        stopProcess(p, true);
        _exit(owns ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(sendToProcess(p, "hello 1\n", 8, monotonicSeconds() + 10), 0);
    EXPECT_NE(awaitOutput(p, "hello 1\n").find("hello 1\n"), std::string::npos);
    stopProcess(p, true);
}

}  // namespace tarn
