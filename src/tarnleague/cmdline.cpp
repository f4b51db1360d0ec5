/*
 * Turns tarnleague's arguments into a filled CommandLine, or into a message saying what is wrong;
 * an empty string means success throughout. One table of options drives the scanner's set-up, the
 * option names in messages, the rules beside --resume and the help listing. readCommandLine joins
 * the words of --sprt, scans with getopt_long and hands each option to takeOption, which checks
 * its value and notes in Seen what later rules need. Only after the scan does optionsAgree judge
 * the combination, so those rules hold whatever order the options came in.
 */
#include "cmdline.h"

#include <getopt.h>

#include <cstdlib>
#include <cstring>

#include "base.h"
#include "random.h"
#include "text.h"

// ---------------------------------------------------------------- the table of options

namespace {

// A new option needs a value here, a row in the table and a case in takeOption; with no case there
// it would be accepted and do nothing.
enum class Opt {
    Cards,
    Games,
    All,
    Seed,
    Gauntlet,
    Sprt,
    Jobs,
    Out,
    Logs,
    ProgressEvery,
    Pgn,
    Plan,
    Shard,
    Resume,
    Report,
    Check,
    Csv,
    Json,
    Anchor,
    Svg,
    Distance,
    Help,
    Version
};

// How an option sits beside --resume, which takes the league from its directory.
enum class WithResume { Refused, Allowed };

// At least one of name and letter must be set, because nameOf and helpText read the name without a
// null test wherever the letter is 0.
struct OptionSpec {
    Opt id;
    const char* name;   // long name, without the dashes; null for a short option only
    char letter;        // short name, 0 for none
    // Also decides the parsing: a non-null text makes the argument required, and takeOption relies
    // on that when it reads the value without a null test.
    const char* value;  // the value's name in the help, null for a flag
    WithResume resume;
    const char* help;
};

// Every option, in the order of the help.
const OptionSpec options[] = {
    {Opt::Cards, nullptr, 'c', "N", WithResume::Refused, "play with N cards, 1 to 13 (default 13)"},
    {Opt::Games, "games", 0, "N", WithResume::Refused,
     "play N start states per pair, both seats (default 1000)"},
    {Opt::All, "all", 0, nullptr, WithResume::Refused, "play every start state: exact figures"},
    {Opt::Seed, "seed", 0, "S", WithResume::Refused,
     "the seed of the order of the start states (default: the clock)"},
    {Opt::Gauntlet, "gauntlet", 0, nullptr, WithResume::Refused,
     "the first player against each of the others only"},
    {Opt::Sprt, "sprt", 0, "elo0=E0 elo1=E1 alpha=A beta=B", WithResume::Refused,
     "a sequential test of two players"},
    {Opt::Jobs, "jobs", 'j', "N", WithResume::Allowed,
     "N worker processes (default: one per processor)"},
    {Opt::Out, "out", 0, "DIR", WithResume::Refused, "the league's directory (default league)"},
    {Opt::Logs, "logs", 0, "plain|gzip|none", WithResume::Allowed,
     "how the units' games are kept (default plain)"},
    {Opt::ProgressEvery, "progress-every", 0, "N", WithResume::Allowed,
     "off a terminal, a standings line every N seconds (default 60, 0 none)"},
    {Opt::Pgn, "pgn", 0, "FILE", WithResume::Allowed, "write every game's record to FILE as PGN"},
    {Opt::Plan, "plan", 0, "N", WithResume::Refused,
     "print N commands, one per shard, instead of playing"},
    {Opt::Shard, "shard", 0, "K/N", WithResume::Refused, "play only shard K of N"},
    {Opt::Resume, "resume", 0, "DIR", WithResume::Allowed, "play on in a league's directory"},
    {Opt::Report, "report", 0, nullptr, WithResume::Refused,
     "print the report of the directories named, without playing"},
    {Opt::Check, "check", 0, nullptr, WithResume::Refused,
     "check the directories' logs against their results and replay them"},
    {Opt::Csv, "csv", 0, nullptr, WithResume::Allowed, "the report as CSV"},
    {Opt::Json, "json", 0, nullptr, WithResume::Allowed, "the report as JSON"},
    {Opt::Anchor, "anchor", 0, "NAME", WithResume::Allowed,
     "the player at 0 in the joint fit (default random, else the first)"},
    {Opt::Svg, "svg", 0, "FILE", WithResume::Allowed,
     "also draw the report's picture into FILE (SVG)"},
    {Opt::Distance, "distance", 0, "N", WithResume::Allowed,
     "each player's distance from optimal play over N start states' deals (all: every one)"},
    {Opt::Help, "help", 'h', nullptr, WithResume::Allowed, "print this help and exit"},
    {Opt::Version, "version", 0, nullptr, WithResume::Allowed, "print the version and exit"},
};
constexpr int OptionCount = (int)(sizeof options / sizeof options[0]);

// getopt_long's code for option i: its letter, or 256 + i.
int codeOf(int i) {
    // Starting at 256 keeps long-only options clear of the letters and of getopt_long's own
    // results 1, '?' and ':'. Row 1, --games, gets 257, while --jobs gets 'j'.
    return options[i].letter != 0 ? options[i].letter : 256 + i;
}

int indexOfCode(int code) {
    for (int i = 0; i < OptionCount; i++)
        if (codeOf(i) == code) return i;
    // Reached for the 0 that getopt_long leaves in optopt after an unknown or ambiguous long
    // option, since no row has code 0.
    return -1;
}

// The option as the user wrote it, for messages: "-c" or "--games".
std::string nameOf(int i) {
    // The letter wins where a row has both, so the jobs option is named -j in messages.
    if (options[i].letter != 0) return std::string("-") + options[i].letter;
    return std::string("--") + options[i].name;
}

// ---------------------------------------------------------------- values

// Reads the four words of --sprt, elo0=E0 elo1=E1 alpha=A beta=B in any order.
bool readSprt(const std::vector<std::string>& words, SprtBounds& b) {
    // keys and values run in parallel: the word that starts with keys[k] is read into *values[k].
    const char* keys[] = {"elo0=", "elo1=", "alpha=", "beta="};
    double* values[] = {&b.elo0, &b.elo1, &b.alpha, &b.beta};
    bool seen[4] = {};
    // Exactly four words with no key twice means that every key was given, so no separate test for
    // a missing one is needed.
    if (words.size() != 4) return false;
    for (const std::string& word : words) {
        int k = 0;
        while (k < 4 && word.compare(0, std::strlen(keys[k]), keys[k]) != 0) k++;
        // The test for k == 4 must come first, as it keeps the later ones from indexing past the
        // arrays.
        if (k == 4 || seen[k] || !readWholeReal(word.substr(std::strlen(keys[k])), *values[k]))
            return false;
        seen[k] = true;
    }
    // Both ends are excluded: elo0=0 elo1=5 alpha=0.05 beta=0.05 passes, while equal elo values or
    // an alpha of 0 or 1 fail.
    return b.elo0 < b.elo1 && b.alpha > 0 && b.alpha < 1 && b.beta > 0 && b.beta < 1;
}

// Reads "K/N" with 1 <= K <= N.
bool readShard(const std::string& word, int& shard, int& shards) {
    size_t slash = word.find('/');
    unsigned long long k = 0, n = 0;
    // The npos test has to precede the substr calls, which need a real position. The limit of
    // 1000000 lets both numbers fit an int. "3/8" passes; "0/8" and "9/8" do not. The outputs are
    // written only on success.
    if (slash == std::string::npos || !readWholeCount(word.substr(0, slash), 1000000, k) ||
        !readWholeCount(word.substr(slash + 1), 1000000, n) || k < 1 || k > n)
        return false;
    shard = (int)k;
    shards = (int)n;
    return true;
}

// What the options said, beside the command line they fill in.
struct Seen {
    // Kept apart from the plan because the plan's own numbers cannot tell a given --games from the
    // default.
    bool games = false, all = false, sprt = false, shard = false;
    // A count, since a second --resume leaves the action unchanged and would otherwise go
    // unnoticed.
    int resumes = 0;
    bool actions = false;                // two of --resume, --report, --check and --plan were given
    // Holds indices into the table, in the order given, ready for nameOf.
    std::vector<int> refusedWithResume;  // options given that --resume does not take
};

// The text after "cannot take VALUE" for an option whose value is out of range.
std::string rangeNote(Opt id, const char* value, int processors) {
    if (id == Opt::Cards) return " (cards are 1 to 13)";
    if (id == Opt::Games) return format(" (1 to %lld start states)", (long long)RandomStates);
    unsigned long long n = 0;
    // The limit is mentioned only when the value is a positive whole number, so that size was the
    // reason for refusing it. With 2 processors, 9 gets "at most 8", while 0 gets no note.
    if (id == Opt::Jobs && readWholeCount(value, UINT64_MAX, n) && n > 0)
        return format(" (at most %d: four per processor)", 4 * processors);
    if (id == Opt::Logs) return " (plain, gzip or none)";
    return "";
}

// Takes up one option with its value (null for a flag); "" or the message.
std::string takeOption(int i, const char* value, const std::vector<std::string>& sprtWords,
                       int processors, CommandLine& c, Seen& seen) {
    // The cases below store the value even when ok turns out false. That is harmless only because
    // the message returned at the end stops the reading, so the command line must not be used
    // after a non-empty result.
    Opt id = options[i].id;
    Action before = c.action;
    unsigned long long n = 0;
    bool ok = true;
    LeaguePlan& plan = c.plan;
    switch (id) {
        case Opt::Cards:
            ok = readWholeCount(value, Suitsize, n) && n >= 1;
            plan.cards = (int)n;
            break;
        case Opt::Games:
            ok = readWholeCount(value, (unsigned long long)RandomStates, n) && n >= 1;
            plan.games = (long long)n;
            seen.games = true;
            break;
        case Opt::All:
            seen.all = true;
            break;
        case Opt::Seed:
            ok = readWholeCount(value, UINT64_MAX, n);
            plan.seed = n;
            // Recorded separately because there is no lower bound on the seed: no number is left
            // over to mean "not given".
            c.seedGiven = true;
            break;
        case Opt::Gauntlet:
            plan.gauntlet = true;
            break;
        case Opt::Sprt:
            // Reads the separate words rather than value, which is the same text joined for
            // getopt_long.
            if (!readSprt(sprtWords, plan.sprt))
                return "--sprt needs elo0=E0 elo1=E1 alpha=A beta=B, with E0 < E1 and A and B "
                       "between 0 and 1";
            seen.sprt = true;
            break;
        case Opt::Jobs:
            // The product is taken in 64 bits. With 8 processors the largest value accepted is 32.
            ok = readWholeCount(value, (unsigned long long)4 * (unsigned)processors, n) && n >= 1;
            c.jobs = (int)n;
            break;
        case Opt::Out:
            ok = *value != '\0';
            c.out = value;
            break;
        case Opt::Logs:
            ok = std::strcmp(value, "plain") == 0 || std::strcmp(value, "gzip") == 0 ||
                 std::strcmp(value, "none") == 0;
            // The first letter is enough to tell the three words apart; a word that failed the
            // test above falls to a form here but ends in a message.
            c.logs = value[0] == 'g'   ? LogForm::Gzip
                     : value[0] == 'n' ? LogForm::None
                                       : LogForm::Plain;
            break;
        case Opt::ProgressEvery:
            // Has no lower bound of 1, unlike the other counts, because 0 asks for no standings
            // lines.
            ok = readWholeCount(value, 1000000, n);
            c.progressEvery = (int)n;
            break;
        case Opt::Pgn:
            ok = *value != '\0';
            c.pgn = value;
            break;
        case Opt::Plan:
            ok = readWholeCount(value, 1000000, n) && n >= 1;
            c.planShards = (long long)n;
            c.action = Action::Plan;
            break;
        case Opt::Shard:
            ok = readShard(value, plan.shard, plan.shards);
            seen.shard = true;
            break;
        case Opt::Resume:
            ok = *value != '\0';
            c.dirs.push_back(value);
            c.action = Action::Resume;
            seen.resumes++;
            break;
        case Opt::Report:
            c.action = Action::Report;
            break;
        case Opt::Check:
            c.action = Action::Check;
            break;
        case Opt::Csv:
            c.form = ReportForm::Csv;
            break;
        case Opt::Json:
            c.form = ReportForm::Json;
            break;
        case Opt::Anchor:
        case Opt::Svg:
            ok = *value != '\0';
            (id == Opt::Anchor ? c.anchor : c.svg) = value;
            break;
        case Opt::Distance:
            // -1 stands for every start state. A count of 0 is refused, as optionsAgree takes any
            // nonzero distance as a request for the figures.
            ok = std::string(value) == "all" || (readWholeCount(value, 1ULL << 40, n) && n >= 1);
            c.distance = std::string(value) == "all" ? -1 : (long long)n;
            break;
        case Opt::Help:
            c.action = Action::Help;
            break;
        case Opt::Version:
            c.action = Action::Version;
            break;
    }
    // Noted by table row, as optionsAgree can judge the clash only once the final action is known.
    if (options[i].resume == WithResume::Refused) seen.refusedWithResume.push_back(i);
    // Compares the action before and after this option. --report then --check differ and clash;
    // --report twice, or --report then --csv, do not. Help and version are exempt on either side.
    if (before != Action::Run && before != c.action && c.action != Action::Help &&
        c.action != Action::Version && before != Action::Help && before != Action::Version)
        seen.actions = true;
    // Comes before the value test, so a clash of actions is reported even if this option's value
    // was bad too.
    if (seen.actions) return "choose one of --resume, --report, --check and --plan";
    if (ok) return "";
    // A flag never gets here, since its case leaves ok true; value is therefore not null.
    return nameOf(i) + " cannot take " + value + rangeNote(id, value, processors);
}

// Checks that the options and the words go together; "" or the message.
std::string optionsAgree(CommandLine& c, const Seen& seen, const std::vector<std::string>& words) {
    LeaguePlan& plan = c.plan;
    if (c.distance != 0 && c.form != ReportForm::Text)
        return "--distance goes with the text report, not with --csv or --json";
    if (c.action == Action::Report || c.action == Action::Check) {
        const char* action = c.action == Action::Report ? "--report" : "--check";
        // --report and --check are themselves marked as refused beside --resume, so they must be
        // passed over here or each would forbid itself.
        for (int i : seen.refusedWithResume)
            if (options[i].id != Opt::Report && options[i].id != Opt::Check)
                return std::string(action) +
                       " takes the league's plan from its directories: " + nameOf(i) +
                       " cannot go with it";
        // With these actions the plain words are directories, not players.
        c.dirs = words;
        if (c.dirs.empty())
            return std::string(c.action == Action::Report ? "--report" : "--check") +
                   " needs a directory";
        // Leaves before the players and the choice of states are set, because those belong to the
        // stored plan.
        return "";
    }
    if (c.action == Action::Resume) {
        if (seen.resumes > 1) return "--resume takes one directory";
        if (!words.empty()) return "--resume takes a directory and no players";
        if (!c.pgn.empty() && c.logs == LogForm::None)
            return "--pgn reads the games from the units' logs: it cannot go with --logs none";
        // dirs[0] exists, as takeOption sets this action only together with adding a directory.
        // Just the first refused option is named.
        if (!seen.refusedWithResume.empty())
            return "--resume takes the league's plan from " + c.dirs[0] + ": " +
                   nameOf(seen.refusedWithResume[0]) + " cannot go with it";
        return "";
    }
    if (!c.pgn.empty() && c.logs == LogForm::None)
        return "--pgn reads the games from the units' logs: it cannot go with --logs none";
    plan.players = words;
    std::string message;
    // From here a later message replaces an earlier one, so the last rule broken is reported:
    // --sprt with a single player says that it plays exactly two.
    if (words.size() < 2) message = "a league needs two players or more";
    if ((int)seen.all + (int)seen.games + (int)seen.sprt > 1)
        message = "choose one of --games, --all and --sprt";
    if (seen.sprt && words.size() != 2) message = "--sprt plays exactly two players";
    if (seen.sprt && (seen.shard || c.action == Action::Plan))
        message = "a sequential test cannot be split into shards";
    if (!message.empty()) return message;
    plan.choice = seen.all ? StateChoice::All : seen.sprt ? StateChoice::Sprt : StateChoice::Sample;
    // The default applies only without --games; the other two choices carry a count of 0 instead.
    if (plan.choice == StateChoice::Sample && !seen.games) plan.games = 1000;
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
        // Word 0 is the program's name and is never taken for an option.
        if (i == 0 || (word != "--sprt" && word.compare(0, 7, "--sprt=") != 0)) continue;
        // "--sprt elo0=0 ..." needs the next four words; "--sprt=elo0=0 ..." already carries the
        // first, so three follow.
        int wanted = word == "--sprt" ? 4 : 3;
        if (word != "--sprt") sprtWords.push_back(word.substr(7));
        // Advancing i here keeps these words from being seen again as players. If the line ends
        // early, fewer than four are collected and readSprt refuses them; a second --sprt adds to
        // the same list and is refused for having too many.
        for (int k = 0; k < wanted && i + 1 < argc; k++) sprtWords.push_back(argv[++i]);
        std::string joined = "--sprt=";
        // Comparing addresses finds the last element, even when two words have equal text.
        for (const std::string& w : sprtWords) joined += w + (&w == &sprtWords.back() ? "" : " ");
        words.back() = joined;
    }
    return words;
}

