/*
 * Turns the command line into a checked Options in two stages. The loop in readOptions takes one
 * option at a time: takeOption and takeNumber check each value alone and store it, while a Reading
 * notes the modes and mode-bound options met. Only then does checkModes settle the mode and refuse
 * what does not fit it, and completePosition compare a position's count, stakes and hands, so
 * options may come in any order. Errors travel as strings, the empty one meaning success, and the
 * first ends the work.
 */
#include "tarnsolve/options.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>

#include "base/base.h"
#include "base/text.h"

namespace tarn {

namespace {

// Codes for options without a short letter start at 256, above the char values, so they cannot be
// confused with 'c', 'l', 'h', 'v' or getopt_long's own ':' and '?'.
enum LongOption {
    Deck = 256,
    Hands,
    Carry,
    Against,
    Json,
    Review,
    Game,
    Play,
    Version,
    Objective,
    Lead,
    Seed,
    Decimals,
    Hints,
    Engine,
    Engines
};

// A row with a letter makes the long name a synonym: --cards yields 'c', as -c does. The null flag
// pointers make getopt_long return the code itself, and the row of zeros ends the table.
const option longOptions[] = {{"cards", required_argument, nullptr, 'c'},
                              {"deck", required_argument, nullptr, Deck},
                              {"hands", required_argument, nullptr, Hands},
                              {"carry", required_argument, nullptr, Carry},
                              {"against", required_argument, nullptr, Against},
                              {"json", no_argument, nullptr, Json},
                              {"review", required_argument, nullptr, Review},
                              {"game", required_argument, nullptr, Game},
                              {"play", no_argument, nullptr, Play},
                              {"log", required_argument, nullptr, 'l'},
                              {"objective", required_argument, nullptr, Objective},
                              {"lead", required_argument, nullptr, Lead},
                              {"seed", required_argument, nullptr, Seed},
                              {"decimals", required_argument, nullptr, Decimals},
                              {"hints", no_argument, nullptr, Hints},
                              {"engine", required_argument, nullptr, Engine},
                              {"engines", required_argument, nullptr, Engines},
                              {"help", no_argument, nullptr, 'h'},
                              {"version", no_argument, nullptr, Version},
                              {nullptr, 0, nullptr, 0}};

// The modes an option goes with, as bits.
constexpr unsigned ForPosition = 1, ForReview = 2, ForPlay = 4;

// Each option that goes with some modes only: its name and those modes.
struct Belonging {
    int option;
    const char* name;
    unsigned modes;
};
// An option without a row here, such as --log, passes the mode check in every mode. When several
// given options do not fit, checkModes reports the one nearest the top.
const Belonging belongings[] = {
    {'c', "-c", ForPosition | ForReview | ForPlay},
    {Hands, "--hands", ForPosition},
    {Carry, "--carry", ForPosition},
    {Lead, "--lead", ForPosition},
    {Against, "--against", ForPosition | ForPlay},
    {Json, "--json", ForPosition | ForReview},
    {Game, "--game", ForReview},
    {Seed, "--seed", ForReview},
    {Decimals, "--decimals", ForReview},
    {'v', "-v", ForReview},
    {Hints, "--hints", ForPlay},
};

// What the options read so far ask for, beside the values in Options.
struct Reading {
    // Repeats are kept: two --deck options leave two equal entries, which checkModes accepts, and
    // the later list replaces the earlier.
    std::vector<Mode> modes;  // one for each of --deck, --review and --play given
    std::vector<int> given;   // the options of belongings given
    bool finished = false;    // --help or --version: nothing more is read
};

// Reads a comma-separated list of whole numbers of at least 1 (each read as "%d" reads it,
// the whole item a number, blanks allowed on either side of it); false if an item is not.
bool readList(const char* text, std::vector<int>& values) {
    // Clearing makes a repeated option replace its list. On failure, the items before the bad one
    // stay in values.
    values.clear();
    std::string item;
    for (const char* p = text;; ++p) {
        // The terminating zero closes an item as a comma does: "3,5" stores 3 at the comma and 5
        // at the end, so a list that succeeds is not empty.
        if (*p != ',' && *p != '\0') {
            item += *p;
            continue;
        }
        long long v = 0;
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
        if (!readWholeNumber(item.c_str(), 1, 1000000, v)) return false;
        values.push_back(static_cast<int>(v));
        item.clear();
        if (*p == '\0') return true;
    }
}

// Reads --hands' two lists, the first side's before the slash.
bool readHands(const char* text, Options& o) {
    // The part before the slash is copied because readList needs a zero at its end. A second slash
    // falls into the second list and spoils an item there.
    const char* slash = std::strchr(text, '/');
    return slash != nullptr &&
           readList(std::string(text, static_cast<size_t>(slash - text)).c_str(), o.first) &&
           readList(slash + 1, o.second);
}

// Takes one option whose value is a number, c, into o; "" or the message of a usage error.
std::string takeNumber(int c, const char* value, Options& o) {
    // A value is stored only after its range check, so a refused one leaves o unchanged.
    long long n = 0;
    switch (c) {
        case 'c':
            // Starting at 1 keeps 0 free to mean that no count was given.
            if (!readWholeNumber(value, 1, Suitsize, n))
                return format("the card count must be 1 to %d, not %s", Suitsize, value);
            o.cards = static_cast<int>(n);
            break;
        case Carry:
            if (!readWholeNumber(value, 0, 1000000, n))
                return format("--carry takes a stake of 0 or more, not %s", value);
            o.carry = static_cast<int>(n);
            break;
        case Game:
            if (!readWholeNumber(value, 1, 1LL << 60, n))
                return format("--game takes a game number of 1 or more, not %s", value);
            o.game = n;
            break;
        case Lead:
            if (!readWholeNumber(value, -1000000, 1000000, n))
                return format("--lead takes a whole number of points, not %s", value);
            o.lead = static_cast<int>(n);
            break;
        case Seed:
            // The range covers signed and unsigned 32-bit numbers. The cast wraps modulo 2^32, so
            // -1 and 4294967295 give the same seed.
            if (!readWholeNumber(value, -2147483648LL, 4294967295LL, n))
                return format("--seed takes a seed from -2147483648 to 4294967295, not %s", value);
            o.seed = static_cast<std::uint32_t>(n);
            // A seed of 0 can be given, so the value alone could not show this.
            o.seedGiven = true;
            break;
        case Decimals:
            if (!readWholeNumber(value, 0, 12, n))
                return format("--decimals takes 0 to 12, not %s", value);
            o.decimals = static_cast<int>(n);
            break;
    }
    return "";
}

// Takes one option of getopt_long's, c, with its value; "" or the message of a usage error.
std::string takeOption(int c, const char* value, Options& o, Reading& r) {
    switch (c) {
        case 'c':
        case Carry:
        case Game:
        case Lead:
        case Seed:
        case Decimals:
            return takeNumber(c, value, o);
        case Deck:
            if (!readList(value, o.deck))
                return format("--deck takes stakes of at least 1 separated by commas, not %s",
                              value);
            r.modes.push_back(Mode::Position);
            break;
        case Hands:
            if (!readHands(value, o))
                return format("--hands takes two lists of cards, A1,A2,.../B1,B2,..., not %s",
                              value);
            // Without this flag completePosition would append the cards 1 to N to the hands just
            // read.
            o.handsGiven = true;
            break;
        case Engine:
            return defineEngine(o.roster, value);
        case Engines:
            return defineEngines(o.roster, value);
        case Objective:
            if (std::strcmp(value, "points") != 0 && std::strcmp(value, "win") != 0)
                return format("--objective takes points or win, not %s", value);
            // Only two words pass the test above, so the first letter decides.
            o.objective = value[0] == 'w' ? DealObjective::Win : DealObjective::Points;
            break;
        case Against:
            o.against = value;
            break;
        case Json:
            o.json = true;
            break;
        case Review:
            o.review = value;
            r.modes.push_back(Mode::Review);
            break;
        case Play:
            r.modes.push_back(Mode::Play);
            break;
        case 'v':
            o.verbose = true;
            break;
        case Hints:
            o.hints = true;
            break;
        case 'l':
            o.log = value;
            break;
        case 'h':
        case Version:
            // The mode is set here because readOptions skips checkModes for these two. An error in
            // an earlier argument is still reported first.
            o.mode = c == 'h' ? Mode::Help : Mode::Version;
            r.finished = true;
            break;
    }
    return "";
}

// The one mode asked for, and the options that go with it.
std::string checkModes(const Reading& r, Options& o) {
    if (r.modes.empty()) return "give a position (--deck), a log to review (--review) or --play";
    for (Mode m : r.modes)
        if (m != r.modes[0]) return "--deck, --review and --play go one at a time";
    o.mode = r.modes[0];
    const unsigned mode = o.mode == Mode::Position ? ForPosition
                          : o.mode == Mode::Review ? ForReview
                                                   : ForPlay;
    for (const Belonging& b : belongings) {
        if (std::find(r.given.begin(), r.given.end(), b.option) == r.given.end()) continue;
        if ((b.modes & mode) != 0) continue;
        // Names the modes whose bits the row has: --against given with --review yields "--against
        // goes with --deck or --play".
        std::string with;
        if (b.modes & ForPosition) with = "--deck";
        if (b.modes & ForReview) with += with.empty() ? "--review" : " or --review";
        if (b.modes & ForPlay) with += with.empty() ? "--play" : " or --play";
        return format("%s goes with %s", b.name, with.c_str());
    }
    // Looked up in given because --lead 0 leaves o.lead at its default.
    const bool leadGiven = std::find(r.given.begin(), r.given.end(), Lead) != r.given.end();
    if (leadGiven && o.objective != DealObjective::Win) return "--lead goes with --objective win";
    // Play is exempt: there the objective serves the hints and reviews, not the opponent.
    if (o.mode == Mode::Position && !o.against.empty() && o.objective == DealObjective::Win)
        return "--against answers for points: it does not go with --objective win";
    return "";
}

// The card count and the hands of a position, checked against its deck.
std::string completePosition(Options& o) {
    const int listed = static_cast<int>(o.deck.size());
    if (o.cards == 0) {
        // Only a count taken from the list needs this test, as takeNumber limits a given one.
        // solvePosition indexes arrays of Suitsize entries by this count.
        if (listed > Suitsize)
            return format("--deck lists %d stakes, more than %d", listed, Suitsize);
        o.cards = listed;
    }
    if (listed != o.cards) return format("--deck lists %d stakes for %d cards", listed, o.cards);
    // Appends, so it relies on both hands being empty, as in a fresh Options.
    if (!o.handsGiven)
        for (int i = 1; i <= o.cards; ++i) o.first.push_back(i), o.second.push_back(i);
    if (static_cast<int>(o.first.size()) != o.cards || static_cast<int>(o.second.size()) != o.cards)
        return format("--hands must give %d cards to each side", o.cards);
    // Each hand is checked alone, so both sides may hold the same card. In 4,7,4 the match comes
    // at i = 2, j = 0, and the message names 4.
    for (const auto* hand : {&o.first, &o.second})
        for (size_t i = 0; i < hand->size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if ((*hand)[i] == (*hand)[j])
                    return format("a hand holds the card %d twice", (*hand)[i]);
    return "";
}

}  // namespace

std::string readOptions(int argc, char** argv, Options& o) {
    // Keeps getopt_long from printing its own messages, since errors go back to the caller.
    opterr = 0;
    optind = 1;
    Reading r;
    // Testing r.finished first leaves everything after --help or --version unscanned. The leading
    // colon in the option string makes a missing value return ':' instead of '?', which separates
    // the two messages.
    for (int c;
         !r.finished && (c = getopt_long(argc, argv, ":c:l:hv", longOptions, nullptr)) != -1;) {
        if (c == ':') return format("%s needs a value", argv[optind - 1]);
        if (c == '?') return format("unknown option %s", argv[optind - 1]);
        for (const Belonging& b : belongings)
            if (b.option == c) r.given.push_back(c);
        const std::string error = takeOption(c, optarg, o, r);
        if (!error.empty()) return error;
    }
    if (r.finished) return "";
    // After getopt_long returns -1, optind is the index of the first argument not taken as an
    // option.
    if (optind < argc) return format("unexpected argument %s", argv[optind]);
    std::string error = checkModes(r, o);
    if (error.empty() && o.mode == Mode::Position) error = completePosition(o);
    // Play without a count gets a whole suit, while a review keeps 0 for "not given".
    if (error.empty() && o.mode == Mode::Play && o.cards == 0) o.cards = Suitsize;
    return error;
}

}  // namespace tarn
