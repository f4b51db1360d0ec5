// tarnleague's command line: one table of options read with getopt_long (so "--games=100"
// and "--games 100", "-c9" and "-c 9" are alike), the checks that the options go together,
// and the usage and help texts. A bad command line is a usage error: the reader returns its
// message and the control exits with UsageStatus.
#pragma once

#include <string>
#include <vector>

#include "base/base.h"
#include "base/table.h"
#include "outside/roster.h"
#include "tarnleague/plan/plan.h"

namespace tarn {

enum class Action { Run, Resume, Report, Check, Plan, Help, Version };

// The command line, read.
struct CommandLine {
    Action action = Action::Run;
    LeaguePlan plan;  // players not yet resolved: the names as typed
    bool seedGiven = false;
    std::string out = "league";
    std::vector<std::string> dirs;  // of --resume, --report and --check
    int jobs = 0;                   // 0: one per processor
    long long planShards = 0;
    ReportForm form = ReportForm::Text;
    LogForm logs = LogForm::Plain;
    int progressEvery = 60;        // seconds between standings lines off a terminal; 0 for none
    std::string pgn;               // the file of game records, empty for none
    std::string anchor;            // the joint fit's anchor as typed, empty for the default
    std::string svg;               // the file of the report's picture, empty for none
    long long distanceStates = 0;  // start states of the distance section; -1 all, 0 none
    Roster roster;                 // the outside players of --engine and --engines
};

// Reads the command line into c. Returns "" or the message of a usage error (the usage
// lines are then to follow it). processors bounds -j.
std::string readCommandLine(int argc, char** argv, int processors, CommandLine& c);

// The usage lines, and the full help (the usage and every option, one line each).
const char* usageText();
std::string helpText();

}  // namespace tarn
