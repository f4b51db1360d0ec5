#include "tarnleague/control/cmdline.h"

#include <getopt.h>

#include <cstdlib>
#include <cstring>

#include "base/base.h"
#include "base/text.h"
#include "game/random.h"

namespace tarn {

// ---------------------------------------------------------------- values

namespace {

// Reads a whole word as a count from least to most into a number of any type.
template <class T>
bool readCount(const char* word, unsigned long long least, unsigned long long most, T& into) {
    unsigned long long n = 0;
    if (!readWholeCount(word, most, n) || n < least) return false;
    into = (T)n;
    return true;
}

// Reads the four words of --sprt, elo0=E0 elo1=E1 alpha=A beta=B in any order.
bool readSprt(const std::vector<std::string>& words, SprtBounds& b) {
    const char* keys[] = {"elo0=", "elo1=", "alpha=", "beta="};
    double* values[] = {&b.elo0, &b.elo1, &b.alpha, &b.beta};
    bool seen[4] = {};
    if (words.size() != 4) return false;
    for (const std::string& word : words) {
        int k = 0;
        while (k < 4 && word.compare(0, std::strlen(keys[k]), keys[k]) != 0) k++;
        if (k == 4 || seen[k] || !readWholeReal(word.substr(std::strlen(keys[k])), *values[k]))
            return false;
        seen[k] = true;
    }
    return b.elo0 < b.elo1 && b.alpha > 0 && b.alpha < 1 && b.beta > 0 && b.beta < 1;
}

// Reads "K/N" with 1 <= K <= N.
bool readShard(const std::string& word, int& shard, int& shards) {
    size_t slash = word.find('/');
    unsigned long long k = 0, n = 0;
    if (slash == std::string::npos || !readWholeCount(word.substr(0, slash), 1000000, k) ||
        !readWholeCount(word.substr(slash + 1), 1000000, n) || k < 1 || k > n)
        return false;
    shard = (int)k;
    shards = (int)n;
    return true;
}

// The command line as it is read: what it fills in, and what the checks after need.
struct Reading {
    Reading(CommandLine& c, int processors) : c(c), processors(processors) {}
    CommandLine& c;
    int processors;
    std::vector<std::string> sprtWords;  // --sprt's four words
    bool games = false, all = false, sprt = false, shard = false;
    int resumes = 0;
    bool actions = false;                // two of --resume, --report, --check and --plan were given
    std::vector<int> refusedWithResume;  // options given that --resume does not take
    std::vector<int> given;              // how often each option of the table was given
    std::string refusal;                 // why a value was refused, when it says more
};

// Sets what the program is to do; two of the actions that exclude each other are noted.
bool act(Reading& r, Action action) {
    if (r.c.action != Action::Run && r.c.action != action) r.actions = true;
    r.c.action = action;
    return true;
}

// Takes up an option's value (null for a flag) into the reading; false when it is refused.
using Take = bool (*)(const char* value, Reading& r);

// How an option sits beside --resume, which takes the league from its directory.
enum class WithResume { Refused, Allowed };

struct OptionSpec {
    const char* name;   // long name, without the dashes; null for a short option only
    char letter;        // short name, 0 for none
    const char* value;  // the value's name in the help, null for a flag
    WithResume resume;
    const char* help;
    Take take;
    const char* range;  // after "cannot take VALUE" in the message of a refused value
};

// Every option, in the order of the help, with what it does.
const OptionSpec options[] = {
    {nullptr, 'c', "N", WithResume::Refused, "play with N cards, 1 to 13 (default 13)",
     [](const char* v, Reading& r) { return readCount(v, 1, Suitsize, r.c.plan.cards); },
     " (cards are 1 to 13)"},
    {"games", 0, "N", WithResume::Refused,
     "play N start states per pair, both seats (default 1000)",
     [](const char* v, Reading& r) {
         r.games = true;
         return readCount(v, 1, (unsigned long long)RandomStates, r.c.plan.games);
     },
     ""},
    {"all", 0, nullptr, WithResume::Refused, "play every start state: exact figures",
     [](const char*, Reading& r) { return r.all = true; }, ""},
    {"seed", 0, "S", WithResume::Refused,
     "the seed of the order of the start states (default: the clock)",
     [](const char* v, Reading& r) {
         r.c.seedGiven = true;
         return readCount(v, 0, UINT64_MAX, r.c.plan.seed);
     },
     ""},
    {"gauntlet", 0, nullptr, WithResume::Refused,
     "the first player against each of the others only",
     [](const char*, Reading& r) { return r.c.plan.gauntlet = true; }, ""},
    {"sprt", 0, "elo0=E0 elo1=E1 alpha=A beta=B", WithResume::Refused,
     "a sequential test of two players",
     [](const char*, Reading& r) { return r.sprt = readSprt(r.sprtWords, r.c.plan.sprt); }, ""},
    {"jobs", 'j', "N", WithResume::Allowed, "N worker processes (default: one per processor)",
     [](const char* v, Reading& r) {
         return readCount(v, 1, 4ULL * (unsigned)r.processors, r.c.jobs);
     },
     ""},
    {"out", 0, "DIR", WithResume::Refused, "the league's directory (default league)",
     [](const char* v, Reading& r) { return !(r.c.out = v).empty(); }, ""},
    {"logs", 0, "plain|gzip|none", WithResume::Allowed,
     "how the units' games are kept (default plain)",
     [](const char* v, Reading& r) {
         const char* forms[] = {"plain", "gzip", "none"};
         for (int f = 0; f < 3; f++)
             if (std::strcmp(v, forms[f]) == 0) r.c.logs = (LogForm)f;
         return std::strcmp(v, forms[(int)r.c.logs]) == 0;
     },
     " (plain, gzip or none)"},
    {"progress-every", 0, "N", WithResume::Allowed,
     "off a terminal, a standings line every N seconds (default 60, 0 none)",
     [](const char* v, Reading& r) { return readCount(v, 0, 1000000, r.c.progressEvery); }, ""},
    {"pgn", 0, "FILE", WithResume::Allowed, "write every game's record to FILE as PGN",
     [](const char* v, Reading& r) { return !(r.c.pgn = v).empty(); }, ""},
    {"plan", 0, "N", WithResume::Refused, "print N commands, one per shard, instead of playing",
     [](const char* v, Reading& r) {
         return act(r, Action::Plan) && readCount(v, 1, 1000000, r.c.planShards);
     },
     ""},
    {"shard", 0, "K/N", WithResume::Refused, "play only shard K of N",
     [](const char* v, Reading& r) {
         r.shard = true;
         return readShard(v, r.c.plan.shard, r.c.plan.shards);
     },
     ""},
    {"resume", 0, "DIR", WithResume::Allowed, "play on in a league's directory",
     [](const char* v, Reading& r) {
         r.resumes++;
         r.c.dirs.push_back(v);
         return act(r, Action::Resume) && *v != '\0';
     },
     ""},
    {"report", 0, nullptr, WithResume::Refused,
     "print the report of the directories named, without playing",
     [](const char*, Reading& r) { return act(r, Action::Report); }, ""},
    {"check", 0, nullptr, WithResume::Refused,
     "check the directories' logs against their results and replay them",
     [](const char*, Reading& r) { return act(r, Action::Check); }, ""},
    {"csv", 0, nullptr, WithResume::Allowed, "the report as CSV",
     [](const char*, Reading& r) { return (r.c.form = ReportForm::Csv) == ReportForm::Csv; }, ""},
    {"json", 0, nullptr, WithResume::Allowed, "the report as JSON",
     [](const char*, Reading& r) { return (r.c.form = ReportForm::Json) == ReportForm::Json; }, ""},
    {"anchor", 0, "NAME", WithResume::Allowed,
     "the player at 0 in the joint fit (default random, else the first)",
     [](const char* v, Reading& r) { return !(r.c.anchor = v).empty(); }, ""},
    {"svg", 0, "FILE", WithResume::Allowed, "also draw the report's picture into FILE (SVG)",
     [](const char* v, Reading& r) { return !(r.c.svg = v).empty(); }, ""},
    {"distance", 0, "N", WithResume::Allowed,
     "each player's distance from optimal play over N start states' deals (all: every one)",
     [](const char* v, Reading& r) {
         if (std::strcmp(v, "all") != 0) return readCount(v, 1, 1ULL << 40, r.c.distanceStates);
         r.c.distanceStates = -1;
         return true;
     },
     ""},
    {"engine", 0, "DEFINITION", WithResume::Refused,
     "an outside player: name=NAME cmd=PROGRAM [arg=ARG ...] (see tarn-player(7))",
     [](const char* v, Reading& r) { return (r.refusal = defineEngine(r.c.roster, v)).empty(); },
     ""},
    {"engines", 0, "FILE", WithResume::Refused, "the outside players of FILE, one a line",
     [](const char* v, Reading& r) { return (r.refusal = defineEngines(r.c.roster, v)).empty(); },
     ""},
    {"help", 'h', nullptr, WithResume::Allowed, "print this help and exit",
     [](const char*, Reading& r) { return (r.c.action = Action::Help) == Action::Help; }, ""},
    {"version", 0, nullptr, WithResume::Allowed, "print the version and exit",
     [](const char*, Reading& r) { return (r.c.action = Action::Version) == Action::Version; }, ""},
};
constexpr int OptionCount = (int)(sizeof options / sizeof options[0]);

// The option named, its index in the table.
int optionNamed(const char* name) {
    for (int i = 0; i < OptionCount; i++)
        if (options[i].name != nullptr && std::strcmp(options[i].name, name) == 0) return i;
    return -1;
}

// getopt_long's code for option i: its letter, or 256 + i.
int codeOf(int i) {
    return options[i].letter != 0 ? options[i].letter : 256 + i;
}

int indexOfCode(int code) {
    for (int i = 0; i < OptionCount; i++)
        if (codeOf(i) == code) return i;
    return -1;
}

// The option as the user wrote it, for messages: "-c" or "--games".
std::string nameOf(int i) {
    if (options[i].letter != 0) return std::string("-") + options[i].letter;
    return std::string("--") + options[i].name;
}

// Takes up one option with its value (null for a flag); "" or the message.
std::string takeOption(int i, const char* value, Reading& r) {
    r.given.resize(OptionCount);
    r.given[(size_t)i]++;
    bool ok = options[i].take(value, r);
    bool exclusive = r.c.action != Action::Help && r.c.action != Action::Version;
    if (options[i].resume == WithResume::Refused) r.refusedWithResume.push_back(i);
    if (r.actions && exclusive) return "choose one of --resume, --report, --check and --plan";
    if (ok) return "";
    if (!r.refusal.empty()) return r.refusal;
    if (i == optionNamed("sprt"))
        return "--sprt needs elo0=E0 elo1=E1 alpha=A beta=B, with E0 < E1 and A and B between 0 "
               "and 1";
    std::string message = nameOf(i) + " cannot take " + value + options[i].range;
    if (i == optionNamed("games"))
        message += format(" (1 to %lld start states)", (long long)RandomStates);
    unsigned long long n = 0;
    if (i == optionNamed("jobs") && readWholeCount(value, UINT64_MAX, n) && n > 0)
        message += format(" (at most %d: four per processor)", 4 * r.processors);
    return message;
}

// Checks that the options and the words go together; "" or the message.
std::string optionsAgree(const Reading& r, const std::vector<std::string>& words) {
    CommandLine& c = r.c;
    LeaguePlan& plan = c.plan;
    if (c.distanceStates != 0 && c.form != ReportForm::Text)
        return "--distance goes with the text report, not with --csv or --json";
    if (c.action == Action::Report || c.action == Action::Check) {
        const char* action = c.action == Action::Report ? "--report" : "--check";
        for (int i : r.refusedWithResume)
            if (i != optionNamed("report") && i != optionNamed("check"))
                return std::string(action) +
                       " takes the league's plan from its directories: " + nameOf(i) +
                       " cannot go with it";
        c.dirs = words;
        if (c.dirs.empty())
            return std::string(c.action == Action::Report ? "--report" : "--check") +
                   " needs a directory";
        return "";
    }
    if (c.action == Action::Resume) {
        if (r.resumes > 1) return "--resume takes one directory";
        if (!words.empty()) return "--resume takes a directory and no players";
        for (size_t i = 0; i < r.given.size(); i++)
            if (r.given[i] > 1)
                return "--resume takes each option once: " + nameOf((int)i) + " is given twice";
        if (!c.pgn.empty() && c.logs == LogForm::None)
            return "--pgn reads the games from the units' logs: it cannot go with --logs none";
        if (!r.refusedWithResume.empty())
            return "--resume takes the league's plan from " + c.dirs[0] + ": " +
                   nameOf(r.refusedWithResume[0]) + " cannot go with it";
        return "";
    }
    if (!c.pgn.empty() && c.logs == LogForm::None)
        return "--pgn reads the games from the units' logs: it cannot go with --logs none";
    plan.players = words;
    std::string message;
    if (words.size() < 2) message = "a league needs two players or more";
    if ((int)r.all + (int)r.games + (int)r.sprt > 1)
        message = "choose one of --games, --all and --sprt";
    if (r.sprt && words.size() != 2) message = "--sprt plays exactly two players";
    if (r.sprt && (r.shard || c.action == Action::Plan))
        message = "a sequential test cannot be split into shards";
    // Each shard starts on its own: without a seed each would take the clock's, and the
    // shards would draw different start states that no report can merge.
    if (!r.all && !r.sprt && plan.shards > 1 && !c.seedGiven)
        message = format(
            "--shard %d/%d without --seed: every shard must draw the same start "
            "states, so give each the same --seed S (--plan %d prints all %d "
            "commands with one)",
            plan.shard, plan.shards, plan.shards, plan.shards);
    if (!message.empty()) return message;
    plan.choice = r.all ? StateChoice::All : r.sprt ? StateChoice::Sprt : StateChoice::Sample;
    if (plan.choice == StateChoice::Sample && !r.games) plan.games = 1000;
    if (plan.choice != StateChoice::Sample) plan.games = 0;
    return "";
}

// The words of the command line, with --sprt's four words joined into one value so that
// getopt_long sees an option with one argument; sprtWords gets the four.
std::vector<std::string> joinSprtWords(int argc, char** argv, std::vector<std::string>& sprtWords) {
    std::vector<std::string> words;
    for (int i = 0; i < argc; i++) {
        std::string word = argv[i];
        words.push_back(word);
        if (i == 0 || (word != "--sprt" && word.compare(0, 7, "--sprt=") != 0)) continue;
        int wanted = word == "--sprt" ? 4 : 3;
        if (word != "--sprt") sprtWords.push_back(word.substr(7));
        for (int k = 0; k < wanted && i + 1 < argc; k++) sprtWords.push_back(argv[++i]);
        std::string joined = "--sprt=";
        for (const std::string& w : sprtWords) joined += w + (&w == &sprtWords.back() ? "" : " ");
        words.back() = joined;
    }
    return words;
}

// The message of a long option that names none, or the start of several.
std::string unknownLong(const std::string& word) {
    std::string matches;
    for (const OptionSpec& o : options)
        if (o.name != nullptr && std::string("--") + o.name != word &&
            std::string("--").append(o.name).compare(0, word.size(), word) == 0)
            matches += (matches.empty() ? "" : ", ") + std::string("--") + o.name;
    if (matches.find(',') != std::string::npos)
        return "ambiguous option " + word + " (" + matches + ")";
    return "unknown option " + word;
}

// getopt_long's tables of the options: the long ones, and the short ones' string (which it
// returns), with every word returned in order and a missing value reported as ':'.
std::string getoptTables(std::vector<option>& longs) {
    std::string shorts = "-:";
    for (int i = 0; i < OptionCount; i++) {
        const OptionSpec& o = options[i];
        int has = o.value != nullptr ? required_argument : no_argument;
        if (o.name != nullptr) longs.push_back({o.name, has, nullptr, codeOf(i)});
        if (o.letter != 0) shorts += std::string(1, o.letter) + (o.value != nullptr ? ":" : "");
    }
    longs.push_back({nullptr, 0, nullptr, 0});
    return shorts;
}

}  // namespace

std::string readCommandLine(int argc, char** argv, int processors, CommandLine& c) {
    Reading r(c, processors);
    std::vector<std::string> words = joinSprtWords(argc, argv, r.sprtWords);
    std::vector<char*> args;
    for (std::string& w : words) args.push_back(&w[0]);
    args.push_back(nullptr);
    std::vector<option> longs;
    std::string shorts = getoptTables(longs);
    std::vector<std::string> operands;
    opterr = 0;
    optind = 0;  // a full restart of the scanner
    int argCount = (int)args.size() - 1;
    for (;;) {
        int code = getopt_long(argCount, args.data(), shorts.c_str(), longs.data(), nullptr);
        if (code == -1) break;
        if (code == 1) {
            operands.push_back(optarg);
            continue;
        }
        std::string word = args[(size_t)optind - 1];
        int i = indexOfCode(code == '?' || code == ':' ? optopt : code);
        if (code == ':') return nameOf(i) + " needs a value";
        if (code == '?' && i >= 0 && options[i].value == nullptr)
            return nameOf(i) + " takes no value";
        if (code == '?' && optopt != 0 && word.compare(0, 2, "--") != 0)
            return std::string("unknown option -") + (char)optopt;
        if (code == '?') return unknownLong(word.substr(0, word.find('=')));
        std::string message = takeOption(i, optarg, r);
        if (!message.empty()) return message;
    }
    for (int i = optind; i < argCount; i++) operands.push_back(args[(size_t)i]);  // after "--"
    if (c.action == Action::Help || c.action == Action::Version) return "";
    return optionsAgree(r, operands);
}

const char* usageText() {
    return "usage: tarnleague [options] PLAYER PLAYER [PLAYER ...]\n"
           "       tarnleague --resume DIR [-j N] [--logs FORM] [--pgn FILE] [--csv | --json]\n"
           "                  [--anchor NAME] [--svg FILE]\n"
           "       tarnleague --report DIR [DIR ...] [--pgn FILE] [--csv | --json]\n"
           "                  [--anchor NAME] [--svg FILE]\n"
           "       tarnleague --check DIR [DIR ...] [-j N]\n";
}

std::string helpText() {
    std::string text = usageText();
    text += "options:\n";
    for (const OptionSpec& o : options) {
        std::string names = o.letter != 0 && o.name != nullptr
                                ? format("-%c, --%s", o.letter, o.name)
                            : o.letter != 0 ? format("-%c", o.letter)
                                            : format("    --%s", o.name);
        if (o.value != nullptr) names += std::string(" ") + o.value;
        text += format("  %-30s %s\n", names.c_str(), o.help);
    }
    text += "Usage errors exit with status 2; see tarnleague(6).\n";
    return text;
}

}  // namespace tarn
