#include "tarnsolve/review.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "base/base.h"
#include "base/text.h"
#include "game/logruns.h"
#include "game/runreplay.h"
#include "game/seedrecovery.h"
#include "logfile/logfile.h"
#include "tarnsolve/gamereview.h"

namespace tarn {

namespace {

// A game of a run that its log ends by a FORFEIT line: the game's number among the run's
// finished games, the side that forfeited (0 A, 1 B) and how.
struct LoggedForfeit {
    long long game = 0;
    int side = -1;
    Forfeit kind = Forfeit::None;
};

// A run to review, with the forfeits its log holds, in order.
struct LoggedRunForfeits {
    LoggedRun run;
    std::vector<LoggedForfeit> forfeits;
};

// Follows the replay of a run and reviews each game the log holds once the replay has
// matched it: at its final score (a forfeit's as the log names it), or as far as it went
// when the replay ends inside it.
class GameFollower : public GameObserver {
  public:
    GameFollower(ReviewForm& form, int cards, long long onlyGame,
                 const std::vector<LoggedForfeit>& forfeits)
        : form(form), cards(cards), onlyGame(onlyGame), forfeits(forfeits) {}
    void gameStarts(std::uint32_t state) override {
        finish();
        start = state;
        inGame = true;
    }
    void moveMade(int cardA, int cardB) override {
        cardsA.push_back(cardA);
        cardsB.push_back(cardB);
    }
    void gameEnds(int, int) override {
        ++ended;
        while (nextForfeit < forfeits.size() && forfeits[nextForfeit].game < ended) ++nextForfeit;
        const bool forfeited = nextForfeit < forfeits.size() && forfeits[nextForfeit].game == ended;
        finish(false, forfeited ? &forfeits[nextForfeit] : nullptr);
    }
    // Reviews the game under way, if any of it was logged or a forfeit ended it; leftLog: the
    // replay stopped in it, where it left the log.
    void finish(bool leftLog = false, const LoggedForfeit* forfeit = nullptr) {
        if (inGame && (!cardsA.empty() || forfeit != nullptr)) {
            ++games;
            if (onlyGame == 0 || games == onlyGame) {
                GameReview review =
                    reviewGame(dealLoggedGame(cards, start, cardsA, cardsB), cards, form.objective);
                if (forfeit != nullptr) forfeitGame(review, forfeit->side, forfeit->kind);
                review.leftLog = leftLog && !review.finished;
                printGame(form, games, review);
            }
        }
        inGame = false;
        cardsA.clear();
        cardsB.clear();
    }
    long long games = 0;  // logged games met so far

