// What a step of tarnleague's control comes to: done, or the exit status and the message that
// say why not; the program's control (tarnleague.h) prints it and exits with its status.
#pragma once

#include <string>

namespace tarn {

// The exit status of --report when the report covers only some of the league's units: it is
// printed whole, marked partial, and a script can still tell it from a complete one.
constexpr int PartialStatus = 3;

// What a step of the control came to: done, or the exit status and the message that say why
// not. The message is printed line by line after the program's name; usage adds the usage
// lines, players the list of players.
struct Status {
    int exit = 0;
    std::string message;
    bool usage = false, players = false;
    bool ok() const { return exit == 0 && message.empty(); }
};

// Done.
Status done();

// A failure with its exit status and message.
Status failure(int exit, const std::string& message);

// A refused command line: the message, then the usage lines.
Status usageError(const std::string& message);

// "PATH: what the errno value says".
Status systemFailure(const std::string& path, int error);

}  // namespace tarn