// The message of a long option that names none, or the start of several.
std::string unknownLong(const std::string& word) {
    std::string matches;
    // Collects the names that begin with the word: --re gives "--resume, --report". An exact name
    // is left out, as it is not ambiguous.
    for (const OptionSpec& o : options)
        if (o.name != nullptr && std::string("--") + o.name != word &&
            std::string("--").append(o.name).compare(0, word.size(), word) == 0)
            matches += (matches.empty() ? "" : ", ") + std::string("--") + o.name;
    // A comma shows that at least two names matched.
    if (matches.find(',') != std::string::npos)
        return "ambiguous option " + word + " (" + matches + ")";
    return "unknown option " + word;
}

}  // namespace

// Expects c with its defaults, since takeOption compares against the starting action Run. On a
// message c may be partly filled.
std::string readCommandLine(int argc, char** argv, int processors, CommandLine& c) {
    std::vector<std::string> sprtWords;
    std::vector<std::string> words = joinSprtWords(argc, argv, sprtWords);
    std::vector<char*> args;
    // These pointers lead into the strings of words, which must stay unchanged and in place until
    // the scan and the copying of operands are done.
    for (std::string& w : words) args.push_back(&w[0]);
    args.push_back(nullptr);
    std::vector<option> longs;
    std::string shorts = "-:";  // words in order, missing values reported as ':'
    for (int i = 0; i < OptionCount; i++) {
        const OptionSpec& o = options[i];
        int has = o.value != nullptr ? required_argument : no_argument;
        // The null flag pointer makes getopt_long return the code itself, so long and short forms
        // of an option arrive alike.
        if (o.name != nullptr) longs.push_back({o.name, has, nullptr, codeOf(i)});
        if (o.letter != 0) shorts += std::string(1, o.letter) + (o.value != nullptr ? ":" : "");
    }
    // getopt_long finds the end of the list by this all-zero entry.
    longs.push_back({nullptr, 0, nullptr, 0});
    std::vector<std::string> operands;
    Seen seen;
    // Silences getopt_long's own messages; the texts are made here and returned.
    opterr = 0;
    optind = 0;  // a full restart of the scanner
    int argCount = (int)args.size() - 1;
    for (;;) {
        int code = getopt_long(argCount, args.data(), shorts.c_str(), longs.data(), nullptr);
        if (code == -1) break;
        // The leading '-' in shorts makes each plain word arrive as code 1, so players and options
        // may mix: "random --seed 5 human" yields two operands.
        if (code == 1) {
            operands.push_back(optarg);
            continue;
        }
        std::string word = args[(size_t)optind - 1];
        // For an error the option concerned is in optopt, not in the code returned.
        int i = indexOfCode(code == '?' || code == ':' ? optopt : code);
        if (code == ':') return nameOf(i) + " needs a value";
        // A known flag reported as an error was given a value, as in --csv=1.
        if (code == '?' && i >= 0 && options[i].value == nullptr)
            return nameOf(i) + " takes no value";
        if (code == '?' && optopt != 0 && word.compare(0, 2, "--") != 0)
            return std::string("unknown option -") + (char)optopt;
        // The part from '=' on is cut, so that --foo=3 is reported as --foo.
        if (code == '?') return unknownLong(word.substr(0, word.find('=')));
        std::string message = takeOption(i, optarg, sprtWords, processors, c, seen);
        if (!message.empty()) return message;
    }
    for (int i = optind; i < argCount; i++) operands.push_back(args[(size_t)i]);  // after "--"
    // Help and version need no players, so the rules for a league are not applied to them.
    if (c.action == Action::Help || c.action == Action::Version) return "";
    return optionsAgree(c, seen, operands);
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
        // The four spaces stand where "-j, " would, so that long names line up: "-j, --jobs" above
        // "    --out".
        std::string names = o.letter != 0 && o.name != nullptr
                                ? format("-%c, --%s", o.letter, o.name)
                            : o.letter != 0 ? format("-%c", o.letter)
                                            : format("    --%s", o.name);
        if (o.value != nullptr) names += std::string(" ") + o.value;
        // The width of 40 is a minimum: the --sprt entry, 41 characters long, is printed whole and
        // pushes its help one column to the right.
        text += format("  %-40s %s\n", names.c_str(), o.help);
    }
    text += "Usage errors exit with status 2; see tarnleague(6).\n";
    return text;
}