  private:
    ReviewForm& form;
    int cards;
    long long onlyGame;
    const std::vector<LoggedForfeit>& forfeits;
    size_t nextForfeit = 0;
    long long ended = 0;  // games whose final score the replay matched
    bool inGame = false;
    std::uint32_t start = 0;
    std::vector<int> cardsA, cardsB;
};

// Gets the roster's players ready for each replay, their seats told of its games.
class RosterPreparation : public ReplayPreparation {
  public:
    explicit RosterPreparation(RosterStrategies& players) : players(players) {}
    GameObserver* prepare() override {
        players.startReplay();
        return &players.seats();
    }
    RosterStrategies& players;
};

// Replays the run with the roster's players, the follower (if any) seeing what matched.
ReplayResult replayWith(std::FILE* file, const LoggedRun& log, std::uint32_t seed, int cards,
                        RosterPreparation& roster, GameObserver* follower) {
    ObserverPair seatsAndFollower(roster.prepare(), follower);
    ReplayResult r = replayLoggedRun(file, -1, log, seed, cards, roster.players, &seatsAndFollower);
    if (r.outcome == ReplayOutcome::Unchecked && !roster.players.why.empty())
        r.text = "not checked: " + roster.players.why;
    return r;
}

// Where a run's replay starts: its seed and card count, or why they are not known.
struct RunStart {
    ReviewedRun run;
    std::string problem;
};

bool replays(const ReplayResult& r) {
    return r.outcome == ReplayOutcome::Exact || r.outcome == ReplayOutcome::CutOff;
}

// The card counts a run may have been played with: its finished games', or, when every game
// was cut short, the one given or any from the moves logged of it to a whole suit.
std::vector<int> cardCounts(const LoggedRun& run, int given) {
    std::vector<int> counts;
    if (run.cards > 0) return {run.cards};
    if (given > 0) return {given};
    for (int n = std::max(1, run.movesInGame); n <= Suitsize; ++n) counts.push_back(n);
    return counts;
}

std::string countsText(const std::vector<int>& fit) {
    return format("its card count is not known: %d and %d cards both replay it", fit[0], fit[1]);
}

// A seed known (logged or given): the card count, when only one of those possible replays it.
void countFromSeed(std::FILE* file, const LoggedRun& log, int given, RosterPreparation& roster,
                   RunStart& s) {
    const std::vector<int> counts = cardCounts(log, given);
    if (counts.size() == 1) {
        s.run.cards = counts[0];
        return;
    }
    std::vector<int> fit;
    for (int n : counts)
        if (replays(replayWith(file, log, s.run.seed, n, roster, nullptr))) fit.push_back(n);
    if (fit.empty())
        s.problem = format("no card count replays it from seed %lu", (unsigned long)s.run.seed);
    if (fit.size() > 1) s.problem = countsText(fit);
    if (fit.size() == 1) s.run.cards = fit[0];
}

// No seed logged or given: the one recovered from the start time, with the card count.
void recoverStart(std::FILE* file, const LoggedRun& log, int given, RosterPreparation& roster,
                  RunStart& s) {
    std::vector<int> fit;
    RecoveredSeed found;
    for (int n : cardCounts(log, given)) {
        const RecoveredSeed r = recoverSeed(file, -1, log, n, roster.players, &roster);
        if (r.status == Recovery::NoTime) {
            s.problem =
                "no SEED line before it, and its start time is no time: give its seed with --seed "
                "S";
            return;
        }
        if (r.status == Recovery::Ambiguous) {
            s.problem = format(
                "no SEED line before it, and seeds %lu and %lu around its start time both replay "
                "it (no draw of a computer player tells them apart): give the right one with "
                "--seed S",
                (unsigned long)r.seed, (unsigned long)r.other);
            return;
        }
        if (r.status == Recovery::Found) {
            fit.push_back(n);
            found = r;
        }
    }
    if (fit.empty())
        s.problem =
            "no SEED line before it, and no seed around its start time replays it: give its seed "
            "with --seed S";
    if (fit.size() > 1) s.problem = countsText(fit);
    if (fit.size() != 1) return;
    s.run.cards = fit[0];
    s.run.seed = found.seed;
    s.run.seedFrom = "start time";
    s.run.seedText = recoveryNote(found);
}

RunStart startOf(std::FILE* file, const LoggedRun& log, const ReviewRequest& request,
                 RosterPreparation& roster) {
    RunStart s;
    s.run.number = log.number;
    s.run.nameA = log.nameA;
    s.run.nameB = log.nameB;
    if (!log.hasNameA || !log.hasNameB) {
        s.problem = "a player's name is not logged";
    } else if (log.cards > Suitsize) {
        s.problem =
            format("%d moves a game, more than the %d cards of a suit", log.cards, Suitsize);
    } else if (log.hasStartSeed || request.seedGiven) {
        s.run.seed = log.hasStartSeed ? (std::uint32_t)log.startSeed : request.seed;
        s.run.seedFrom = log.hasStartSeed ? "log" : "option";
        s.run.seedText =
            format("seed %lu%s", (unsigned long)s.run.seed, log.hasStartSeed ? "" : ", as given");
        countFromSeed(file, log, request.cards, roster, s);
    } else {
        recoverStart(file, log, request.cards, roster, s);
    }
    return s;
}

// Reviews one run; "" or what stopped its review.
std::string reviewRun(std::FILE* file, const LoggedRunForfeits& logged, ReviewRequest& request,
                      RosterPreparation& roster) {
    const LoggedRun& log = logged.run;
    RunStart s = startOf(file, log, request, roster);
    if (!s.problem.empty()) {
        printUnreviewedRun(request.form, log.number, s.problem);
        return s.problem;
    }
    startRun(request.form, s.run);
    GameFollower follower(request.form, s.run.cards, request.onlyGame, logged.forfeits);
    const ReplayResult r = replayWith(file, log, s.run.seed, s.run.cards, roster, &follower);
    follower.finish(r.outcome == ReplayOutcome::Differs);
    std::string problem;
    if (r.outcome == ReplayOutcome::Unchecked)
        problem = r.text.substr(std::strlen("not checked: "));
    else if (r.outcome == ReplayOutcome::Differs && !r.onlyTheEndDiffers)
        problem = r.text + "; the review stops there";
    else if (request.onlyGame > follower.games)
        problem =
            format("no game %lld: the log holds %s", request.onlyGame,
                   follower.games == 1 ? "1 game" : format("%lld games", follower.games).c_str());
    endRun(request.form, problem);
    return problem;
}

}  // namespace

int reviewLog(ReviewRequest& request, RosterStrategies& players, std::FILE* err) {
    RosterPreparation roster(players);
    std::string why;
    std::FILE* file = openLogForReading(request.path, why);
    if (file == nullptr) {
        std::fprintf(err, "tarnsolve: %s\n", why.c_str());
        return 1;
    }
    auto scanner = std::make_unique<RunScanner>();
    startScanning(*scanner, file, 0, 1, -1);
    std::vector<LoggedRunForfeits> runs;
    std::vector<LoggedForfeit> forfeits;  // of the run being read
    ScanEvent e;
    errno = 0;
    while ((e = nextScanEvent(*scanner)) != ScanEvent::End && e != ScanEvent::ReadError) {
        if (e == ScanEvent::GameEnd && scanner->forfeitSide >= 0)
            forfeits.push_back({scanner->run.games, scanner->forfeitSide, scanner->forfeitKind});
        if (e != ScanEvent::RunEnd) continue;
        if (scanner->run.games + (scanner->run.movesInGame > 0) > 0)
            runs.push_back({scanner->run, forfeits});
        forfeits.clear();
    }
    if (e == ScanEvent::ReadError) {
        std::fclose(file);
        std::fprintf(err, "tarnsolve: cannot read %s: %s\n", request.path.c_str(),
                     errno != 0 ? std::strerror(errno) : "read error");
        return 1;
    }
    int status = 0;
    startReview(request.form, request.path);
    for (const LoggedRunForfeits& run : runs) {
        const std::string problem = reviewRun(file, run, request, roster);
        if (problem.empty()) continue;
        std::fflush(request.form.out);
        std::fprintf(err, "tarnsolve: run %d: %s\n", run.run.number, problem.c_str());
        status = 1;
    }
    endReview(request.form);
    std::fclose(file);
    return status;
}

}  // namespace tarn
