// The run's log: the one writer of tarn's log block, its locking, and tarn's seed read-back.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "game/engine.h"
#include "game/forfeit.h"
#include "game/logformat.h"

namespace tarn {

// The log file of a run, open for reading (the seed read-back) and appending. Its lines are
// gathered and written in one write each: the start lines, each game's MOVES and
// FINAL_SCORE lines when the game ends, and the end lines. A write that fails part-way is
// taken off the file's end again, so the log always ends on a whole line. With locking, the
// file's lock (flock) is held from the read-back to the start lines and for each later write,
// so that runs on one log take turns at its end. Writes that follow each other closely (the
// games of a fast match) keep the lock from one to the next for up to LogLockHold, so that
// such a match does not pay for taking it at every game; any other write lets it go. Once a
// lock held that long is let go, the run pauses briefly before taking it again, so that a run
// waiting for it gets its turn.
struct GameLog : GameObserver {
    int fd = -1;
    bool device = false;        // a character device (/dev/null): written, never read back
    bool locking = false;       // take the lock; cleared where the file system has no locks
    bool locked = false;        // the lock is held now
    bool writeFailed = false;   // a write since opening failed
    bool blockStarted = false;  // the start lines are in the log
    bool endsMidLine = false;   // the file's last byte, when read back, was no newline
    std::string pending;        // lines gathered and not yet written
    double lockedAt = 0;        // when the lock held now was taken, on the monotonic clock
    double lastWrite = 0;       // when the last write was made, on the monotonic clock
    bool heldLong = false;      // the lock was let go after LogLockHold: others go first
    std::string cutLine;        // the partial line that a write cut short left at the file's
                                // end, where it could not be taken back (an append-only file)
    // Set by the owner instead of opening a file: the lines are gathered in pending and never
    // written, for the owner to take whole (a league unit's log, written in one piece when
    // its games are done).
    bool holdLines = false;
    // The text of the last time line and of the last clock line, by their values: the
    // games of a fast match come within the same second and tick.
    std::time_t timeOfText = -1;
    std::uint32_t ticksOfText = 0;
    std::string timeText, clockText;

    void moveMade(int cardA, int cardB) override;
    void gameEnds(int scoreA, int scoreB) override;
    bool endsMatch() const override { return writeFailed; }
};

// What opening the log came to.
enum class LogOpen {
    Opened,
    CannotOpen,     // neither opened nor created, or a FIFO, socket, directory or block device
    CannotExamine,  // opened, but what it is could not be found out
    CannotSetUp,    // opened, but its writes could not be made to wait
};

// Opens (or creates, mode 0644) the log for reading and appending, with locking when it is a
// file. Never waits: a FIFO is refused at once; a character device is taken for writing only.
LogOpen openLog(GameLog& log, const char* fileName);

// Takes the log's lock (with locking), and keeps it until the next write: waits while another
// run holds it; where the file system has no locks, turns locking off and goes on without.
void lockLog(GameLog& log);

// Reads the open log's SEED lines from its start, under the lock that the start lines then
// release; the last one's value replaces seed. False when a SEED value is too long or does
// not begin with an integer. A device holds no SEED.
bool readLogSeed(GameLog& log, std::uint32_t& seed);

// Adds one line to the pending ones: the key, a blank, the value, and a newline unless the
// value already ends in one. Nothing happens while the log is not open.
void writeLogLine(GameLog& log, const char* key, const char* value);

// Adds the line of a key and a number in decimal ("SEED 1234").
void writeNumberLine(GameLog& log, LogKey key, long value);

// A write that comes within LogWriteGap of the one before keeps the lock for the next one,
// until the lock has been held for LogLockHold.
constexpr double LogWriteGap = 0.001;
constexpr double LogLockHold = 0.02;

// Writes the pending lines in one write, under the lock, and releases the lock (or keeps it
// while writes follow each other closely, see LogWriteGap); false when
// the write fails (writeFailed is then set, errno says why, and whatever part of the lines
// reached the file is taken off its end again; where the file will not give it back, cutLine
// keeps the partial line it ends in).
bool flushLog(GameLog& log);

// The run's start lines (START_TIME, START_CLOCK, STRATA, STRATB), written at once; a log
// whose last line was cut off (at the read-back, and still now) gets its newline first.
void writeStartLines(GameLog& log, std::time_t now, std::uint32_t tickCount, const char* nameA,
                     const char* nameB);

// The end of a game lost by forfeit, in place of its FINAL_SCORE line: "FORFEIT A kind" (or B),
// then the forfeit's final score, the side that forfeited 0 and the other forfeitedStakes,
// written at once as a game's end is.
void writeForfeit(GameLog& log, bool sideA, Forfeit kind, int cards);

// What the game under way has, then the end lines (END_TIME, END_CLOCK, SEED), written at once;
// nothing when the start lines could not be written, so that such a run adds nothing.
void writeEndLines(GameLog& log, std::time_t now, std::uint32_t tickCount, std::uint32_t seed);

// Writes what is pending and closes the log; false when any write since opening failed.
bool closeLog(GameLog& log);

}  // namespace tarn
