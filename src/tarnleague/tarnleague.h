// tarnleague: plays every pair of the named computer players (or a gauntlet) over distinct
// start states of the random source, from both seats, on worker processes; keeps its work in
// an output directory that an interrupted run resumes; reports the standings (standings.h),
// runs a sequential A/B test, and prints the commands that split a league across machines.
// Its parts: cmdline (the command line), league (plan and files), ledger (the directory),
// worker, runner, progress.
//
// This module is the only one of them that turns a status into a message and an exit status:
// 0 done, 1 a failed run or a directory that cannot be used, 2 a usage error (a bad command
// line, an unknown, ambiguous, repeated or interactive player), 130 interrupted.
#pragma once

namespace tarn {

// The program: returns its exit status.
int tarnleagueMain(int argc, char** argv);

}  // namespace tarn
