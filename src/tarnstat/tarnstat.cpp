/*
 * Turns a command line into a report and an exit status. readArguments fills the options and the
 * log names or ends the program early; after that one StatTotals travels through every step,
 * gathering figures and the status to return. Without --verify each log is opened, reported and
 * closed in a single pass. With it, worker processes replay the runs while this process surveys
 * the logs, and the rows are printed in a second pass once the verdicts are in. startReport comes
 * before the first log and finishReport after the last.
 */
#include "tarnstat/tarnstat.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/processes.h"
#include "base/text.h"
#include "logfile/logfile.h"
#include "tarnstat/verify.h"

namespace tarn {

static const char* const usage =
    "usage: tarnstat [-v] [--verify] [-j N] [--csv | --json] [LOG ...]\n";

static const char* const optionsHelp =
    "Statistics of tarn's logs (default tarn.log; gzip logs are read as they are):\n"
    "  -v               list each game's final score under its run\n"
    "  --verify         replay every run and say whether it replays exactly\n"
    "  -j N, --jobs N   replay on N worker processes (default: one per processor)\n"
    "  --engine DEF     an outside player the replays play (see tarn-player(7))\n"
    "  --engines FILE   the outside players of a file, one definition a line\n"
    "  --csv            the run and pair tables as comma-separated values\n"
    "  --json           the run and pair tables as one JSON object\n"
    "  -h, --help       print this help and exit\n"
    "  --version        print the version and exit\n"
    "  --               end of options: every later word is a log\n"
    "Exit status: 0; 1 when a run differs from its replay or is cut off; 2 when a log cannot\n"
    "be read, on a usage error, or when memory runs out.\n";

// The most workers -j takes: a few per processor.
static int jobLimit() {
    // With 8 processors the limit is 32.
    return 4 * processorCount();
}

// A usage error: the message, the usage line, UsageStatus.
static int usageError(const std::string& message) {
    std::fprintf(stderr, "tarnstat: %s\n%s", message.c_str(), usage);
    return UsageStatus;
}

// Reads -j's value: a whole number from 1 to jobLimit().
static bool readJobs(const char* text, int& jobs) {
    int n = 0;
    // jobs is written only when the whole text passes, so a refused value leaves the default in
    // place.
    if (!readDecimal(text, n) || n < 1 || n > jobLimit()) return false;
    // Digits alone are accepted, so a sign or a blank is refused whatever readDecimal makes of it.
    for (const char* p = text; *p != '\0'; p++)
        if (*p < '0' || *p > '9') return false;
    jobs = n;
    return true;
}

// The status after the help or the version: 0, or 1 with a message when standard output
// failed to take it.
static int written(const char* what) {
    // The flush brings out a failure of text still in the buffer; ferror also catches a write that
    // failed earlier, which a later flush may not report.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "tarnstat: cannot write %s\n", what);
    return 1;
}

// Reads the command line; returns -1 to go on, else the exit status (after help or an error).
static int readArguments(int argc, char** argv, StatOptions& options,
                         std::vector<std::string>& logs) {
    // The codes start at 256 to stay clear of the characters that short options return. --jobs and
    // --help return 'j' and 'h' instead, and so share the cases of -j and -h.
    enum { Verify = 256, Csv, Json, Version, Engine, Engines };
    static const option longOptions[] = {{"verify", no_argument, nullptr, Verify},
                                         {"engine", required_argument, nullptr, Engine},
                                         {"engines", required_argument, nullptr, Engines},
                                         {"csv", no_argument, nullptr, Csv},
                                         {"json", no_argument, nullptr, Json},
                                         {"jobs", required_argument, nullptr, 'j'},
                                         {"help", no_argument, nullptr, 'h'},
                                         {"version", no_argument, nullptr, Version},
                                         {nullptr, 0, nullptr, 0}};
    // Set before the loop so that -j overrides it.
    options.jobs = processorCount();
    // Silences getopt_long's own messages; the default case below words them through usageError.
    opterr = 0;
    optind = 1;
    for (int c; (c = getopt_long(argc, argv, "vj:h", longOptions, nullptr)) != -1;) {
        switch (c) {
            case 'v':
                options.verbose = true;
                break;
            case Verify:
                options.verify = true;
                break;
            case Csv:
                // --csv and --json set the same field, so the later one on the command line wins.
                options.form = ReportForm::Csv;
                break;
            case Json:
                options.form = ReportForm::Json;
                break;
            case 'j':
                if (!readJobs(optarg, options.jobs))
                    return usageError(format("-j takes a number of workers from 1 to %d, not %s",
                                             jobLimit(), optarg));
                break;
            case Engine:
            case Engines: {
                // Definitions enter the roster in command line order, and an empty message means
                // success. The first bad one ends the program before any log is opened.
                std::string message = c == Engine ? defineEngine(options.roster, optarg)
                                                  : defineEngines(options.roster, optarg);
                if (!message.empty()) return usageError(message);
                break;
            }
            // Help and version act as soon as they are met: an error in an earlier option is
            // reported instead of them, and later words are not looked at.
            case 'h':
                std::fputs(usage, stdout);
                std::fputs(optionsHelp, stdout);
                return written("the help");
            case Version:
                std::printf("tarnstat (%s)\n", versionBanner());
                return written("the version");
            default:
                // getopt_long returns '?' both for an unknown option and for a missing value.
                // Since 'j' is a known letter, finding it in optopt means that its number is
                // missing.
                if (optopt == 'j') return usageError("-j needs a number of workers");
                if (optopt > 0 && optopt < 256)
                    return usageError(format("unknown option -%c", optopt));
                return usageError("unknown option " + std::string(argv[optind - 1]));
        }
    }
    for (int i = optind; i < argc; i++) logs.push_back(argv[i]);
    // Besides being the default, this keeps the list from being empty: tasksOf in verify.cpp
    // divides by the number of logs.
    if (logs.empty()) logs.push_back("tarn.log");
    return -1;
}

// Opens a log; null, with its message on standard error, when it cannot be read.
static std::FILE* openLog(const std::string& name) {
    std::string why;
    std::FILE* file = openLogForReading(name, why);
    if (file != nullptr) return file;
    // Report lines still in the buffer go out first, so that the message appears after them when
    // both streams share a terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "tarnstat: %s\n", why.c_str());
    return nullptr;
}

// --verify: the workers replay while every log's first pass is done here; then the rows.
static void verifyAndReport(const std::vector<std::string>& logs, const StatOptions& options,
                            StatTotals& totals) {
    // Works in two passes over the logs, with the wait for the workers between them. The totals
    // borrow pointers to the players and the verdicts, which are locals here, so both pointers are
    // cleared before returning.
    VerifyWork work;
    RosterStrategies players(options.roster);
    // With no outside players defined the pointer stays null, and the replays use the registry's
    // players.
    if (!options.roster.definitions.empty()) work.players = &players;
    totals.played.players = work.players;
    std::vector<LogVerdicts> verdicts;
    // work.players must be set by now, because the workers start inside this call and use the
    // value it has then.
    bool started = startVerifying(logs, options.jobs, work);
    std::vector<SurveyedLog> surveyed(logs.size());
    for (size_t i = 0; i < logs.size(); i++) {
        std::FILE* file = openLog(logs[i]);
        if (file == nullptr) {
            // An unreadable log costs the exit status but does not stop the others.
            totals.status = 2;
            continue;
        }
        surveyReportLog(file, logs[i].c_str(), options, totals, surveyed[i], stderr);
        std::fclose(file);
    }
    // finishVerifying stands first so that it runs even when starting failed: it still has to reap
    // the workers that did start and size the verdicts, and the || would skip it the other way
    // round.
    if (!finishVerifying(work, verdicts) || !started) totals.status = 2;
    totals.verdicts = &verdicts;
    for (size_t i = 0; i < logs.size(); i++) {
        // Says which entry of the verdicts belongs to the log being printed; both follow the order
        // of the command line.
        totals.logIndex = i;
        if (!surveyed[i].read) continue;
        std::FILE* file = nullptr;
        // The log is opened a second time only when its rows need it. Otherwise file stays null,
        // which printReportLog is given as it is, and there is nothing to close.
        if (readsLogAgain(surveyed[i], options, totals) && (file = openLog(logs[i])) == nullptr) {
            totals.status = 2;
            continue;
        }
        printReportLog(file, surveyed[i], options, totals, stdout, stderr);
        if (file != nullptr) std::fclose(file);
    }
    totals.verdicts = nullptr;
    totals.played.players = nullptr;
}

int tarnstatMain(int argc, char** argv) {
    StatOptions options;
    std::vector<std::string> logs;
    int status = readArguments(argc, argv, options, logs);
    // Zero counts as finished too (help or version); only -1 goes on to the report.
    if (status >= 0) return status;
    StatTotals totals;
    startReport(options, stdout);
    if (options.verify) {
        verifyAndReport(logs, options, totals);
    } else {
        for (const std::string& name : logs) {
            std::FILE* file = openLog(name);
            if (file == nullptr) {
                totals.status = 2;
                continue;
            }
            reportLog(file, name.c_str(), options, totals, stdout, stderr);
            std::fclose(file);
        }
    }
    finishReport(totals, options, stdout);
    // A report that could not be written in full gives 2, whatever status the logs earned.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("tarnstat: cannot write the report\n", stderr);
        return 2;
    }
    return totals.status;
}

}  // namespace tarn
