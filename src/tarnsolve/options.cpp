#include "tarnsolve/options.h"

#include <getopt.h>

#include <cstring>

#include "base/base.h"
#include "base/text.h"

namespace tarn {

namespace {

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
    Engine,
    Engines
};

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
                              {"help", no_argument, nullptr, 'h'},
                              {"version", no_argument, nullptr, Version},
                              {"engine", required_argument, nullptr, Engine},
                              {"engines", required_argument, nullptr, Engines},
                              {nullptr, 0, nullptr, 0}};

// What the options read so far ask for, beside the values in Options.
struct Reading {
    std::vector<Mode> modes;  // one for each of --deck, --review and --play given
    bool gameGiven = false;
    bool finished = false;  // --help or --version: nothing more is read
};

// Reads a comma-separated list of whole numbers of at least 1 (each read as "%d" reads it,
// the whole item a number); false if an item is not.
bool readList(const char* text, std::vector<int>& values) {
    values.clear();
    std::string item;
    for (const char* p = text;; ++p) {
        if (*p != ',' && *p != '\0') {
            item += *p;
            continue;
        }
        long long v = 0;
        if (!readWholeNumber(item.c_str(), 1, 1000000, v)) return false;
        values.push_back(static_cast<int>(v));
        item.clear();
        if (*p == '\0') return true;
    }
}

// Reads --hands' two lists, the first side's before the slash.
bool readHands(const char* text, Options& o) {
    const char* slash = std::strchr(text, '/');
    return slash != nullptr &&
           readList(std::string(text, static_cast<size_t>(slash - text)).c_str(), o.first) &&
           readList(slash + 1, o.second);
}

// Takes one option of getopt_long's, c, with its value; "" or the message of a usage error.
std::string takeOption(int c, const char* value, Options& o, Reading& r) {
    long long n;
    switch (c) {
        case 'c':
            if (!readWholeNumber(value, 1, Suitsize, n))
                return format("the card count must be 1 to %d, not %s", Suitsize, value);
            o.cards = static_cast<int>(n);
            return "";
        case Deck:
            if (!readList(value, o.deck))
                return format("--deck takes stakes of at least 1 separated by commas, not %s",
                              value);
            r.modes.push_back(Mode::Position);
            return "";
        case Hands:
            if (!readHands(value, o))
                return format("--hands takes two lists of cards, A1,A2,.../B1,B2,..., not %s",
                              value);
            o.handsGiven = true;
            return "";
        case Carry:
            if (!readWholeNumber(value, 0, 1000000, n))
                return format("--carry takes a stake of 0 or more, not %s", value);
            o.carry = static_cast<int>(n);
            return "";
        case Game:
            if (!readWholeNumber(value, 1, 1LL << 60, n))
                return format("--game takes a game number of 1 or more, not %s", value);
            o.game = n;
            r.gameGiven = true;
            return "";
        case Engine:
            return defineEngine(o.roster, value);
        case Engines:
            return defineEngines(o.roster, value);
        default:
            break;
    }
    switch (c) {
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
        case 'l':
            o.log = value;
            break;
        case 'h':
        case Version:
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
    if (r.gameGiven && o.mode != Mode::Review) return "--game goes with --review";
    if (o.mode != Mode::Position && (o.handsGiven || o.carry != 0 || !o.against.empty() || o.json))
        return "--hands, --carry, --against and --json go with --deck";
    if (o.mode == Mode::Review && o.cards != 0) return "-c goes with --deck or --play";
    return "";
}

// The card count and the hands of a position, checked against its deck.
std::string completePosition(Options& o) {
    const int listed = static_cast<int>(o.deck.size());
    if (o.cards == 0) {
        if (listed > Suitsize)
            return format("--deck lists %d stakes, more than %d", listed, Suitsize);
        o.cards = listed;
    }
    if (listed != o.cards) return format("--deck lists %d stakes for %d cards", listed, o.cards);
    if (!o.handsGiven)
        for (int i = 1; i <= o.cards; ++i) o.first.push_back(i), o.second.push_back(i);
    if (static_cast<int>(o.first.size()) != o.cards || static_cast<int>(o.second.size()) != o.cards)
        return format("--hands must give %d cards to each side", o.cards);
    for (const auto* hand : {&o.first, &o.second})
        for (size_t i = 0; i < hand->size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if ((*hand)[i] == (*hand)[j])
                    return format("a hand holds the card %d twice", (*hand)[i]);
    return "";
}

}  // namespace

std::string readOptions(int argc, char** argv, Options& o) {
    opterr = 0;
    optind = 1;
    Reading r;
    for (int c;
         !r.finished && (c = getopt_long(argc, argv, ":c:l:h", longOptions, nullptr)) != -1;) {
        if (c == ':') return format("%s needs a value", argv[optind - 1]);
        if (c == '?') return format("unknown option %s", argv[optind - 1]);
        const std::string error = takeOption(c, optarg, o, r);
        if (!error.empty()) return error;
    }
    if (r.finished) return "";
    if (optind < argc) return format("unexpected argument %s", argv[optind]);
    std::string error = checkModes(r, o);
    if (error.empty() && o.mode == Mode::Position) error = completePosition(o);
    if (error.empty() && o.mode == Mode::Play && o.cards == 0) o.cards = Suitsize;
    return error;
}

}  // namespace tarn
