// tarnleague: plays every pair of the named computer players (or a gauntlet) over distinct
// start states of the random source, from both seats, on worker processes; keeps its work in
// an output directory that an interrupted run resumes; reports the standings and rankings,
// runs a sequential A/B test, and prints the commands that split a league across machines.
// Its parts, a folder each: ratings (what the games add up to), plan (the plan and its files
// on disk), running (the worker processes), report (its forms) and control (the command line
// and the steps of a run, each coming to a status, control/status.h).
//
// This module is the only one that turns a status into a message and an exit status:
// 0 done, 1 a failed run or a directory that cannot be used, 2 a usage error (a bad command
// line, an unknown, ambiguous, repeated or interactive player), 130 interrupted.
#pragma once

namespace tarn {

// The program: returns its exit status.
int tarnleagueMain(int argc, char** argv);

}  // namespace tarn
