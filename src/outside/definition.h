// The definition of an outside player, as the companions' --engine and --engines take it: its
// name, its program as an argument vector, a working directory, the options sent while it
// starts, and its time control; read from KEY=VALUE words and written back in one canonical
// text, which a league's plan keeps.
#pragma once

#include <string>
#include <vector>

namespace tarn {

// The range of every time setting, in seconds.
constexpr double LeastTimeSetting = 0.001;
constexpr double MostTimeSetting = 86400;
// How long an answer may take without a time control, when the definition does not say.
constexpr double DefaultHangLimit = 10;
// The longest player name.
constexpr int MaxPlayerName = 32;

// tc=BASE+INC (a game clock), st=SECONDS (each move) and hang=SECONDS.
struct TimeControl {
    bool clock = false;  // a game clock is kept
    double base = 0, increment = 0;
    double perMove = 0;  // 0: no limit of its own for each move
    double hang = DefaultHangLimit;
    // Whether a move's lateness is a timeout (under tc or st) rather than a hang.
    bool controlled() const { return clock || perMove > 0; }
};

struct EngineOption {
    std::string name, value;
};

struct EngineDefinition {
    std::string name;
    std::string program;
    std::vector<std::string> args;
    std::string dir;  // empty: the host's own
    std::vector<EngineOption> options;
    TimeControl time;
};

enum class DefinitionStatus {
    Ok,
    BadQuoting,  // a quote left open
    NotSetting,  // a word that is not KEY=VALUE
    UnknownKey,  // a key this program does not know
    Repeated,    // a key that may be given once, given again
    BadName,     // a name of other characters, too long, or not beginning with a letter
    BadText,     // a control character in a value, or a blank in an option's name
    BadTime,     // a time that is no number of seconds in range
    NoName,      // no name=
    NoProgram,   // no cmd=
};

// Reads a definition; on failure word is the word at fault (empty for NoName and NoProgram).
DefinitionStatus parseDefinition(const std::string& text, EngineDefinition& definition,
                                 std::string& word);

// What is wrong, for a message that goes on with the word: "unknown setting", ...
const char* definitionProblem(DefinitionStatus status);

// The canonical text: name, cmd, each arg, dir, each option, tc, st and hang (the last three
// only when given, hang only when not the default), quoted where a value needs it. It reads
// back to the same definition.
std::string formatDefinition(const EngineDefinition& definition);

// An engines file: one definition a line, blank lines and lines beginning with # skipped.
struct EnginesFile {
    std::vector<EngineDefinition> definitions;
    long badLine = 0;  // of a definition that does not read, with status and word
    DefinitionStatus status = DefinitionStatus::Ok;
    std::string word;
};

// Reads an engines file; 0, or the errno value of a file that cannot be read (EINVAL when a
// line does not read: badLine says which).
int readEnginesFile(const std::string& path, EnginesFile& file);

// The definition of that name among definitions (names match without regard to ASCII case),
// null when there is none.
const EngineDefinition* findDefinition(const std::vector<EngineDefinition>& definitions,
                                       const std::string& name);

}  // namespace tarn
