/*
 * Runs a player program as a child process and plays it through the Strategy calls. Commands
 * gather in one text buffer, which goes out in a single write when an answer is needed, and
 * replies are taken line by line against a deadline. A turn first settles whether a new game
 * begins, then makes sure this process has its own running program, then sends the position and
 * reads until a play arrives. Results of rounds and games are only queued and travel with the next
 * write. A wait that fails becomes a forfeit and stops the program, except that an interruption
 * stops it without a forfeit.
 */
#include "outside/outsideplayer.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/clock.h"
#include "base/text.h"
#include "game/random.h"

namespace tarn {

// The longest id name kept for messages.
constexpr size_t MaxProgramName = 64;

std::string startFailureText(const StartFailure& f, double hangLimit) {
    switch (f.problem) {
        case StartProblem::None:
            return "it started";
        case StartProblem::CannotRun:
            return std::strerror(f.error);
        case StartProblem::Silent:
            return format("no answer to %s within %g s", f.step, hangLimit);
        case StartProblem::Ended:
            return format("it ended before it answered %s", f.step);
        case StartProblem::Version:
            return format("it speaks protocol version %lld, not %d", f.number, ProtocolVersion);
        case StartProblem::TooLong:
            return format("a line longer than %d bytes", (int)MaxLineLength);
        case StartProblem::NotText:
            return "a byte that is not text";
        case StartProblem::Malformed:
            return format("a malformed answer to %s", f.step);
        case StartProblem::Flood:
            return format("more than %d lines before its answer to %s", MaxLinesPerAnswer, f.step);
        case StartProblem::ErrorLine:
            return "error: " + f.text;
        case StartProblem::Interrupted:
            return "interrupted";
    }
    return "it started";
}

Forfeit forfeitOfStart(StartProblem problem) {
    switch (problem) {
        case StartProblem::Silent:
            return Forfeit::Hang;
        case StartProblem::Version:
        case StartProblem::TooLong:
        case StartProblem::NotText:
        case StartProblem::Malformed:
            return Forfeit::Garbage;
        case StartProblem::Flood:
            return Forfeit::Flood;
        case StartProblem::ErrorLine:
            return Forfeit::Error;
        // CannotRun and Ended come here. An interrupted start does not, because chooseCard returns
        // before asking for its forfeit.
        default:
            return Forfeit::Exit;
    }
}

OutsidePlayer::OutsidePlayer(const EngineDefinition& definition, const ErrorFile& errors)
    : Strategy(definition.name.c_str()), settings(definition), errorFile(errors) {}

OutsidePlayer::~OutsidePlayer() {
    stop();
}

// Clearing the owner makes the next start see a process id that differs from it, so the new file
// is emptied once even if this process had already emptied the former one.
void OutsidePlayer::setErrorFile(const ErrorFile& errors) {
    errorFile = errors;
    errorFileOwner = -1;
}

void OutsidePlayer::stop() {
    if (process.pid > 0) {
        // Results queued after the last turn, such as the end of a game, have not been written
        // yet, so they go out now. Whether the write succeeds does not matter, as the program is
        // stopped either way.
        if (ownsProcess(process) && !pending.empty())
            sendToProcess(process, pending.data(), pending.size(), monotonicSeconds() + QuitGrace);
        endedCpu += stopProcess(process, true);
    }
    pending.clear();
    received = LineBuffer();
}

// Lines already received are handed out before the ended flag is looked at, so what a program
// wrote just before it exited is still read. The count of lines runs on across calls: whoever
// begins a new answer must set linesThisAnswer to zero first, and the line after the
// MaxLinesPerAnswer-th is a flood.
OutsidePlayer::Wait OutsidePlayer::nextLine(double deadline, std::string& line) {
    for (;;) {
        LineTake take = takeLine(received, line);
        if (take == LineTake::Line)
            return ++linesThisAnswer > MaxLinesPerAnswer ? Wait::Flood : Wait::Line;
        if (take == LineTake::TooLong) return Wait::TooLong;
        if (take == LineTake::NotText) return Wait::NotText;
        if (process.ended) return Wait::Ended;
        compactLines(received);
        int error = receiveFromProcess(process, received.bytes, deadline);
        if (error == ETIMEDOUT) return Wait::Late;
        if (error == EINTR) return Wait::Interrupted;
        if (error != 0) return Wait::Ended;
    }
}

// The buffer is emptied even when the write fails, so no command is sent twice. The failure is
// also filled in on success, and means something only when the result is false.
bool OutsidePlayer::send(double deadline, Wait& failure) {
    int error = sendToProcess(process, pending.data(), pending.size(), deadline);
    pending.clear();
    failure = error == ETIMEDOUT ? Wait::Late : error == EINTR ? Wait::Interrupted : Wait::Ended;
    return error == 0;
}

// The start problem of a wait that did not give a line.
static StartProblem problemOf(int wait) {
    // The order must follow that of Wait, whose value is the index: Late is 1 and gives Silent,
    // Interrupted is 6 and gives the last entry. A new kind of wait needs its entry at the same
    // place.
    static const StartProblem problems[] = {StartProblem::None,       StartProblem::Silent,
                                            StartProblem::Ended,      StartProblem::TooLong,
                                            StartProblem::NotText,    StartProblem::Flood,
                                            StartProblem::Interrupted};
    return problems[wait];
}

// Takes a feature line into the declarations; false for feature draws out of range.
static bool declare(const PlayerLine& p, Features& f) {
    // A feature word not known here is accepted and ignored; only draws can make the line
    // malformed.
    if (p.word == "stateless") f.stateless = true;
    if (p.word == "seed") f.seed = true;
    if (p.word == "deterministic") f.deterministic = true;
    if (p.word == "mix") f.mix = true;
    if (p.word == "interleaving") f.interleaving = true;
    if (p.word != "draws") return true;
    if (p.malformed || p.number > MaxDrawsAhead) return false;
    f.draws = (int)p.number;
    return true;
}

// One deadline covers the write and all the lines of the answer, so a program cannot gain time by
// sending lines that do not end it. If the write fails, the loop is skipped and the write's own
// failure is reported.
bool OutsidePlayer::converse(double deadline, const char* step, StartFailure& failure,
                             const std::function<bool(const std::string&)>& answered) {
    failure.step = step;
    Wait wait;
    bool sent = send(deadline, wait);
    linesThisAnswer = 0;
    while (sent) {
        std::string line;
        wait = nextLine(deadline, line);
        if (wait != Wait::Line) break;
        if (answered(line)) return failure.problem == StartProblem::None;
    }
    failure.problem = problemOf((int)wait);
    return false;
}

// The order of the tests matters: a malformed hello is reported as such before its version number
// is compared. Since hello ends the answer, features must come before it; the wait for readyok
// does not record them.
bool OutsidePlayer::takeHelloLine(const std::string& line, StartFailure& failure) {
    PlayerLine p = readPlayerLine(line);
    failure.problem = p.reply == Reply::Error ? StartProblem::ErrorLine
                      : (p.reply == Reply::Hello && p.malformed) ||
                              (p.reply == Reply::Feature && !declare(p, declared))
                          ? StartProblem::Malformed
                      : p.reply == Reply::Hello && p.number != ProtocolVersion
                          ? StartProblem::Version
                          : StartProblem::None;
    failure.text = p.text;
    failure.number = p.number;
    if (line.compare(0, 8, "id name ") == 0) declared.name = line.substr(8, MaxProgramName);
    return p.reply == Reply::Hello || failure.problem != StartProblem::None;
}

// The hang limit is set once and shared by both steps, so time spent on hello is lost to isready.
// Declarations are reset first, so that nothing from an earlier run stays, and options are sent
// only once hello has been accepted.
bool OutsidePlayer::talkThroughStart(StartFailure& failure) {
    double deadline = monotonicSeconds() + settings.time.hang;
    declared = Features();
    pending = format("hello %d\n", ProtocolVersion);
    if (!converse(deadline, "hello", failure,
                  [&](const std::string& line) { return takeHelloLine(line, failure); }))
        return false;
    for (const EngineOption& option : settings.options)
        pending += "option " + option.name + " " + option.value + "\n";
    pending += "isready\n";
    bool ready = converse(deadline, "isready", failure, [&](const std::string& line) {
        PlayerLine p = readPlayerLine(line);
        if (p.reply == Reply::Error) {
            failure.problem = StartProblem::ErrorLine;
            failure.text = p.text;
        }
        return p.reply == Reply::Error || p.reply == Reply::ReadyOk;
    });
    if (ready) compactLines(received);
    return ready;
}

bool OutsidePlayer::start(StartFailure& failure) {
    failure = StartFailure();
    if (ownsProcess(process)) return true;
    // After a fork the copied process record still names the parent's child, so it is let go here
    // and this process starts a program of its own.
    if (process.pid > 0) stopProcess(process, false);  // inherited: not ours to end
    ErrorFile errors = errorFile;
    int self = (int)getpid();
    // Only the first start in a given process empties the error file; a later restart in that
    // process leaves what the earlier run wrote.
    errors.empty = errorFileOwner != self;
    errorFileOwner = self;
    pending.clear();
    received = LineBuffer();
    int error = startProcess(settings, errors, process);
    if (error != 0) {
        failure.problem = StartProblem::CannotRun;
        failure.error = error;
        return false;
    }
    if (talkThroughStart(failure)) return true;
    endedCpu += stopProcess(process, false);
    pending.clear();
    return false;
}

// Dropping inGame makes the next turn open a new game whatever its card count, and newGameIfNeeded
// then uses up the announcement.
void OutsidePlayer::beginGame(Seat seatOfGame, std::uint32_t seedOfGame) {
    seat = seatOfGame;
    seed = seedOfGame;
    announced = true;
    inGame = false;
    lost = Forfeit::None;
}

// A game goes on only while the card count falls: after a turn with 5 cards, 4 continues it, while
// 5 or more starts a new one. This finds the start of a game that nobody announced.
void OutsidePlayer::newGameIfNeeded(int cardsLeft) {
    if (inGame && cardsLeft < lastCardsLeft) {
        lastCardsLeft = cardsLeft;
        return;
    }
    if (!announced) {
        seat = Seat::A;
        seed = getRandomSeed();
    }
    announced = false;
    inGame = true;
    gameSent = false;
    lost = Forfeit::None;
    lastCardsLeft = cards = cardsLeft;
    carry = score = otherScore = 0;
}

// Stopping the program and dropping both buffers means that the next start begins with a fresh
// process and no leftover lines.
int OutsidePlayer::forfeitWith(Forfeit kind) {
    lost = kind;
    endedCpu += stopProcess(process, false);
    pending.clear();
    received = LineBuffer();
    return AbandonCard;
}

int OutsidePlayer::forfeitOfWait(Wait wait) {
    switch (wait) {
        case Wait::Late:
            return forfeitWith(settings.time.controlled() ? Forfeit::Timeout : Forfeit::Hang);
        case Wait::TooLong:
        case Wait::NotText:
            return forfeitWith(Forfeit::Garbage);
        case Wait::Flood:
            return forfeitWith(Forfeit::Flood);
        // An interruption is not charged to the player: the card is abandoned but no forfeit is
        // recorded.
        case Wait::Interrupted:
            endedCpu += stopProcess(process, false);
            return AbandonCard;
        default:
            return forfeitWith(Forfeit::Exit);
    }
}

// Whole milliseconds of a time in seconds, rounded down.
static long long milliseconds(double seconds) {
    // Rounding down keeps the figure from overstating the time: 0.0129 s is sent as 12.
    return (long long)std::floor(seconds * 1000);
}

int OutsidePlayer::chooseCard(int cardsLeft, const int* myHand, const int* otherHand,
                              const int* deck) {
    // This must come before the start, since it clears the last game's forfeit, and a failed start
    // may record a new one.
    newGameIfNeeded(cardsLeft);
    StartFailure failure;
    if (!start(failure)) {
        if (failure.problem == StartProblem::Interrupted) return AbandonCard;
        return forfeitWith(forfeitOfStart(failure.problem));
    }
    // The game line waits for the first turn, when the program is known to run, and the game clock
    // starts with it.
    if (!gameSent) {
        pending += "game ";
        appendNumber(pending, cards);
        pending += seat == Seat::A ? " A " : " B ";
        appendNumber(pending, seed);
        pending += '\n';
        gameSent = true;
        clock = startClock(settings.time);
    }
    stake = deck[cardsLeft - 1];
    TurnPosition position{cardsLeft, myHand, otherHand, deck, carry};
    double allowance = moveAllowance(clock);
    draws.clear();
    // The numbers are worked out from a copy of the random state, so the host's source does not
    // move until the play says how many were used. With draws undeclared (-1) the loop does not
    // run.
    std::uint32_t state = getRandomSeed();
    for (int i = 0; i < declared.draws; i++) draws.push_back(state = randomStateAfter(state));
    if (settings.time.controlled())
        appendCommand(pending, "time",
                      {milliseconds(allowance), milliseconds(settings.time.increment)});
    appendTurn(pending, position, score, otherScore, draws.data(), (int)draws.size());
    // Timing begins before the write, so a program slow to read its input spends its own time.
    double started = monotonicSeconds();
    double deadline = started + allowance;
    Wait wait;
    if (!send(deadline, wait)) return forfeitOfWait(wait);
    return awaitPlay(cardsLeft, myHand, started, deadline);
}

// Asking for more draws neither extends the deadline nor resets the line count; both cover the
// whole turn.
int OutsidePlayer::awaitPlay(int cardsLeft, const int* myHand, double started, double deadline) {
    linesThisAnswer = 0;
    for (;;) {
        std::string line;
        Wait wait = nextLine(deadline, line);
        if (wait != Wait::Line) return forfeitOfWait(wait);
        MoveStep step = readMoveLine(line, myHand, cardsLeft, draws.size());
        if (step.kind == MoveStep::Forfeited) return forfeitWith(step.forfeit);
        if (step.kind == MoveStep::Draw) {
            // Further numbers continue from the last one sent, or from the host's state if none
            // were, so the turn's numbers form one unbroken sequence.
            std::uint32_t state = draws.empty() ? getRandomSeed() : draws.back();
            pending += "drawn ";
            for (int i = 0; i < step.draws; i++) {
                draws.push_back(state = randomStateAfter(state));
                if (i > 0) pending += ',';
                appendNumber(pending, state);
            }
            pending += '\n';
            if (!send(deadline, wait)) return forfeitOfWait(wait);
            continue;
        }
        if (step.kind != MoveStep::Play) continue;
        double took = monotonicSeconds() - started;
        // The clock can still refuse a play that arrived before the deadline, and that counts as
        // late.
        if (!chargeMove(clock, took)) return forfeitOfWait(Wait::Late);
        // The source moves past just the numbers used: if 8 were sent and 3 used, it takes the
        // third as its state, and the next turn's first number is the old fourth. With none used
        // it stays where it was.
        if (step.used > 0) setRandomSeed(draws[step.used - 1]);
        moves++;
        wall += took;
        compactLines(received);
        return step.card;
    }
}

void OutsidePlayer::observeRound(int myCard, int otherCard, int myScore, int theirScore) {
    // A tie carries the stake to the next turn, but a tie on the last card leaves nothing to
    // carry. This and the scores are kept even when no program is running.
    carry = myCard == otherCard && lastCardsLeft > 1 ? stake : 0;
    score = myScore;
    otherScore = theirScore;
    if (!ownsProcess(process)) return;
    appendCommand(pending, "played", {myCard, otherCard, myScore, theirScore});
}

// The forfeit is left in place, so it can still be read after the game, until the next one begins.
bool OutsidePlayer::gameOver(int myScore, int theirScore) {
    inGame = false;
    if (ownsProcess(process)) appendCommand(pending, "end", {myScore, theirScore});
    return true;
}

void OutsidePlayer::matchInterrupted() {
    endedCpu += stopProcess(process, false);
    pending.clear();
}

// This runs under the hang limit, not the game clock, and a failure sets no forfeit. A program
// that does not declare mix is left running.
bool OutsidePlayer::mixAt(const TurnPosition& position, double* probabilities) {
    StartFailure failure;
    if (!start(failure) || !declared.mix) {
        mixUnanswered = true;
        return false;
    }
    appendMix(pending, position);
    double deadline = monotonicSeconds() + settings.time.hang;
    Wait wait;
    bool ok = send(deadline, wait);
    linesThisAnswer = 0;
    PlayerLine p;
    while (ok && p.reply != Reply::Weights && p.reply != Reply::Error) {
        std::string line;
        ok = nextLine(deadline, line) == Wait::Line;
        if (ok) p = readPlayerLine(line);
    }
    double sum = 0;
    // Weights need not add up to one: 1 and 3 for two cards become 0.25 and 0.75. A zero or
    // infinite sum is refused, as it could not be divided by.
    for (double w : p.weights) sum += w;
    ok = ok && p.reply == Reply::Weights && !p.malformed &&
         p.weights.size() == (size_t)position.cardsLeft && sum > 0 && std::isfinite(sum);
    // The program is stopped because an answer arriving late would otherwise be taken for the
    // answer to the next request.
    if (!ok) {
        mixUnanswered = true;
        endedCpu += stopProcess(process, false);
        pending.clear();
        received = LineBuffer();
        return false;
    }
    for (size_t i = 0; i < p.weights.size(); i++) probabilities[i] = p.weights[i] / sum;
    compactLines(received);
    return true;
}

void SeatAnnouncer::gameStarts(std::uint32_t state) {
    // The cast gives null both for a null player and for one of another type, so neither is told
    // anything.
    if (auto* outside = dynamic_cast<OutsidePlayer*>(a)) outside->beginGame(Seat::A, state);
    if (auto* outside = dynamic_cast<OutsidePlayer*>(b)) outside->beginGame(Seat::B, state);
}

double OutsidePlayer::cpuSeconds() const {
    // Each stop adds the ended process's time to endedCpu, so the total spans restarts.
    return endedCpu + processCpuSeconds(process);
}

}  // namespace tarn
