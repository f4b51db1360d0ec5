/*
 * Runs the tarnsolve command: readOptions fills one Options, whose mode picks a position to solve,
 * a log to review, a game to play, or the help or version text. play and review copy the options
 * into the request their workers take, while solvePosition gets them as they are. Except after a
 * game at the board, stdout is checked for failed writes before the exit status is returned.
 */
#include "tarnsolve/tarnsolve.h"

#include <cstdio>
#include <string>

#include "base/base.h"
#include "base/text.h"
#include "outside/roster.h"
#include "tarnsolve/play.h"
#include "tarnsolve/position.h"
#include "tarnsolve/review.h"

namespace tarn {

namespace {

// Shared by the help on stdout and by usage errors on stderr; helpLines goes with the help alone.
const char* const usageLines =
    "usage: tarnsolve -cN --deck D1,D2,... [--hands A1,.../B1,...] [--carry C]\n"
    "                 [--objective points|win [--lead L]] [--against PLAYER] [--json]\n"
    "                 [--engine DEFINITION] [--engines FILE]\n"
    "       tarnsolve --review LOG [--game K] [--seed S] [-cN] [--objective points|win]\n"
    "                 [--json] [-v] [--decimals D] [--engine DEFINITION] [--engines FILE]\n"
    "       tarnsolve --play [-cN] [-lLOG] [--against PLAYER] [--hints]\n"
    "                 [--objective points|win]\n";

// Plain text tied to no constant: when a default changes, such as TextDecimals behind the 3 of
// --decimals, this must change as well.
const char* const helpLines =
    "Solves a position of the game exactly: the value for the first side (its expected\n"
    "points minus the other side's from here on, both playing optimally, or its chance of\n"
    "winning), its equilibrium mix over its cards and each card's value against the other\n"
    "side's mix.\n"
    "options:\n"
    "  -c N                 N cards each, 1 to 13 (default: as many as --deck lists)\n"
    "      --deck D1,D2,... the stakes still to come, in the order they come up\n"
    "      --hands A/B      the first side's cards / the other side's (default 1..N each)\n"
    "      --carry C        the stake carried onto the first stake by ties (default 0)\n"
    "      --objective AIM  points (default) or win: the chance of winning, a tie half\n"
    "      --lead L         with win: the first side's points less the other's so far\n"
    "      --against NAME   the first side's best response to that player instead\n"
    "      --json           the answer (or the review) as JSON\n"
    "      --review LOG     each turn of the log's games set against the exact solution\n"
    "      --game K         review the Kth game of each run only\n"
    "      --seed S         the starting seed of a run whose log holds none\n"
    "  -v                   with --review: each turn's whole mixes\n"
    "      --decimals D     the decimals of the review's figures, 0 to 12 (default 3)\n"
    "      --engine DEF     an outside player (see tarn-player(7)): name=NAME cmd=PROGRAM ...\n"
    "      --engines FILE   the outside players of a file, one definition a line\n"
    "      --play           play at tarn's board against the exact player (or --against's)\n"
    "      --hints          with --play: ? asks for the optimal cards, N? what N would cost\n"
    "  -l LOG               the log of --play (default tarn.log)\n"
    "  -h, --help           print this help and exit\n"
    "      --version        print the version and exit\n"
    "Usage errors exit with status 2; see tarnsolve(6).\n";

// The game at the board the options ask for.
int play(const Options& o) {
    PlayRequest request;
    request.cards = o.cards;
    request.log = o.log;
    // An empty name is not copied, so the request's own default stands.
    if (!o.against.empty()) request.against = o.against;
    request.hints = o.hints;
    request.objective = o.objective;
    // Only a pointer is handed over; it stays valid because tarnsolveMain holds the Options until
    // play returns.
    request.roster = &o.roster;
    return playAtBoard(request);
}

// The review the options ask for.
int review(const Options& o) {
    ReviewRequest request;
    request.path = o.review;
    request.onlyGame = o.game;
    // seedGiven goes along with seed because a seed of 0 alone could not tell a given one from
    // none.
    request.seedGiven = o.seedGiven;
    request.seed = o.seed;
    request.cards = o.cards;
    request.form.json = o.json;
    request.form.verbose = o.verbose;
    request.form.decimals = o.decimals;
    request.form.objective = o.objective;
    RosterStrategies players(o.roster);
    // form.out keeps its default of stdout, so messages on stderr do not mix with the JSON, and
    // tarnsolveMain's check covers what the review wrote.
    return reviewLog(request, players, stderr);
}

}  // namespace

int tarnsolveMain(int argc, char** argv) {
    Options o;
    const std::string error = readOptions(argc, argv, o);
    // An empty message means the options were read; with any other, no mode is run.
    if (!error.empty()) {
        std::fprintf(stderr, "tarnsolve: %s\n%s", error.c_str(), usageLines);
        return UsageStatus;
    }
    int status = 0;
    switch (o.mode) {
        case Mode::Help:
            std::fputs(usageLines, stdout);
            std::fputs(helpLines, stdout);
            break;
        case Mode::Version:
            std::printf("tarnsolve (%s)\n", versionBanner());
            break;
        case Mode::Position:
            status = solvePosition(o);
            break;
        case Mode::Review:
            status = review(o);
            break;
        case Mode::Play:
            // Returns at once with the game's own status, past the output check below.
            return play(o);
        case Mode::None:
            break;
    }
    // stdout is buffered, so a full disk may show only at the flush, while ferror catches an
    // earlier write that failed. Either makes the status 1, even when the review returned 0.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("tarnsolve: cannot write the answer\n", stderr);
        return 1;
    }
    return status;
}

}  // namespace tarn
