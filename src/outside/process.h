// An outside player's process: started from an argument vector (never through a shell) in a
// process group of its own, with no descriptor of this process but its three standard
// streams, killed when the process that started it ends; its standard input a socket written
// here, its standard output a pipe read here, its standard error a pipe drained into a file
// that keeps at most MaxErrorBytes of it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "outside/definition.h"

namespace tarn {

// How much of a player's standard error its file keeps.
constexpr long long MaxErrorBytes = 1 << 20;
// How long a player that was asked to quit may take to end before it is killed.
constexpr double QuitGrace = 1.0;

struct PlayerProcess {
    pid_t pid = -1;    // also its process group; -1 when none runs
    pid_t owner = -1;  // the process that started it
    int input = -1;    // this side of the player's standard input
    int output = -1;   // this side of its standard output
    int errors = -1;   // this side of its standard error
    int errorFile = -1;
    int exit = -1;            // readable once the player has ended, where that can be watched
    long long errorKept = 0;  // bytes in the file
    bool ended = false;       // its standard output has closed
};

// Where a player's standard error goes, and whether the file is emptied first.
struct ErrorFile {
    std::string path;  // empty: dropped
    bool empty = true;
};

// Starts the definition's program. 0, or the errno value of what failed: the pipes, the
// fork, or in the child the working directory or the exec (which the child reports before
// it ends).
int startProcess(const EngineDefinition& definition, const ErrorFile& errorFile,
                 PlayerProcess& process);

// Whether process was started by this process (a forked child inherits the parent's, which
// is not its own to talk to).
bool ownsProcess(const PlayerProcess& process);

// Writes the bytes to the player's standard input by the deadline (on the monotonic clock).
// 0, EPIPE when the player no longer reads it, ETIMEDOUT, or EINTR when a stop signal came.
int sendToProcess(PlayerProcess& process, const char* data, size_t size, double deadline);

// Waits until the player has written something, the deadline passes or its output ends, and
// appends what it wrote to into; its standard error is drained on the way. 0 (process.ended
// set once the output has ended), ETIMEDOUT, EINTR when a stop signal came, or the errno
// value of a failed wait or read.
int receiveFromProcess(PlayerProcess& process, std::string& into, double deadline);

// Ends the player: with polite, "quit" is written, its input closed, and it has QuitGrace to
// end (or, where its end cannot be watched, to close its output); then its whole process
// group is killed and it is waited for, and its descriptors are closed. Returns the CPU time it
// used (user and system, its waited-for children included), in seconds. A process that is not this
// process's own is only forgotten (its descriptors closed).
double stopProcess(PlayerProcess& process, bool polite);

// The CPU time (user and system) the running player has used so far, in seconds; 0 when it
// cannot be read.
double processCpuSeconds(const PlayerProcess& process);

// Pins this process (and the players it starts from now on, which inherit it) to one
// processor of those it may run on, the index-th (wrapping round). A question and its answer
// then hand over on one processor, never waking the other side on another: a round trip
// takes a few microseconds, not tens. False when the processors cannot be read or set.
bool pinToProcessor(int index);

}  // namespace tarn
